// pawbolt-server under load, on one request worker thread: anonymous sign-ups per second,
// authenticated leaderboard writes per second (rules, validation and index upkeep included), and the
// leaderboard's top-20 query over a million entries, both inside the server (the index scan and the
// entries' reads) and as a whole HTTP round trip on 127.0.0.1, and one small read after another on
// a kept-alive connection, as the game's client sends them (its answers must not wait for the
// client's delayed acknowledgement).
//
// The million entries are written once into a data folder under the temporary folder and kept for
// later runs (PAWBOLT_BENCH_ENTRIES changes the count; delete the folder to rebuild it).
#include "server/PawboltServer.h"
#include "server/core/Storage.h"
#include "server/database/DatabaseTree.h"
#include "server/rules/DatabaseRules.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <memory>
#include <random>

namespace {

const std::filesystem::path RULES =
    std::filesystem::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/database.rules.json";

int64_t EntryCount() {
    const char* text = std::getenv("PAWBOLT_BENCH_ENTRIES");
    return text ? std::atoll(text) : 1000000;
}

/// The data folder holding EntryCount() leaderboard entries, made on first use.
std::filesystem::path MillionFolder() {
    const int64_t count = EntryCount();
    const auto folder =
        std::filesystem::temp_directory_path() / ("pawbolt-bench-server-" + std::to_string(count));
    if (std::filesystem::exists(folder / "complete"))
        return folder;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto started = std::chrono::steady_clock::now();
    {
        server::Storage storage(folder / "pawbolt.db");
        const auto rules = server::DatabaseRules::Load(RULES);
        server::DatabaseTree tree(storage, *rules);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> score(0, 2000000);
        const int64_t batch = 10000;
        for (int64_t first = 0; first < count; first += batch) {
            std::vector<std::pair<server::TreePath, nlohmann::json>> writes;
            for (int64_t i = first; i < std::min(count, first + batch); ++i) {
                const std::string uid = "player" + std::to_string(1000000000 + i);
                writes.push_back({{"leaderboard", uid},
                                  {{"UserId", uid},
                                   {"UserName", "Guest_" + std::to_string(i % 1000000)},
                                   {"HighScore", score(random)},
                                   {"CharacterSkin", static_cast<int>(i % 4)}}});
            }
            tree.Write(writes);
        }
    }
    std::ofstream(folder / "complete") << count << "\n";
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cerr << "bench_server: wrote " << count << " leaderboard entries in " << seconds << " s\n";
    return folder;
}

server::ServerOptions OneThread(const std::filesystem::path& data) {
    server::ServerOptions options;
    options.dataDir = data;
    options.rulesFile = RULES;
    options.remoteConfigFile = std::filesystem::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/remote-config.json";
    options.threads = 1;
    options.signUpsPerMinute = 0;
    options.log = [](const std::string&) {};
    return options;
}

bool Started(server::PawboltServer& pawbolt, benchmark::State& state) {
    std::string error;
    if (pawbolt.Start(error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

/// One GET of `url` per iteration; the first answer that is not 200 skips the benchmark.
void GetEach(benchmark::State& state, httplib::Client& client, const std::string& url, const char* failure) {
    for (auto _ : state) {
        const auto result = client.Get(url.c_str());
        if (!result || result->status != 200) {
            state.SkipWithError(failure);
            return;
        }
        benchmark::DoNotOptimize(result->body);
    }
}

std::string SignUp(httplib::Client& client, std::string* uid = nullptr) {
    const auto result =
        client.Post("/v1/accounts:signUp", R"({"returnSecureToken":true})", "application/json");
    if (!result || result->status != 200)
        return {};
    const auto body = nlohmann::json::parse(result->body);
    if (uid)
        *uid = body["localId"];
    return body["idToken"];
}

void TopTwentyInTheServer(benchmark::State& state) {
    const auto folder = MillionFolder();
    server::Storage storage(folder / "pawbolt.db");
    const auto rules = server::DatabaseRules::Load(RULES);
    server::DatabaseTree tree(storage, *rules);
    server::TreeQuery query;
    query.order = server::TreeQuery::Order::Child;
    query.child = "HighScore";
    query.endAt = 3.4e38;
    query.limitToLast = 20;
    size_t entries = 0;
    for (auto _ : state) {
        const auto answer = tree.Query({"leaderboard"}, query);
        entries = answer.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["stored"] = static_cast<double>(EntryCount());
}
BENCHMARK(TopTwentyInTheServer)->Unit(benchmark::kMicrosecond);

void TopTwentyOverHttp(benchmark::State& state) {
    server::PawboltServer pawbolt(OneThread(MillionFolder()));
    if (!Started(pawbolt, state))
        return;
    httplib::Client client("127.0.0.1", pawbolt.Port());
    const std::string token = SignUp(client);
    const std::string url =
        "/leaderboard.json?auth=" + token + "&orderBy=%22HighScore%22&endAt=3.4e38&limitToLast=20";
    GetEach(state, client, url, "the query failed");
}
BENCHMARK(TopTwentyOverHttp)->Unit(benchmark::kMicrosecond);

void AnonymousSignUps(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "pawbolt-bench-server-signups";
    std::filesystem::remove_all(folder);
    server::PawboltServer pawbolt(OneThread(folder));
    if (!Started(pawbolt, state))
        return;
    httplib::Client client("127.0.0.1", pawbolt.Port());
    for (auto _ : state) {
        if (SignUp(client).empty()) {
            state.SkipWithError("a sign-up failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
    pawbolt.Stop();
    std::filesystem::remove_all(folder);
}
BENCHMARK(AnonymousSignUps)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Small reads one after another on one kept-alive connection (the game's client keeps its
/// connections). An answer held back until the client acknowledges the one before it costs tens
/// of milliseconds a request (the client's delayed acknowledgement); sent at once, a fraction of one.
void KeptAliveReads(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "pawbolt-bench-server-keepalive";
    std::filesystem::remove_all(folder);
    server::PawboltServer pawbolt(OneThread(folder));
    if (!Started(pawbolt, state))
        return;
    {
        httplib::Client client("127.0.0.1", pawbolt.Port());
        client.set_keep_alive(true);
        std::string uid;
        const std::string token = SignUp(client, &uid);
        const std::string url = "/users/" + uid + "/Sessions.json?auth=" + token;
        GetEach(state, client, url, "the read failed");
        client.stop(); // the server's worker lets the connection go at once
    }
    pawbolt.Stop();
    std::filesystem::remove_all(folder);
}
BENCHMARK(KeptAliveReads)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Whole-entry writes and single-score writes, each player writing his own entry, into the
/// leaderboard of a million.
void LeaderboardWrites(benchmark::State& state) {
    const bool wholeEntry = state.range(0) == 1;
    server::PawboltServer pawbolt(OneThread(MillionFolder()));
    if (!Started(pawbolt, state))
        return;
    httplib::Client client("127.0.0.1", pawbolt.Port());
    struct Player {
        std::string uid, token;
    };
    std::vector<Player> players(32);
    for (auto& player : players) {
        player.token = SignUp(client, &player.uid);
        // A score alone is only valid on an entry that already has all its fields.
        const nlohmann::json entry = {
            {"UserId", player.uid}, {"UserName", "Bench"}, {"HighScore", 0}, {"CharacterSkin", 0}};
        client.Put(("/leaderboard/" + player.uid + ".json?print=silent&auth=" + player.token).c_str(),
                   entry.dump(), "application/json");
    }
    std::mt19937 random(11);
    size_t next = 0;
    for (auto _ : state) {
        const auto& player = players[next++ % players.size()];
        const int score = static_cast<int>(random() % 2000000);
        const nlohmann::json entry = {
            {"UserId", player.uid}, {"UserName", "Bench"}, {"HighScore", score}, {"CharacterSkin", 1}};
        const std::string path = "/leaderboard/" + player.uid + (wholeEntry ? "" : "/HighScore") +
                                 ".json?print=silent&auth=" + player.token;
        const auto result =
            client.Put(path.c_str(), wholeEntry ? entry.dump() : std::to_string(score), "application/json");
        if (!result || (result->status != 204 && result->status != 200)) {
            state.SkipWithError(
                ("a write failed: " + (result ? result->body : std::string("no answer"))).c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LeaderboardWrites)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("wholeEntry")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

/// The score a player at `percentile` per cent from the top has on the bench's leaderboard
/// (scores are spread evenly over 0..2,000,000).
double ScoreAtPercentile(int64_t percentile) {
    return 2000000.0 * (1.0 - static_cast<double>(percentile) / 100.0);
}

/// A player near the top, in the middle and near the bottom of the leaderboard.
void Percentiles(benchmark::internal::Benchmark* bench) {
    bench->Arg(1)->Arg(50)->Arg(99)->ArgName("percentile")->Unit(benchmark::kMillisecond);
}

/// The player's place as the leaderboard screen finds it: one count of the entries above his
/// score, inside the server (the index range counted, nothing read). Arg: the player's position
/// from the top in per cent (1: near the top, 99: near the bottom, about 990,000 entries above).
void PlaceByCountInTheServer(benchmark::State& state) {
    const auto folder = MillionFolder();
    server::Storage storage(folder / "pawbolt.db");
    const auto rules = server::DatabaseRules::Load(RULES);
    server::DatabaseTree tree(storage, *rules);
    server::TreeQuery query;
    query.order = server::TreeQuery::Order::Child;
    query.child = "HighScore";
    query.startAt = ScoreAtPercentile(state.range(0));
    int64_t above = 0;
    for (auto _ : state) {
        above = tree.Count({"leaderboard"}, query);
        benchmark::DoNotOptimize(above);
    }
    state.counters["above"] = static_cast<double>(above);
}
BENCHMARK(PlaceByCountInTheServer)->Apply(Percentiles);

/// The whole place as the client asks it over HTTP: the player's entry, the count above him and
/// the entries tied with him (three requests with the token check).
void PlaceByCountOverHttp(benchmark::State& state) {
    server::PawboltServer pawbolt(OneThread(MillionFolder()));
    if (!Started(pawbolt, state))
        return;
    httplib::Client client("127.0.0.1", pawbolt.Port());
    std::string uid;
    const std::string token = SignUp(client, &uid);
    const int score = static_cast<int>(ScoreAtPercentile(state.range(0)));
    const nlohmann::json entry = {
        {"UserId", uid}, {"UserName", "Bench"}, {"HighScore", score}, {"CharacterSkin", 0}};
    client.Put(("/leaderboard/" + uid + ".json?print=silent&auth=" + token).c_str(), entry.dump(),
               "application/json");
    const std::string auth = "auth=" + token;
    const std::string own = "/leaderboard/" + uid + ".json?" + auth;
    const std::string count = "/leaderboard.json?" + auth +
                              "&orderBy=%22HighScore%22&startAt=" + std::to_string(score) +
                              ".000000001&count=true";
    const std::string ties =
        "/leaderboard.json?" + auth + "&orderBy=%22HighScore%22&equalTo=" + std::to_string(score);
    for (auto _ : state) {
        for (const std::string* url : {&own, &count, &ties}) {
            const auto result = client.Get(url->c_str());
            if (!result || result->status != 200) {
                state.SkipWithError("a request failed");
                return;
            }
            benchmark::DoNotOptimize(result->body);
        }
    }
    client.Delete(own.c_str());
}
BENCHMARK(PlaceByCountOverHttp)->Apply(Percentiles);

/// What the count replaces: the download of every entry above the player (the ordered query a
/// hosted database answers), over HTTP. The fallback for hosts that cannot count.
void PlaceByDownloadOverHttp(benchmark::State& state) {
    server::PawboltServer pawbolt(OneThread(MillionFolder()));
    if (!Started(pawbolt, state))
        return;
    httplib::Client client("127.0.0.1", pawbolt.Port());
    client.set_read_timeout(600, 0);
    const std::string token = SignUp(client);
    const std::string url = "/leaderboard.json?auth=" + token + "&orderBy=%22HighScore%22&startAt=" +
                            std::to_string(static_cast<int>(ScoreAtPercentile(state.range(0))));
    size_t bytes = 0;
    for (auto _ : state) {
        const auto result = client.Get(url.c_str());
        if (!result || result->status != 200) {
            state.SkipWithError("the download failed");
            return;
        }
        bytes = result->body.size();
        benchmark::DoNotOptimize(result->body);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(PlaceByDownloadOverHttp)
    ->Arg(1)
    ->Arg(50)
    ->ArgName("percentile")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
