// pawbolt-server: the standalone cloud for PawBolt (accounts, realtime database, remote config,
// the game catalogue).
#include "server/PawboltServer.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Written by the signal handler and polled by main; volatile sig_atomic_t is the type the language
// lets a handler store to.
volatile std::sig_atomic_t stopRequested = 0;

// Does no more than set the flag, since few calls are allowed inside a handler; main does the
// actual shutdown.
void OnSignal(int) { stopRequested = 1; }

// Takes the stream because --help prints to standard output, while an unknown option prints the
// same text to standard error.
void Usage(std::ostream& out) {
    out << "usage: pawbolt-server [options]\n"
           "  --bind ADDRESS         listen address (default 127.0.0.1)\n"
           "  --port N               port; 0 picks a free one and prints it (default 9099)\n"
           "  --data DIR             data folder: pawbolt.db and token-secret (default ./pawbolt-data)\n"
           "  --rules FILE           database rules (default assets/cloud/database.rules.json)\n"
           "  --remote-config FILE   Remote Config template (default assets/cloud/remote-config.json)\n"
           "  --catalogue FILE       game catalogue; its icons in the catalogue/ folder beside it\n"
           "                         (default assets/cloud/catalogue.json)\n"
           "  --project ID           project id in tokens (default pawbolt-local)\n"
           "  --signups-per-minute N new accounts per client address per minute; 0 = no limit (default 30)\n"
           "  --legacy-login-errors  answer EMAIL_NOT_FOUND / INVALID_PASSWORD instead of\n"
           "                         INVALID_LOGIN_CREDENTIALS\n"
           "  --log-requests         one line per request (method, path, status; never the query)\n"
           "  --seed-demo N          add N made-up players (accounts and leaderboard entries) at\n"
           "                         start; running it again with the same N adds nothing\n"
           "  --help                 this text\n";
}

} // namespace

// Exits with 2 for a bad command line, 1 when starting or seeding fails, and 0 after --help or a
// requested stop.
int main(int argc, char** argv) {
    server::ServerOptions options;
    int seedDemo = 0;
    options.port = 9099;
    // A relative path, so the default data folder depends on the directory the server is started
    // from.
    options.dataDir = "pawbolt-data";
    options.rulesFile = std::string(PAWBOLT_CLOUD_DIR) + "/database.rules.json";
    options.remoteConfigFile = std::string(PAWBOLT_CLOUD_DIR) + "/remote-config.json";
    options.catalogueFile = std::string(PAWBOLT_CLOUD_DIR) + "/catalogue.json";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves the loop's own index on, so the value is not read again as an option: for "--port
        // 80", i goes from "--port" to "80" and the loop then steps past it. The next argument is
        // taken as it stands, even when it starts with "--".
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "pawbolt-server: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        // stoi stops at the first character that is not a digit, so "80x" gives 80 with used = 2
        // against a size of 3 and is refused. Empty text and numbers too large for an int throw,
        // and the empty catch lets them fall through to the same message.
        const auto number = [&](const std::string& text) {
            try {
                size_t used = 0;
                const int n = std::stoi(text, &used);
                if (used == text.size() && n >= 0)
                    return n;
            } catch (const std::exception&) {
            }
            std::cerr << "pawbolt-server: " << arg << " needs a non-negative whole number, not \"" << text
                      << "\"\n";
            std::exit(2);
        };
        if (arg == "--bind")
            options.bind = value();
        else if (arg == "--port")
            options.port = number(value());
        else if (arg == "--data")
            options.dataDir = value();
        else if (arg == "--rules")
            options.rulesFile = value();
        else if (arg == "--remote-config")
            options.remoteConfigFile = value();
        else if (arg == "--catalogue")
            options.catalogueFile = value();
        else if (arg == "--project")
            options.projectId = value();
        else if (arg == "--signups-per-minute")
            options.signUpsPerMinute = number(value());
        else if (arg == "--legacy-login-errors")
            options.legacyLoginErrors = true;
        else if (arg == "--log-requests")
            options.logRequests = true;
        else if (arg == "--seed-demo")
            seedDemo = number(value());
        else if (arg == "--help") {
            Usage(std::cout);
            return 0;
        } else {
            std::cerr << "pawbolt-server: unknown option " << arg << "\n";
            Usage(std::cerr);
            return 2;
        }
    }
    // number() accepts every non-negative int, so the port's upper limit is checked here. Port 0
    // passes and asks for a free port.
    if (options.port > 65535) {
        std::cerr << "pawbolt-server: --port must be at most 65535\n";
        return 2;
    }

    server::PawboltServer pawboltServer(options);
    std::string error;
    if (!pawboltServer.Start(error)) {
        std::cerr << "pawbolt-server: " << error << "\n";
        return 1;
    }
    // Comes after Start because seeding needs the accounts table, which a started server has.
    if (seedDemo > 0) {
        std::string report;
        if (!pawboltServer.SeedDemoPlayers(seedDemo, report, error)) {
            std::cerr << "pawbolt-server: " << error << "\n";
            return 1;
        }
        std::cout << "pawbolt-server: " << report << std::endl;
    }
    // Prints Port() and not options.port, which would still be 0 when a free port was asked for.
    // endl flushes, so a program reading the output through a pipe gets the line at once.
    std::cout << "pawbolt-server listening on http://" << options.bind << ":" << pawboltServer.Port()
              << " (data in " << options.dataDir.string() << ")" << std::endl;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Sleeps 100 ms at a time, so a stop request is noticed within about that time without keeping
    // a core busy.
    while (!stopRequested)
        ::usleep(100 * 1000);
    pawboltServer.Stop();
    std::cout << "pawbolt-server stopped" << std::endl;
    return 0;
}
