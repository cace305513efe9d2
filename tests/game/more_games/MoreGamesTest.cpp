/*
 * Tests the more-games screen against real HTTP servers on this machine: the catalogue request and
 * its cache, the icon downloads, the grid with its scrolling and focus, and the notices for
 * failures. The fixture writes a catalogue file, starts a server on it and puts the server's
 * address into the settings, and the menu scene then fills the grid. GamesLoader keeps its cache
 * outside the scene, so a test that changes the catalogue resets it, restarts the server, sets the
 * new address and reloads the scene. The last tests call the embedded cloud and the loader's
 * conversions without the menus.
 */
#include "game/more_games/MoreGames.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/Settings.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Rect.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/autopilot/MenuAutopilot.h"
#include "game/cloud/EmbeddedCloud.h"
#include "game/menus/FrontendUIController.h"
#include "game/menus/MoreGamesScreen.h"
#include "game/more_games/GameData.h"
#include "game/more_games/GameItem.h"
#include "game/more_games/GamesLoader.h"
#include "game/run/RunControls.h"
#include "server/PawboltServer.h"
#include "tests/game/menus/MenuScreensTest.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

namespace {

using namespace Zorv::Tools::MoreGames;
namespace fs = std::filesystem;

// The GooglePlay link of the first game in the test catalogue. The tests run as a build for that
// store, so a press on the entry must open exactly this address.
const char* const kMoonmothLink = "https://play.zorvgames.example/apps/moonmoth-glide";

/// The menu scene over a real pawbolt-server on 127.0.0.1 whose catalogue file (in a temporary
/// folder) holds five games: one with an SVG icon in both stores, one with a PNG icon, one only in
/// the other store, one whose icon is a PNG that cannot be decoded, and this game itself.
class MoreGamesTest : public MenuScreensTest {
protected:
    /// Everything logged from the fixture's first moment: the catalogue and its icons may answer
    /// while the fixture is still setting up, before a test's own capture begins.
    engine::LogCapture setUpLog;
    void SetUp() override {
        // The loader's cache is static and outlives a test, so it is emptied before and after;
        // otherwise a grid could be filled from an earlier test's catalogue.
        GamesLoader::Reset();
        std::random_device random;
        // The random numbers in the name keep test processes that run at the same time out of each
        // other's folder.
        _folder = fs::temp_directory_path() /
                  ("pawbolt-more-games-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(_folder / "catalogue");
        const fs::path shipped = testing_support::SourceDir() / "assets/cloud/catalogue";
        for (const char* icon :
             {"moonmoth-glide.svg", "owl-orchard.png", "lantern-lizard.svg", "pawbolt.svg"})
            fs::copy_file(shipped / icon, _folder / "catalogue" / icon);
        // A PNG by its signature whose picture data is junk: the server serves it, the game cannot show it.
        std::ofstream(_folder / "catalogue/broken.png", std::ios::binary)
            << std::string("\x89PNG\r\n\x1a\n", 8) << std::string("\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40", 16)
            << "not a picture";
        WriteCatalogue(Catalogue());
        // The server comes before the base set-up because PrepareRecord writes host into the
        // settings, and host is known only once Start has chosen a port.
        StartServer();
        MenuScreensTest::SetUp();
    }
    void TearDown() override {
        // The scene goes first, so that it no longer asks the loader or the server; then the
        // server, and last the folder it serves from.
        MenuScreensTest::TearDown();
        GamesLoader::Reset();
        _server.reset();
        std::error_code ignored;
        // This overload reports through the error code and does not throw, so a file that cannot
        // be removed does not fail the test.
        fs::remove_all(_folder, ignored);
    }
    void PrepareRecord(ZorvGames::InnerPlayer::PlayerData&) override {
        // catalogueHost stays empty unless a derived fixture sets it before the base set-up. The
        // menus then ask that address, while pawbolt-server still runs at host.
        engine::Settings::Set("catalogue.host", catalogueHost.empty() ? host : catalogueHost);
        for (const auto& [key, value] : settings)
            engine::Settings::Set(key, value);
    }

    // The catalogue file takes platforms as a JSON list, whereas the client's record holds it as a
    // string of JSON, as the "lost" answer and the records test further down show.
    static nlohmann::json Game(const std::string& id, const std::string& name, const std::string& icon,
                               nlohmann::json platforms) {
        return {{"_id", id}, {"name", name}, {"icon", icon}, {"platforms", std::move(platforms)}};
    }
    // The order matters to the tests: the grid shows the list last-first, so Broken Bell, fourth
    // here, comes out first once PawBolt is left out.
    static nlohmann::json Catalogue() {
        return {{"games",
                 {Game("moonmoth", "Moonmoth Glide", "moonmoth-glide.svg",
                       {{{"platform", "GooglePlay"}, {"link", kMoonmothLink}},
                        {{"platform", "AppStore"}, {"link", "https://apps.zorvgames.example/moonmoth"}}}),
                  Game("owl", "Owl Orchard", "owl-orchard.png",
                       {{{"platform", "GooglePlay"}, {"link", "https://play.zorvgames.example/apps/owl"}}}),
                  Game("lizard", "Lantern Lizard", "lantern-lizard.svg",
                       {{{"platform", "AppStore"}, {"link", "https://apps.zorvgames.example/lizard"}}}),
                  Game("broken", "Broken Bell", "broken.png",
                       {{{"platform", "GooglePlay"}, {"link", "https://play.zorvgames.example/apps/bell"}}}),
                  Game("pawbolt", "PawBolt", "pawbolt.svg",
                       {{{"platform", "GooglePlay"},
                         {"link", "https://play.zorvgames.example/apps/pawbolt"}}})}}};
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // server is started on it.
    void WriteCatalogue(const nlohmann::json& catalogue) {
        std::ofstream(_folder / "catalogue.json") << catalogue.dump(2);
    }
    // May be called again within a test: the assignment replaces the earlier server, and host
    // takes the new port. The catalogue.host setting does not follow, so the caller has to set it
    // before the next load.
    void StartServer() {
        server::ServerOptions options;
        options.dataDir = _folder / "data";
        options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
        options.catalogueFile = _folder / "catalogue.json";
        options.passwordLimits = server::PasswordHasher::Minimal();
        options.threads = 4;
        options.keepAliveSeconds = 1;
        options.log = [](const std::string&) {};
        _server = std::make_unique<server::PawboltServer>(options);
        std::string error;
        ASSERT_TRUE(_server->Start(error)) << error;
        host = "http://127.0.0.1:" + std::to_string(_server->Port());
    }

    /// Runs frames, with real time passing for the HTTP answers, until the condition holds (10 s
    /// at most).
    static bool RunUntilReal(const std::function<bool()>& condition) {
        // This clock does not jump when the system time is changed, so the limit is real elapsed
        // time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < end) {
            engine::Application::RunFrame();
            // Frames alone can run faster than the answers arrive; the short sleep gives the
            // server's threads time to work.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so a condition that came true with the last frame still
        // counts.
        return condition();
    }
    // Looked up on each call, because a scene load replaces the object and a kept pointer would go
    // stale.
    static MoreGames* Games() { return Find<MoreGames>(); }
    static MoreGamesScreen* Screen() { return Find<MoreGamesScreen>(); }
    // Finds an entry by its object's name, for example "[Game] Owl Orchard". The result is null
    // when there is no such entry, which is how a test shows that a game was left out.
    static GameItem* Item(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(("[Game] " + name).c_str());
        return go != nullptr ? go->GetComponent<GameItem>() : nullptr;
    }
    // Reads the names in child order, the order of the grid itself. Children without a GameItem or
    // a name label are passed over, and a missing screen or grid gives an empty list.
    static std::vector<std::string> GridNames() {
        std::vector<std::string> names;
        MoreGames* games = Games();
        if (games == nullptr || !games->Grid)
            return names;
        engine::Transform& grid = games->Grid->transform();
        for (int i = 0; i < grid.childCount(); ++i)
            if (auto* item = grid.GetChild(i)->gameObject().GetComponent<GameItem>(); item && item->GameName)
                names.push_back(item->GameName->text());
        return names;
    }
    /// Waits for the catalogue and every icon download to be over.
    static bool WaitForGrid(std::size_t entries) {
        // The entries exist before their icons have arrived, so the end of loading is not enough:
        // no request may be in flight either. The count must match exactly, so a grid with too
        // many entries fails the wait just like one with too few.
        return RunUntilReal([entries] {
            MoreGames* games = Games();
            return games != nullptr && !games->isLoading() && games->gamesItems.size() == entries &&
                   engine::WebRequest::inFlightCount() == 0;
        });
    }

    /// A catalogue of `count` games, all in this build's store ("Game 0" links to ".../0"), served
    /// afresh and shown on the more-games screen once every entry has popped in.
    void ShowCatalogueOf(int count) {
        // The grid shows the list last-first, so with 7 games place 0 holds "Game 6" and place 6
        // holds "Game 0".
        nlohmann::json games = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            games.push_back(Game("g" + std::to_string(i), "Game " + std::to_string(i), "moonmoth-glide.svg",
                                 {{{"platform", "GooglePlay"},
                                   {"link", "https://play.zorvgames.example/" + std::to_string(i)}}}));
        // Without the reset the loader would answer from memory, and without the new address below
        // it could ask the port of the stopped server.
        GamesLoader::Reset();
        WriteCatalogue({{"games", games}});
        _server->Stop();
        StartServer();
        engine::Settings::Set("catalogue.host", host);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend"));
        // Looked up again because the scene load has replaced the controller that the fixture
        // holds.
        Find<FrontendUIController>()->GoToMoreGames();
        ASSERT_TRUE(WaitForGrid(static_cast<std::size_t>(count)));
        // Gives the pop-in time to end, so that positions and presses are those of the settled
        // grid.
        RunSeconds(1.0);
    }
    /// The grid's entry at this place (row by row, from the top left).
    static GameItem* At(int place) {
        // The place counts from 0 and has to be below the grid's child count; with four in a row,
        // 5 is the second entry of the second row.
        return Games()->Grid->transform().GetChild(place)->gameObject().GetComponent<GameItem>();
    }
    static engine::Vector2 Centre(const GameItem& item) {
        // Taken from the present layout, so the point holds just for the scroll position at the
        // moment of the call.
        const engine::Rect r = item.GetComponent<engine::RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    fs::path _folder;
    std::unique_ptr<server::PawboltServer> _server;
    std::string host;
    std::string catalogueHost;
    // Extra settings that a derived fixture can fill before the base set-up. PrepareRecord writes
    // them after the host, so an entry here may also replace it.
    std::vector<std::pair<std::string, engine::Json>> settings;
};

TEST_F(MoreGamesTest, AGoodCatalogueFillsTheGridWithIconsNamesAndStoreLinks) {
    // Five games are served and four expected, because this game's own entry is dropped.
    ASSERT_TRUE(WaitForGrid(4));
    // New entries go first: the grid shows the catalogue last-first, and never this game itself.
    EXPECT_EQ(GridNames(),
              (std::vector<std::string>{"Broken Bell", "Lantern Lizard", "Owl Orchard", "Moonmoth Glide"}));
    EXPECT_EQ(Item("PawBolt"), nullptr);

    for (const char* name : {"Moonmoth Glide", "Owl Orchard"}) {
        GameItem* item = Item(name);
        ASSERT_NE(item, nullptr) << name;
        // Three checks, because a texture alone proves little: the placeholder is a texture too,
        // and an icon that was not shown leaves the image at alpha 0.
        ASSERT_NE(item->RawImage->texture(), nullptr) << name;
        EXPECT_FALSE(item->RawImage->texture()->isPlaceholder()) << name;
        EXPECT_EQ(item->RawImage->color().a, 1.0f) << name;
        EXPECT_FALSE(item->_noLinkNote->activeSelf()) << name;
    }
    EXPECT_EQ(Item("Owl Orchard")->RawImage->texture()->width(), 256) << "the PNG icon, decoded";

    // Pressing an entry opens the game's page in this build's store, through the link opener.
    controller->GoToMoreGames();
    // Lets the screen and its entries finish opening, so that the press meets a settled button.
    RunSeconds(1.0);
    ASSERT_TRUE(Press("[Game] Moonmoth Glide"));
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), kMoonmothLink);
}

TEST_F(MoreGamesTest, AGameNotInThisBuildsStoreHasNoLinkAndOpensNothing) {
    ASSERT_TRUE(WaitForGrid(4));
    GameItem* lizard = Item("Lantern Lizard");
    ASSERT_NE(lizard, nullptr);
    // The lizard is listed for AppStore alone, so no platform matches this build and the link
    // stays empty.
    EXPECT_EQ(lizard->data->link, "");
    EXPECT_TRUE(lizard->_noLinkNote->activeSelf());
    EXPECT_NE(lizard->RawImage->texture(), nullptr) << "its icon shows all the same";
    controller->GoToMoreGames();
    RunSeconds(1.0);
    const std::size_t before = opened.size();
    // The press itself succeeds: the entry is still a working button, and the count below shows
    // that no address was opened.
    EXPECT_TRUE(Press("[Game] Lantern Lizard"));
    EXPECT_EQ(opened.size(), before);
}

TEST_F(MoreGamesTest, AnIconThatCannotBeShownStaysTransparentWithALoggedReason) {
    const engine::LogCapture& log = setUpLog;
    ASSERT_TRUE(WaitForGrid(4));
    GameItem* bell = Item("Broken Bell");
    ASSERT_NE(bell, nullptr);
    // The grid is up before every icon has answered: wait for the broken one's (at most 5 s).
    for (int i = 0; i < 100 && !log.Contains("broken.png"); ++i)
        RunSeconds(0.05f);
    EXPECT_EQ(bell->RawImage->texture(), nullptr) << "no checkerboard either";
    EXPECT_EQ(bell->RawImage->color().a, 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[MORE GAMES] "));
    EXPECT_TRUE(log.Contains("broken.png")) << "the line names the icon";
    EXPECT_EQ(bell->GameName->text(), "Broken Bell") << "the entry itself is there";
}

TEST_F(MoreGamesTest, AnIconLargerThanTheLimitIsNotDownloadedAndStaysTransparent) {
    ASSERT_TRUE(WaitForGrid(4));
    engine::Settings::Set("catalogue.maxIconBytes", 1000); // the moonmoth's SVG is about 2.5 KB
    // The icons of the first load are in memory; without the reset they would be used again and
    // the new limit would not be tried.
    GamesLoader::Reset();
    engine::LogCapture log;
    Games()->LoadGames();
    ASSERT_TRUE(WaitForGrid(4));
    GameItem* moth = Item("Moonmoth Glide");
    ASSERT_NE(moth, nullptr);
    EXPECT_EQ(moth->RawImage->texture(), nullptr);
    EXPECT_EQ(moth->RawImage->color().a, 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "moonmoth-glide.svg stays empty: the icon is larger than 1000 bytes"));
}

TEST_F(MoreGamesTest, TheCatalogueIsAskedForOnceAndHoldsAcrossVisits) {
    ASSERT_TRUE(WaitForGrid(4));
    EXPECT_EQ(GamesLoader::catalogueRequests(), 1);
    // Taken after the first load, so the comparison at the end shows whether the second visit
    // downloaded anything.
    const int icons = GamesLoader::iconRequests();
    EXPECT_EQ(icons, 5) << "one download per icon (this game's own too), shared by the record and its entry";
    // Starts as true, so the check below can pass only if the callback has run with false.
    bool sawNew = true;
    int successes = 0;

    // The menus again (after a run): a new screen, the catalogue from memory, isNew false.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend"));
    // The listener goes on the new scene's object, and before the load, since an answer from
    // memory need not wait for a request.
    Games()->OnDataSucces.Add([&](bool isNew) {
        sawNew = isNew;
        ++successes;
    });
    Games()->LoadGames();
    ASSERT_TRUE(WaitForGrid(4));
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(sawNew);
    EXPECT_EQ(GamesLoader::catalogueRequests(), 1);
    EXPECT_EQ(GamesLoader::iconRequests(), icons) << "the icons come from memory too";
    EXPECT_NE(Item("Moonmoth Glide")->RawImage->texture(), nullptr);
}

TEST_F(MoreGamesTest, AnHttpErrorReachesTheErrorCallbackAndLeavesTheGridAsItWas) {
    ASSERT_TRUE(WaitForGrid(4));
    controller->GoToMoreGames();
    RunSeconds(1.0);
    const std::vector<std::string> before = GridNames();
    std::string error;
    Games()->OnDataError.Add([&](std::string text) { error = std::move(text); });
    // A fresh ask (the cache forgotten) to an address the server has no service at.
    GamesLoader::ClearApiData();
    // The address leads to a running server with a path it does not know, so the answer is a
    // proper 404 and not a failed connection.
    engine::Settings::Set("catalogue.host", host + "/nowhere");
    engine::LogCapture log;
    Games()->LoadGames();
    ASSERT_TRUE(RunUntilReal([&] { return !error.empty(); }));
    EXPECT_EQ(error, "HTTP 404 Not Found");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[MORE GAMES] data error: HTTP 404"));
    // A failed reload must not clear what is there: the names and the entries are the ones from
    // before, so the error notice has no place over them.
    EXPECT_EQ(GridNames(), before);
    EXPECT_EQ(Games()->gamesItems.size(), 4u);
    EXPECT_FALSE(Screen()->_errorNotice->activeSelf()) << "the grid it has stays in view";
}

TEST_F(MoreGamesTest, WithNoCatalogueTheScreenSaysSoAndItsRetryFillsTheGrid) {
    // The service is down when the menus open.
    GamesLoader::Reset();
    // The setting still holds the address of the stopped server, so the scene's request cannot
    // connect.
    _server->Stop();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend"));
    // The pointer from the set-up belongs to the scene that has just been replaced, so it is
    // fetched again before use.
    controller = Find<FrontendUIController>();
    controller->GoToMoreGames();
    ASSERT_TRUE(RunUntilReal([] { return !Games()->isLoading(); }));
    // The load is over; two frames let the screen switch its notice.
    engine::Application::RunFrames(2);
    EXPECT_TRUE(Screen()->_errorNotice->activeInHierarchy());
    EXPECT_FALSE(Screen()->_emptyNotice->activeInHierarchy());
    EXPECT_TRUE(Games()->gamesItems.empty());

    StartServer();
    // The new server picks its own port, so the retry needs the address set again.
    engine::Settings::Set("catalogue.host", host);
    ASSERT_TRUE(Press("MoreGamesRetryButton"));
    EXPECT_TRUE(Games()->LoadingIndicator->activeInHierarchy()) << "the spinner turns while it asks";
    EXPECT_FALSE(Screen()->_errorNotice->activeInHierarchy());
    ASSERT_TRUE(WaitForGrid(4));
    RunSeconds(1.0);
    EXPECT_FALSE(Games()->LoadingIndicator->activeInHierarchy());
    // The entries popped in (the catalogue came while the screen was open) and the keys start on one.
    for (const auto& item : Games()->gamesItems)
        EXPECT_EQ(item->transform().localScale().x, 1.0f);
    engine::FocusNavigator* navigator = engine::FocusNavigator::current();
    ASSERT_NE(navigator, nullptr);
    ASSERT_NE(navigator->selected(), nullptr);
    EXPECT_NE(navigator->selected()->GetComponent<GameItem>(), nullptr);
    const engine::Button* first = navigator->selected();
    EXPECT_TRUE(navigator->Move(1, 0));
    // Compared with the button held from before the move, because the focus landing on an entry
    // would not prove that it had moved at all.
    EXPECT_NE(navigator->selected(), first);
    EXPECT_NE(navigator->selected()->GetComponent<GameItem>(), nullptr) << "the right key goes along the row";
}

TEST_F(MoreGamesTest, AnEmptyCatalogueShowsTheEmptyNoticeAndIsAskedForAgain) {
    GamesLoader::Reset();
    WriteCatalogue({{"games", nlohmann::json::array()}});
    _server->Stop();
    StartServer();
    engine::Settings::Set("catalogue.host", host);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend"));
    Find<FrontendUIController>()->GoToMoreGames();
    ASSERT_TRUE(RunUntilReal([] { return !Games()->isLoading(); }));
    engine::Application::RunFrames(2);
    EXPECT_TRUE(Screen()->_emptyNotice->activeInHierarchy());
    // Counted just before the press, so that the difference of one belongs to the retry alone.
    const int asked = GamesLoader::catalogueRequests();
    ASSERT_TRUE(Press("MoreGamesEmptyRetryButton"));
    ASSERT_TRUE(RunUntilReal([] { return !Games()->isLoading(); }));
    EXPECT_EQ(GamesLoader::catalogueRequests(), asked + 1) << "an empty catalogue is not kept";
}

TEST_F(MoreGamesTest, TheKeysScrollALongGridToTheFocusedEntry) {
    ShowCatalogueOf(12);
    engine::FocusNavigator* navigator = engine::FocusNavigator::current();
    ASSERT_NE(navigator, nullptr);
    // The grid's y grows as it moves up behind its view: 0 shows the top, and a positive value
    // means that lower rows have come into sight.
    engine::RectTransform* grid = Games()->Grid.get();
    EXPECT_EQ(grid->anchoredPosition().y, 0.0f);
    // Three rows of four: the third lies below the view until the focus goes there.
    EXPECT_TRUE(navigator->Move(0, -1));
    // In Move a dy of -1 goes a row down the grid and 1 goes a row up.
    EXPECT_TRUE(navigator->Move(0, -1));
    engine::Application::RunFrames(2);
    ASSERT_NE(navigator->selected(), nullptr);
    // Places 8 to 11 divided by 4 give 2, the third row counted from 0.
    EXPECT_EQ(navigator->selected()->transform().GetSiblingIndex() / 4, 2) << "the focus is on the third row";
    EXPECT_GT(grid->anchoredPosition().y, 0.0f) << "the grid scrolled up";
    EXPECT_TRUE(navigator->Move(0, 1));
    EXPECT_TRUE(navigator->Move(0, 1));
    engine::Application::RunFrames(2);
    EXPECT_EQ(grid->anchoredPosition().y, 0.0f) << "and back down to the first row";
}

TEST_F(MoreGamesTest, TheWheelAndADragScrollALongGridWithinItsEndsAndOnlyAStillClickOpensALink) {
    ShowCatalogueOf(16); // four rows of four: a row and a half more than the view holds
    MoreGamesScreen* screen = Screen();
    engine::GridLayoutGroup* layout = Games()->Grid->gameObject().GetComponent<engine::GridLayoutGroup>();
    // A notch is worth one cell's height plus the gap to the next row. The furthest offset, end,
    // is the grid's height less that of its parent, the view.
    const float row = layout->cellSize().y + layout->spacing().y;
    const float end = Games()->Grid->rect().height - Games()
                                                         ->Grid->transform()
                                                         .parent()
                                                         ->gameObject()
                                                         .GetComponent<engine::RectTransform>()
                                                         ->rect()
                                                         .height;
    // With an overhang of a row or less, the first notch would already meet the end, and a whole
    // step could not be told from one that was cut short.
    ASSERT_GT(end, row) << "the grid must be more than a row taller than its view";
    EXPECT_EQ(screen->scrollOffset(), 0.0f);

    // The wheel: a notch towards the player goes a row down the grid, and never past its ends.
    struct Notch {
        float turn;
        float offset;
    };
    // With an overhang of 1.5 rows the offsets run 1, 1.5, 1.5, 0.5, 0 and 0 rows: the second
    // notch is cut at the end, the third changes nothing, and the way back is cut at 0. The
    // sequence holds for an overhang of more than one and at most two rows.
    for (const Notch& n : {Notch{-1.0f, row}, Notch{-1.0f, end}, Notch{-1.0f, end}, Notch{1.0f, end - row},
                           Notch{1.0f, 0.0f}, Notch{1.0f, 0.0f}}) {
        engine::Input::InjectMouseWheel({0.0f, n.turn});
        engine::Application::RunFrames(3); // and the focused first entry does not pull it back
        EXPECT_FLOAT_EQ(screen->scrollOffset(), n.offset) << "after a notch of " << n.turn;
    }

    // A drag that starts on an entry scrolls the grid and opens nothing, with the mouse (up the
    // screen: further down the grid) and with a finger (back down).
    const std::size_t links = opened.size();
    // The press lands on an entry on purpose: without the movement, the same press and release
    // would be a click that opens its link.
    engine::Vector2 from = Centre(*At(1));
    engine::Input::InjectMouseButton(0, true, from);
    engine::Application::RunFrames(1);
    // Ten steps of 20 make 200 in all, with a frame after each so that the screen sees a movement
    // and not one jump.
    for (int step = 1; step <= 10; ++step) {
        engine::Input::InjectMouseMove({from.x, from.y + 20.0f * static_cast<float>(step)});
        engine::Application::RunFrames(1);
    }
    engine::Input::InjectMouseButton(0, false, {from.x, from.y + 200.0f});
    RunSeconds(1.0); // and any glide after the release
    const float dragged = screen->scrollOffset();
    EXPECT_GT(dragged, 100.0f) << "the grid followed the mouse";
    EXPECT_LE(dragged, end + 0.01f);
    EXPECT_EQ(opened.size(), links) << "a drag is no tap";

    // Measured after the scroll, so the point is where the entry now stands. The finger then moves
    // down by 10 x 15 = 150.
    from = Centre(*At(9));
    engine::Input::InjectTouch(0, engine::TouchPhase::Began, from);
    engine::Application::RunFrames(1);
    for (int step = 1; step <= 10; ++step) {
        engine::Input::InjectTouch(0, engine::TouchPhase::Moved,
                                   {from.x, from.y - 15.0f * static_cast<float>(step)});
        engine::Application::RunFrames(1);
    }
    engine::Input::InjectTouch(0, engine::TouchPhase::Ended, {from.x, from.y - 150.0f});
    RunSeconds(1.0);
    EXPECT_LT(screen->scrollOffset(), dragged) << "the finger took the grid back up";
    EXPECT_EQ(opened.size(), links) << "a drag is no tap";

    // A click that does not move opens the entry's page.
    GameItem* still = At(5);
    engine::Input::InjectClick(Centre(*still));
    engine::Application::RunFrames(2);
    ASSERT_EQ(opened.size(), links + 1);
    EXPECT_EQ(opened.back(), still->data->link);

    // Scrolled down and left, the screen opens at the top next time.
    engine::Input::InjectMouseWheel({0.0f, -1.0f});
    engine::Application::RunFrames(2);
    // The grid must be away from the top before the screen is left; otherwise the last check would
    // hold without any reset.
    ASSERT_GT(screen->scrollOffset(), 0.0f);
    Find<FrontendUIController>()->GoToMainScreen();
    RunSeconds(0.5);
    Find<FrontendUIController>()->GoToMoreGames();
    engine::Application::RunFrames(2);
    EXPECT_EQ(screen->scrollOffset(), 0.0f);
}

TEST_F(MoreGamesTest, ANameWiderThanItsCardGetsSmallerLettersOnOneLine) {
    const std::string longName = "Snailmail Sprint 10";
    const std::string tooLong = "The Very Long Adventures Of Snailmail Across The Seven Seas";
    GamesLoader::Reset();
    // The empty platform lists leave these games without links, which does not keep them out of
    // the grid.
    WriteCatalogue({{"games",
                     {Game("a", "Owl Orchard", "owl-orchard.png", nlohmann::json::array()),
                      Game("b", longName, "moonmoth-glide.svg", nlohmann::json::array()),
                      Game("c", tooLong, "moonmoth-glide.svg", nlohmann::json::array())}}});
    _server->Stop();
    StartServer();
    engine::Settings::Set("catalogue.host", host);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend"));
    ASSERT_TRUE(WaitForGrid(3));
    engine::Text* plain = Item("Owl Orchard")->GameName.get();
    engine::Text* fitted = Item(longName)->GameName.get();
    engine::Text* wrapped = Item(tooLong)->GameName.get();
    // The names cover three outcomes: one fits at full size, one is made smaller until it fits,
    // and one reaches the smallest size and wraps.
    const float width = fitted->rectTransform()->rect().width;
    EXPECT_LT(fitted->fontSize(), plain->fontSize());
    // Strictly above the minimum, so the size was fitted to the card and not just set to the
    // smallest allowed.
    EXPECT_GT(fitted->fontSize(), GameItem::MIN_NAME_SIZE);
    EXPECT_LE(fitted->preferredWidth(), width);
    EXPECT_EQ(fitted->lineCount(), 1);
    EXPECT_EQ(fitted->text(), longName) << "the whole name, nothing cut";
    EXPECT_EQ(wrapped->fontSize(), GameItem::MIN_NAME_SIZE) << "no smaller than this; it wraps instead";
    EXPECT_LE(plain->preferredWidth(), width);

    // An entry set up again with a short name gets its letters back.
    Item(longName)->Setup(Item("Owl Orchard")->data);
    // fitted still points at the same label, so the entry need not be found again by a name it no
    // longer shows.
    EXPECT_EQ(fitted->fontSize(), plain->fontSize());
}

TEST_F(MoreGamesTest, AShortLastRowSitsInTheMiddleUnderTheGaps) {
    ShowCatalogueOf(7); // a row of four over a row of three
    ASSERT_EQ(Games()->Grid->transform().childCount(), 7);
    engine::Application::RunFrames(2);
    // Entry 4 belongs midway between 0 and 1, entry 5 between 1 and 2, and entry 6 between 2 and
    // 3. Screen y grows upwards, so the lower row has the smaller y.
    for (int i = 0; i < 3; ++i) {
        const engine::Vector2 below = Centre(*At(4 + i));
        EXPECT_NEAR(below.x, (Centre(*At(i)).x + Centre(*At(i + 1)).x) / 2, 0.5f) << "entry " << 4 + i;
        EXPECT_LT(below.y, Centre(*At(i)).y);
    }
    const engine::Rect view =
        Games()->Grid->transform().parent()->gameObject().GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_NEAR(Centre(*At(5)).x, view.x + view.width / 2, 0.5f) << "the middle of three under the middle";
}

TEST_F(MoreGamesTest, TheKeysWalkAGridWithAShortLastRowAndSidewaysMovesStayInTheirRow) {
    // The value must differ from an entry's place, which starts at 0, and from the -1 that the
    // place lambda returns when nothing has the focus.
    constexpr int BACK = -2; // the screen's back button, at the top left
    struct Walk {
        // The entry that gets the focus before the move, so a walk does not depend on where the
        // one before it ended.
        int from;
        int dx, dy;
        std::vector<int> to; ///< where the focus must land (more than one: equally near entries)
    };
    struct Grid {
        int count; ///< entries in rows of four
        std::vector<Walk> walks;
    };
    // A move right from the end of a row stays put (3 to 3, 6 to 6) and does not run on into the
    // next row, a move left from a row's first entry reaches the back button, and a move down from
    // the last row stays. Where two entries are equally near, as 4 and 5 are below 1 in the grid
    // of seven, both are accepted.
    const std::vector<Grid> grids = {
        {7, // four over three, the three under the gaps
         {{0, 0, -1, {4}},
          {3, 0, -1, {6}},
          {1, 0, -1, {4, 5}},
          {2, 0, -1, {5, 6}},
          {4, 1, 0, {5}},
          {5, 1, 0, {6}},
          {6, 1, 0, {6}},
          {5, -1, 0, {4}},
          {4, -1, 0, {BACK}},
          {4, 0, 1, {0, 1}},
          {6, 0, 1, {2, 3}},
          {5, 0, 1, {1, 2}},
          {6, 0, -1, {6}},
          {3, 1, 0, {3}},
          {0, -1, 0, {BACK}},
          {2, 1, 0, {3}}}},
        {6, // four over two, the two under the middle pair
         {{5, 1, 0, {5}},
          {4, -1, 0, {BACK}},
          {4, 1, 0, {5}},
          {5, -1, 0, {4}},
          {4, 0, 1, {1}},
          {5, 0, 1, {2}},
          {0, 0, -1, {4}},
          {3, 0, -1, {5}},
          {5, 0, -1, {5}}}},
        {5, // four over one, in the middle
         {{4, 1, 0, {4}}, {4, -1, 0, {BACK}}, {4, 0, 1, {1, 2}}, {3, 0, -1, {4}}, {4, 0, -1, {4}}}},
    };
    for (const Grid& grid : grids) {
        ShowCatalogueOf(grid.count);
        ASSERT_EQ(Games()->Grid->transform().childCount(), grid.count);
        engine::Application::RunFrames(2);
        engine::FocusNavigator* navigator = engine::FocusNavigator::current();
        ASSERT_NE(navigator, nullptr);
        engine::GameObject* back = engine::GameObject::Find("MoreGamesBackButton");
        ASSERT_NE(back, nullptr);
        // The back button is recognised before the sibling index is taken, because it has an index
        // of its own under another parent, which could pass for an entry's place.
        const auto place = [&] {
            const engine::Button* b = navigator->selected();
            if (b == nullptr)
                return -1;
            if (&b->gameObject() == back)
                return BACK;
            return b->transform().GetSiblingIndex();
        };
        for (const Walk& w : grid.walks) {
            navigator->Select(At(w.from)->GetComponent<engine::Button>());
            // The returned value is not used, because several walks expect the focus to stay where
            // it is.
            navigator->Move(w.dx, w.dy);
            EXPECT_NE(std::find(w.to.begin(), w.to.end(), place()), w.to.end())
                << grid.count << " entries: from " << w.from << " by (" << w.dx << ", " << w.dy << ") to "
                << place();
        }
    }
}

TEST_F(MoreGamesTest, TheAutoplayTourLooksAtTheFilledGridEverySecondVisit) {
    // Switched on before the first scene load, so that the tour drives the menus from their start.
    // The flag is static and is put back at the end for the tests that follow.
    RunControls::autoplay = true;
    for (int visit = 1; visit <= 2; ++visit) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend")) << "visit " << visit;
        // The tour leaves the menus by starting a run, so reaching MainScene marks the end of a
        // visit.
        ASSERT_TRUE(RunUntilReal([] { return ActiveScene() == "MainScene"; })) << "visit " << visit;
    }
    const MenuAutopilot* pilot = MenuAutopilot::Instance();
    ASSERT_NE(pilot, nullptr);
    // Two visits to the menus make one look at the grid, and that look must have found the four
    // entries.
    EXPECT_EQ(pilot->moreGamesVisits(), 1);
    EXPECT_EQ(pilot->moreGamesEntries(), 4);
    EXPECT_TRUE(opened.empty()) << "the tour opens no store page";
    RunControls::autoplay = false;
}

/// Answers that are not catalogues come from a plain HTTP server on 127.0.0.1 (pawbolt-server
/// always answers catalogues), and so does a catalogue whose icon address leads nowhere.
class CatalogueAnswersTest : public MoreGamesTest {
protected:
    void SetUp() override {
        _odd = std::make_unique<httplib::Server>();
        _odd->set_keep_alive_timeout(1);
        // The first path segment picks the answer: a catalogue address ending in /array makes the
        // loader ask for /array/api/v1.0/games and get a JSON list. The handler reads host when a
        // request comes, because host is still empty while the route is being set up.
        _odd->Get(R"(/(\w+)/api/v1\.0/games)", [this](const httplib::Request& q, httplib::Response& r) {
            const std::string kind = q.matches[1];
            if (kind == "html")
                r.set_content("<html><body>Welcome</body></html>", "text/html");
            else if (kind == "array")
                r.set_content("[1, 2]", "application/json");
            else if (kind == "object")
                r.set_content(R"({"error": "maintenance"})", "application/json");
            else if (kind == "wrong")
                r.set_content(R"({"games": 3})", "application/json");
            else if (kind == "lost")
                r.set_content(
                    nlohmann::json{
                        {"total", 1},
                        {"games",
                         {{{"name", "Lost Lamb"},
                           {"gameThumb", host + "/api/v1.0/games/icons/gone.png"},
                           {"platforms", R"([{"platform":"GooglePlay","link":"https://x.example/a"}])"}}}}}
                        .dump(),
                    "application/json");
        });
        // Bound here and served on another thread, so the port is known before that thread starts.
        _oddPort = _odd->bind_to_any_port("127.0.0.1");
        _oddThread = std::thread([this] { _odd->listen_after_bind(); });
        // Set before the base set-up, whose PrepareRecord puts it into the settings in place of
        // host. The scene's own first load therefore gets the HTML page.
        catalogueHost = "http://127.0.0.1:" + std::to_string(_oddPort) + "/html";
        MoreGamesTest::SetUp();
    }
    void TearDown() override {
        // The scene goes first, while both servers can still answer. After that stop() makes
        // listen_after_bind return, which join() waits for; a thread destroyed without being
        // joined would end the whole program.
        MoreGamesTest::TearDown();
        _odd->stop();
        _oddThread.join();
    }
    std::string Odd(const std::string& kind) const {
        return "http://127.0.0.1:" + std::to_string(_oddPort) + "/" + kind;
    }

    std::unique_ptr<httplib::Server> _odd;
    int _oddPort = 0;
    std::thread _oddThread;
};

TEST_F(CatalogueAnswersTest, TextThatIsNotACatalogueCallsTheErrorCallback) {
    // The kinds fail at different depths: text that is not JSON, JSON that is a list, an object
    // without games, and a games value that is a number.
    for (const char* kind : {"html", "array", "object", "wrong"}) {
        GamesLoader::Reset();
        engine::Settings::Set("catalogue.host", Odd(kind));
        std::string error;
        bool loaded = false;
        // Calls the loader without the screen. The callbacks refer to locals of this pass, so the
        // loop waits for one of them to be called before it goes on.
        GamesLoader::LoadGamesData([&](const APIGames&, bool) { loaded = true; },
                                   [&](const std::string& text) { error = text; });
        ASSERT_TRUE(RunUntilReal([&] { return loaded || !error.empty(); })) << kind;
        EXPECT_FALSE(loaded) << kind;
        // Looks for one word that the messages share, so the rest of the wording may differ
        // between the kinds.
        EXPECT_NE(error.find("not"), std::string::npos) << kind << ": " << error;
        // A bad answer must not be kept, or a later load could be served from it.
        EXPECT_FALSE(GamesLoader::apidata().has_value()) << kind;
    }
    EXPECT_TRUE(Games()->gamesItems.empty()) << "the screen's own load (the HTML page) built nothing";
}

TEST_F(CatalogueAnswersTest, AnIconAddressThatLeadsNowhereLeavesTheEntryTransparent) {
    GamesLoader::Reset();
    engine::Settings::Set("catalogue.host", Odd("lost"));
    engine::LogCapture log;
    Games()->LoadGames();
    // The entry counts although its icon will fail: a missing picture does not drop a game.
    ASSERT_TRUE(WaitForGrid(1));
    GameItem* lamb = Item("Lost Lamb");
    ASSERT_NE(lamb, nullptr);
    EXPECT_EQ(lamb->RawImage->texture(), nullptr);
    EXPECT_EQ(lamb->RawImage->color().a, 0.0f);
    EXPECT_EQ(lamb->data->iconUrl, host + "/api/v1.0/games/icons/gone.png")
        << "an address of another host is kept";
    // The platforms value arrived as a string with JSON inside, and the link has been read out of
    // it.
    EXPECT_EQ(lamb->data->link, "https://x.example/a");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "gone.png stays empty: HTTP 404"));
}

TEST(EmbeddedCloudCatalogue, TheGamesOwnCloudServesTheShippedCatalogueAndItsIcons) {
    testing_support::TempDir dir;
    auto options = ZorvGames::PlayerSystem::Firebase::EmbeddedCloud::DefaultOptions();
    // The data goes to a temporary folder while the catalogue is the shipped one, so the test also
    // fails if that file is broken or its first icon cannot be served.
    options.dataDir = dir / "cloud";
    options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
    options.remoteConfigFile.clear();
    options.catalogueFile = testing_support::SourceDir() / "assets/cloud/catalogue.json";
    options.minimalPasswordHashing = true;
    ZorvGames::PlayerSystem::Firebase::EmbeddedCloud cloud(options);
    ASSERT_TRUE(cloud.Start().ok());
    httplib::Client client("127.0.0.1", cloud.Port());
    const auto games = client.Get("/api/v1.0/games");
    // False when no answer came at all; an answer with an error status passes here and is caught
    // by the next check.
    ASSERT_TRUE(games);
    ASSERT_EQ(games->status, 200) << games->body;
    const auto answer = nlohmann::json::parse(games->body);
    EXPECT_GE(answer["total"].get<int>(), 7);
    // gameThumb is used as a path on the same client, so the server has to give icon addresses
    // that are relative to itself.
    const auto icon = client.Get(answer["games"][0]["gameThumb"].get<std::string>());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_TRUE(
        ZorvGames::PlayerSystem::Firebase::EmbeddedCloud::DefaultOptions().catalogueFile.string().ends_with(
            "cloud/catalogue.json"))
        << "the game's cloud reads the catalogue of its data folder";
}

TEST(GamesLoaderIcons, OnlyPngAndSvgWithinTheLimitsBecomeTextures) {
    std::ifstream in(testing_support::SourceDir() / "assets/cloud/catalogue/owl-orchard.png",
                     std::ios::binary);
    // Read byte for byte; the cases below change or cut copies of it, and the asset stays as it
    // is.
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8"><rect width="8" height="8" fill="red"/></svg>)";
    std::string hugePng = png;
    // In a PNG the width and height follow 8 bytes of signature and 8 of chunk length and type,
    // hence offset 16. The picture data is unchanged, so the size in the header must be enough for
    // the refusal.
    hugePng.replace(16, 8, std::string("\0\0\x13\x88\0\0\x13\x88", 8)); // 5000 x 5000 in the header
    struct Case {
        std::string name;
        std::string bytes;
        std::string why; ///< empty: a texture
    };
    // "cut" keeps the PNG signature, so it passes as a PNG and fails only in the decoder. "big" is
    // a working SVG followed by 300 x 1024 = 307200 spaces, so its length alone takes it over the
    // limit of 262144.
    const std::vector<Case> cases = {
        {"png", png, ""},
        {"svg", svg, ""},
        {"jpeg", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10) + std::string(100, 'x'),
         "neither a PNG nor an SVG"},
        {"gif", "GIF89a" + std::string(100, 'x'), "neither a PNG nor an SVG"},
        {"huge", hugePng, "5000 x 5000 pixels"},
        {"cut", png.substr(0, 200), "cannot decode"},
        {"big", svg + std::string(300 * 1024, ' '), "larger than 262144 bytes"},
    };
    for (const Case& c : cases) {
        std::string why;
        // The reason for a refusal comes back through why; it is fresh for each case, so a message
        // cannot carry over from the one before.
        auto texture = GamesLoader::ConvertToTexture(
            {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, c.name, why);
        if (c.why.empty()) {
            EXPECT_NE(texture, nullptr) << c.name << ": " << why;
        } else {
            EXPECT_EQ(texture, nullptr) << c.name;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        }
    }
}

TEST(GamesLoaderRecords, StoreLinksAndIconAddressesFollowTheCatalogueRules) {
    engine::Settings::Set("cloud.host", "http://127.0.0.1:1234");
    // The word "cloud" is no address: it makes the catalogue use the cloud.host setting, which is
    // why the expected addresses start with that host.
    engine::Settings::Set("catalogue.host", "cloud");
    APIGameItem item;
    item.name = "Moonmoth Glide";
    struct Thumb {
        std::string thumb, url;
    };
    // A path is joined to the host by one slash, whether or not it begins with one, while a full
    // address keeps its own host. Spaces become %20 in both.
    for (const Thumb& t :
         {Thumb{"/api/v1.0/games/icons/a b.svg", "http://127.0.0.1:1234/api/v1.0/games/icons/a%20b.svg"},
          Thumb{"icons/a.svg", "http://127.0.0.1:1234/icons/a.svg"},
          Thumb{"http://127.0.0.1:1234/x y.png", "http://127.0.0.1:1234/x%20y.png"},
          Thumb{"https://cdn.example/i.png", "https://cdn.example/i.png"}}) {
        item.gameThumb = t.thumb;
        EXPECT_EQ(item.GetIconUrl(), t.url) << t.thumb;
    }
    struct Store {
        std::string platform;
        bool matches;
    };
    // The platform's name has to match in spelling, case and spacing: "GooglePlay" counts, "Google
    // Play" does not. A platform that does not match gives an empty link and no error.
    for (const Store& s : {Store{"GooglePlay", true}, Store{"Google Play", false}, Store{"googleplay", false},
                           Store{"AppStore", false}, Store{"tvOS AppStore", false}}) {
        item.platforms =
            nlohmann::json::array({{{"platform", s.platform}, {"link", "https://s.example/x"}}}).dump();
        GameData data;
        data.platforms = item.ParsePlatforms();
        EXPECT_EQ(data.CurrentPlatformLink(), s.matches ? "https://s.example/x" : "") << s.platform;
    }
    item.platforms = "not a list";
    // Text that is not JSON gives an empty list, and no exception reaches the caller.
    EXPECT_TRUE(item.ParsePlatforms().empty());
    // The settings are shared by the whole test program, so the two hosts set above are removed
    // for the tests that follow.
    engine::Settings::Clear();
}

} // namespace
