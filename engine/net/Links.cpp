/*
 * Checks a link against a narrow set of rules and hands an accepted one to a program that opens
 * it. OpenURL runs CheckURL first, then passes an argument vector to the replaceable launcher or,
 * when none is set, to RunProgram. RunProgram spawns the program and polls it for a short time, so
 * that a quick failure reaches the caller while a long-running browser does not block it for good.
 * Refusals and failed launches are both logged and returned.
 */
#include "engine/net/Links.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp so that the program starts with this process's environment, including
// what it needs to find the desktop session.
extern char** environ;

namespace engine {
namespace {

Links::Launcher& CurrentLauncher() {
    static Links::Launcher launcher;
    return launcher;
}

/// The link as it can be shown in a message: non-printable bytes as '?', long ones cut.
std::string Shown(std::string_view url) {
    std::string s(url.substr(0, 200));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    return url.size() > 200 ? s + "..." : s;
}

std::string Lower(std::string_view s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

/// RFC 3986 characters, less the shell-active $ ; ( ) ' ! that links here never need.
bool IsUriCharacter(unsigned char c) {
    if (std::isalnum(c))
        return true;
    // strchr also finds the terminating zero of its list, so a zero byte has to be ruled out
    // first.
    return c != '\0' && std::strchr("-._~:/?#[]@&*+,=%", c) != nullptr;
}

// Names the kind of byte instead of printing it where it would be invisible or break the message;
// what reaches the last line is printable ASCII.
std::string Describe(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u == ' ')
        return "a space";
    if (u < 0x20 || u == 0x7F)
        return "a control character";
    if (u >= 0x80)
        return "a non-ASCII byte";
    return std::string("the character '") + c + "'";
}

} // namespace

// The tests run from the outside in, and the first one that fails decides the message: length,
// scheme, the part after it, then each byte.
Status Links::CheckURL(std::string_view url) {
    auto fail = [url](const std::string& why) {
        return Status::Fail("the link '" + Shown(url) + "' " + why);
    };
    if (url.empty())
        return Status::Fail("the link is empty");
    if (url.size() > MAX_URL_LENGTH)
        return fail("is longer than " + std::to_string(MAX_URL_LENGTH) + " characters");

    const std::size_t colon = url.find(':');
    // Without a colon the length is 0, so the scheme comes out empty and is reported as missing.
    // Lower-casing makes "HTTPS" match.
    const std::string scheme = Lower(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    // Tells a missing scheme from an unwanted one: "/a:b" has a colon, but "/a" cannot be a
    // scheme, so the message says there is none.
    const bool schemeShaped = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                              std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                                  return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                              });
    if (!schemeShaped)
        return fail("has no scheme; only http, https and market links are opened");
    if (scheme != "http" && scheme != "https" && scheme != "market")
        return fail("has the scheme '" + scheme + "'; only http, https and market links are opened");
    const std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//"))
        return fail("must continue with \"//\" after '" + scheme + ":'");
    // For "//host/path" the slash is found at 6, and 6 - 2 gives the 4 characters of "host". With
    // no delimiter the count is huge and substr stops at the end. The test for "//" above
    // guarantees that position 2 exists.
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (authority.empty() && scheme != "market")
        return fail("names no host");
    if (rest.size() <= 2)
        return fail("is empty after '" + scheme + "://'");

    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (!IsUriCharacter(static_cast<unsigned char>(c)))
            return fail("contains " + Describe(c) + ", which links opened here may not hold");
        // In "%4" at the end of the link, i + 2 equals the size and is refused before url[i + 2]
        // would be read past the end.
        if (c == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(url[i + 2]))))
            return fail("has a '%' that is not followed by two hexadecimal digits");
    }
    return Status::Ok();
}

Status Links::OpenURL(std::string_view url) {
    if (Status check = CheckURL(url); !check.ok()) {
        Log::Warning("Links: refused: " + check.error());
        return check;
    }
    const Launcher& launcher = CurrentLauncher();
    // The link stays a single argument, and having passed the check it begins with a known scheme,
    // so it cannot be read as an option.
    const std::vector<std::string> argv = {"xdg-open", std::string(url)};
    Status launched = launcher ? launcher(argv) : RunProgram(argv);
    if (!launched.ok()) {
        Log::Warning("Links: could not open '" + Shown(url) + "': " + launched.error());
        return launched;
    }
    return Status::Ok();
}

void Links::SetLauncher(Launcher launcher) { CurrentLauncher() = std::move(launcher); }

// Blocks the caller until the program exits or the wait runs out.
Status Links::RunProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return Status::Fail("no program to run");
    std::vector<char*> args;
    // These pointers borrow from argv, which outlives the spawn call. The cast is there because
    // posix_spawnp takes non-const pointers, though it does not modify the strings.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The list has no length of its own; the null pointer marks its end.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The error number is the return value, not errno, so rc is what goes into the message.
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return Status::Fail("'" + argv[0] + "' could not be started: " + std::strerror(rc) +
                            (rc == ENOENT && argv[0] == "xdg-open" ? " (install xdg-utils)" : ""));

    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the wait at its length when the system time is changed.
    const auto deadline = Clock::now() + std::chrono::duration<double>(LAUNCH_WAIT_SECONDS);
    while (Clock::now() < deadline) {
        int status = 0;
        // With WNOHANG this returns 0 while the program still runs, its pid once it has ended, and
        // -1 on an error.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return Status::Ok();
            if (WIFEXITED(status))
                return Status::Fail("'" + argv[0] + "' exited with status " +
                                    std::to_string(WEXITSTATUS(status)));
            return Status::Fail("'" + argv[0] + "' was ended by signal " + std::to_string(WTERMSIG(status)));
        }
        if (done < 0)
            return Status::Fail("'" + argv[0] + "' could not be waited for: " + std::strerror(errno));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An ended child stays a zombie until somebody waits for it. The thread takes the pid by value
    // because it outlives this call; the exit status it collects is discarded.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return Status::Ok();
}

} // namespace engine
