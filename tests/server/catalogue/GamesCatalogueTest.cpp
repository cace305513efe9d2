/*
 * Checks how the server loads, serves and reloads the list of games and their icons. Each test
 * gets a temporary folder holding catalogue.json, an icon folder and a text file that must stay
 * private, and a server restarted over that catalogue. WriteCatalogue() replaces the file and
 * points the options at it; after that a test either asks the running server, which picks up edits
 * without a restart, or calls StartError() to see why a new server refuses the file. The tests for
 * a missing catalogue and for the shipped one change the option themselves and restart.
 */
#include "server/catalogue/GamesCatalogue.h"

#include "tests/server/support/ServerFixture.h"

#include <fstream>

namespace {

using server_test::ServerFixture;
namespace fs = std::filesystem;

/// A server started over a catalogue file of the test's own, with its icons beside it.
class GamesCatalogueTest : public ServerFixture {
protected:
    // The base SetUp() runs before WriteCatalogue(), which sets an option on top of those the
    // fixture prepared. The Restart() at the end is what gives the running server that option.
    void SetUp() override {
        std::random_device random; // ctest runs the cases as parallel processes
        _folder = fs::temp_directory_path() /
                  ("pawbolt-catalogue-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(_folder / "catalogue");
        const fs::path shipped = fs::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/catalogue";
        fs::copy_file(shipped / "moonmoth-glide.svg", _folder / "catalogue/moonmoth-glide.svg");
        fs::copy_file(shipped / "owl-orchard.png", _folder / "catalogue/owl-orchard.png");
        // Bait for the path tests: it lies one level above the icon folder, exactly where
        // "../secret.txt" would lead.
        std::ofstream(_folder / "secret.txt") << "not for the players";
        ServerFixture::SetUp();
        WriteCatalogue(GoodCatalogue().dump());
        Restart();
    }
    void TearDown() override {
        // The base teardown goes first, so the folder is still whole while the fixture shuts down.
        ServerFixture::TearDown();
        fs::remove_all(_folder);
    }
    // A valid catalogue of two games that tests copy and then damage in one place. Owl Orchard's
    // store has no gameID on purpose, since one test checks how the gap is sent. The tests address
    // entries by index, so the order of games and stores matters.
    static nlohmann::json GoodCatalogue() {
        return {
            {"games",
             {{{"_id", "moonmoth"},
               {"name", "Moonmoth Glide"},
               {"icon", "moonmoth-glide.svg"},
               {"platforms",
                {{{"platform", "GooglePlay"},
                  {"link", "https://play.example/moonmoth"},
                  {"gameID", "g.moonmoth"}},
                 {{"platform", "AppStore"}, {"link", "https://apps.example/moonmoth"}, {"gameID", "1"}}}}},
              {{"_id", "owl"},
               {"name", "Owl Orchard"},
               {"icon", "owl-orchard.png"},
               {"platforms", {{{"platform", "AppStore"}, {"link", "https://apps.example/owl"}}}}}}}};
    }
    void WriteCatalogue(const std::string& text) {
        // The temporary stream is closed at the end of this statement. That has to happen before
        // the write time is set below, or the closing write could replace it.
        std::ofstream(_folder / "catalogue.json") << text;
        // Each edit is stamped further ahead, the first by one second and the second by two, so
        // two edits made within one clock tick still have different write times and can be told
        // apart by them.
        const auto stamp = fs::file_time_type::clock::now() + std::chrono::seconds(++_edits);
        fs::last_write_time(_folder / "catalogue.json", stamp);
        Options().catalogueFile = _folder / "catalogue.json";
    }
    // Tries to start a second server on the current options and returns its error text. Callers
    // must check the text, because a start that failed for some unrelated reason would satisfy the
    // expectation in here too.
    std::string StartError() {
        server::PawboltServer other(Options());
        std::string error;
        EXPECT_FALSE(other.Start(error));
        return error;
    }
    Answer GetPath(const std::string& path) { return From(_client->Get(path.c_str())); }

    fs::path _folder;
    int _edits = 0;
};

TEST_F(GamesCatalogueTest, TheGamesRouteAnswersTheCatalogueInTheFormTheGameReads) {
    const Answer answer = GetPath("/api/v1.0/games");
    ASSERT_EQ(answer.status, 200) << answer.text;
    EXPECT_EQ(answer.body["total"], 2);
    EXPECT_GT(answer.body["timestamp"].get<int64_t>(), 1'600'000'000);
    const auto& game = answer.body["games"][0];
    EXPECT_EQ(game["_id"], "moonmoth");
    EXPECT_EQ(game["name"], "Moonmoth Glide");
    // gameThumb is a path the client can request as it stands, while gameIconPath is the bare file
    // name from the catalogue.
    EXPECT_EQ(game["gameThumb"], "/api/v1.0/games/icons/moonmoth-glide.svg");
    EXPECT_EQ(game["gameIconPath"], "moonmoth-glide.svg");
    // The store list travels as JSON text inside the string value.
    ASSERT_TRUE(game["platforms"].is_string());
    const auto stores = nlohmann::json::parse(game["platforms"].get<std::string>());
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[0]["platform"], "GooglePlay");
    EXPECT_EQ(stores[0]["link"], "https://play.example/moonmoth");
    EXPECT_EQ(stores[0]["gameID"], "g.moonmoth");
    EXPECT_EQ(nlohmann::json::parse(answer.body["games"][1]["platforms"].get<std::string>())[0]["gameID"], "")
        << "a missing game id is sent as an empty text";
}

TEST_F(GamesCatalogueTest, IconsAreServedWithTheirContentType) {
    struct Case {
        const char* name;
        const char* type;
        const char* file;
    };
    for (const Case c : {Case{"moonmoth-glide.svg", "image/svg+xml", "catalogue/moonmoth-glide.svg"},
                         Case{"owl-orchard.png", "image/png", "catalogue/owl-orchard.png"}}) {
        const auto result = _client->Get((std::string("/api/v1.0/games/icons/") + c.name).c_str());
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, 200) << c.name;
        EXPECT_EQ(result->get_header_value("Content-Type"), c.type) << c.name;
        // Read in binary mode, so that the comparison with the body is byte for byte on platforms
        // that translate line ends.
        std::ifstream in(_folder / c.file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(result->body, bytes) << c.name;
    }
}

TEST_F(GamesCatalogueTest, IconNamesThatReachOutsideTheIconsOrAreNotNamedAreRefused) {
    // The same escapes are tried with plain and percent-encoded dots and slashes, since decoding
    // may happen before or after a route is matched. Either 400 or 404 will do; what counts is
    // that neither the bait text nor the catalogue's own text comes back.
    for (const char* path :
         {"/api/v1.0/games/icons/..%2Fsecret.txt", "/api/v1.0/games/icons/../catalogue.json",
          "/api/v1.0/games/icons/%2e%2e%2fcatalogue.json", "/api/v1.0/games/icons/secret.txt",
          "/api/v1.0/games/icons/..", "/api/v1.0/games/icons/%2Fetc%2Fpasswd"}) {
        const Answer answer = GetPath(path);
        EXPECT_TRUE(answer.status == 400 || answer.status == 404) << path << ": " << answer.status;
        EXPECT_EQ(answer.text.find("not for the players"), std::string::npos) << path;
        EXPECT_EQ(answer.text.find("Moonmoth"), std::string::npos) << path;
    }
    // A file in the icons folder that the catalogue does not name is not served either.
    std::ofstream(_folder / "catalogue/unlisted.svg") << "<svg></svg>";
    EXPECT_EQ(GetPath("/api/v1.0/games/icons/unlisted.svg").status, 404);
    // Each name breaks the pattern in its own way: a parent step, a folder, a second extension, an
    // empty stem, a leading dash, another picture type, a space. The accepted name below shows
    // that underscores, digits and an inner dash are fine.
    for (const char* name : {"../x.svg", "a/b.png", "x.svg.txt", ".svg", "-x.png", "x.jpg", "x y.svg"})
        EXPECT_FALSE(server::GamesCatalogue::IsIconName(name)) << name;
    EXPECT_TRUE(server::GamesCatalogue::IsIconName("owl_orchard-2.png"));
}

TEST_F(GamesCatalogueTest, ABadCatalogueFileStopsTheStartNamingTheEntryAndTheField) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Copying a json value copies its whole tree, so each variant below carries one fault and
    // leaves the good original as it was.
    auto game = GoodCatalogue();
    auto missingName = game;
    missingName["games"][1].erase("name");
    auto badIcon = game;
    badIcon["games"][1]["icon"] = "../secret.txt";
    auto missingIcon = game;
    missingIcon["games"][0]["icon"] = "gone.svg";
    auto badLink = game;
    badLink["games"][0]["platforms"][1]["link"] = "javascript:alert(1)";
    auto twice = game;
    // The two entries still have different _id values, so it is the repeated name alone that gets
    // refused.
    twice["games"][1]["name"] = "Moonmoth Glide";
    auto unknown = game;
    unknown["games"][0]["prize"] = 3;
    auto wrongKind = game;
    wrongKind["games"][0]["icon"] = "owl-orchard.svg";
    // A PNG under an .svg name: the name is well formed and the file exists, so only a look at the
    // content can refuse it.
    fs::copy_file(_folder / "catalogue/owl-orchard.png", _folder / "catalogue/owl-orchard.svg");
    // An entry is named by index plus name, as in games[1] ("Owl Orchard"). Where the name itself
    // is missing only the index is left, as in games[1].name.
    const std::vector<Case> cases = {
        {"not json", "not a JSON object"},
        {R"({"games": 3})", "games: expected an array"},
        {missingName.dump(), "games[1].name: missing"},
        {badIcon.dump(), "games[1] (\"Owl Orchard\").icon: \"../secret.txt\" is not an icon file name"},
        {missingIcon.dump(), "games[0] (\"Moonmoth Glide\").icon: "},
        {badLink.dump(), "games[0] (\"Moonmoth Glide\").platforms[1].link: \"javascript:alert(1)\""},
        {twice.dump(), "games[1] (\"Moonmoth Glide\").name: \"Moonmoth Glide\" is used by an earlier game"},
        {unknown.dump(), "games[0] (\"Moonmoth Glide\").prize: unknown field"},
        {wrongKind.dump(), "is not a SVG picture"},
    };
    for (const Case& c : cases) {
        WriteCatalogue(c.text);
        const std::string error = StartError();
        EXPECT_NE(error.find((_folder / "catalogue.json").string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << "expected \"" << c.expected << "\" in: " << error;
    }
    Options().catalogueFile = _folder / "none.json";
    EXPECT_NE(StartError().find("the catalogue file is missing"), std::string::npos);
}

TEST_F(GamesCatalogueTest, AnEditIsServedAndABadEditKeepsTheLastGoodCatalogue) {
    auto edited = GoodCatalogue();
    // Removes the second game by its index. There is no Restart() in this test, so the running
    // server has to notice the new file by itself.
    edited["games"].erase(1);
    WriteCatalogue(edited.dump());
    EXPECT_EQ(GetPath("/api/v1.0/games").body["total"], 1);
    EXPECT_EQ(GetPath("/api/v1.0/games/icons/owl-orchard.png").status, 404) << "no longer named";
    WriteCatalogue(R"({"games": [{"_id": "x"}]})");
    const Answer kept = GetPath("/api/v1.0/games");
    EXPECT_EQ(kept.status, 200);
    // A total of 1 shows that the first edit was kept: the catalogue from SetUp() would give 2,
    // and the bad edit has no name to show.
    EXPECT_EQ(kept.body["total"], 1);
    EXPECT_EQ(kept.body["games"][0]["name"], "Moonmoth Glide");
}

TEST_F(GamesCatalogueTest, AServerWithoutACatalogueSaysSo) {
    Options().catalogueFile.clear();
    Restart();
    const Answer answer = GetPath("/api/v1.0/games");
    EXPECT_EQ(answer.status, 404);
    EXPECT_NE(answer.text.find("no game catalogue"), std::string::npos) << answer.text;
}

TEST_F(GamesCatalogueTest, TheShippedCatalogueIsValidAndListsSixGamesBesidesThisOne) {
    Options().catalogueFile = fs::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/catalogue.json";
    Restart();
    const Answer answer = GetPath("/api/v1.0/games");
    ASSERT_EQ(answer.status, 200) << answer.text;
    int others = 0;
    // Counts the entries other than this game's own and also fetches each listed icon, so an entry
    // whose picture cannot be served fails here. Six is a lower limit; more games may be added.
    for (const auto& game : answer.body["games"]) {
        if (game["name"] != "PawBolt")
            ++others;
        EXPECT_EQ(GetPath(game["gameThumb"].get<std::string>()).status, 200) << game["gameThumb"];
    }
    EXPECT_GE(others, 6);
}

} // namespace
