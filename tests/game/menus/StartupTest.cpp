/*
 * Runs the start-up scene frame by frame and checks what the player sees on the way to the menus:
 * the status line, the sign-in and the loading bar. The start-up manager writes texts to the
 * status line and asks the current cloud login manager how far the sign-in is; its completion
 * speeds the bar up, and the full bar loads the menus. ScriptedCloud takes the login manager's
 * place where a test needs a connection. LoadStartup must run before init, bar or status is used,
 * since it fetches them from the fresh scene.
 */
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/app/AppController.h"
#include "game/app/GameInitManager.h"
#include "game/app/LoadingSlider.h"
#include "game/character/CharacterState.h"
#include "game/cloud/ICloudLoginManager.h"
#include "game/cloud/OfflineCloudLoginManager.h"
#include "game/menus/FrontendUIController.h"
#include "game/run/UIController.h"
#include "tests/game/menus/MenuSceneTest.h"

#include <vector>

using namespace engine;
using Player::ProgressManager;
using Zorv::InnerCore::GameInitManager;
using ZorvGames::PlayerSystem::Firebase::ICloudLoginManager;
using ZorvGames::PlayerSystem::Firebase::LoginStatus;
using ZorvGames::PlayerSystem::Firebase::OfflineCloudLoginManager;

namespace {

/// A cloud login manager whose connection is up and whose sign-in moves on when the test says.
class ScriptedCloud final : public ICloudLoginManager {
public:
    // Written by a test to move the sign-in on; the start-up reads it through loginStatus().
    LoginStatus status = LoginStatus::None;
    bool socialReady = true;
    // Counts the readiness checks, so that a test can tell how often the start-up asks.
    int socialChecks = 0;
    std::vector<std::string> signIns;

    LoginStatus loginStatus() const override { return status; }
    void SetLoginStatus(LoginStatus s) override { status = s; }
    void Init() override {}
    bool IsSocialProviderReady() override {
        ++socialChecks;
        return socialReady;
    }
    std::string GetSocialUserId() override { return "player-7"; }
    void SignIn(const std::string& id) override { signIns.push_back(id); }
    bool IsInternetConnected() override { return true; }
    void OnNewUserCreated(const std::string&) override {}
    void OnUserSingIn(bool, const std::string&) override {}
    void OnPlayerData(bool, const std::string&) override {}
    void OnLastTimeChanged(std::int64_t) override {}
    void OnDataChanged(const ZorvGames::InnerPlayer::PlayerData&) override {}
    void OnDataPartChanged(const Player::DataPart&) override {}
};

class StartupTest : public MenuSceneTest {
protected:
    void TearDown() override {
        // The lookup returns the address of a ScriptedCloud local to the test body, which is gone
        // by now, so it is removed before the base class takes the scene down.
        ICloudLoginManager::SetLookup(nullptr);
        MenuSceneTest::TearDown();
    }
    void LoadStartup() {
        ASSERT_TRUE(SceneManager::LoadSceneNow("Startup"));
        init = GameObject::FindObjectOfType<GameInitManager>();
        bar = LoadingSlider::Instance();
        ASSERT_NE(init, nullptr);
        ASSERT_NE(bar, nullptr);
        status = init->textLoading.get();
        ASSERT_NE(status, nullptr);
        completions = 0;
        // The event belongs to the class, not to the loaded object, so a test that loads the scene
        // twice clears it between the rounds to keep an old listener from counting again.
        GameInitManager::onCompleteAuthorization.Add([this] { ++completions; });
    }
    GameInitManager* init = nullptr;
    LoadingSlider* bar = nullptr;
    Text* status = nullptr;
    int completions = 0;
};

TEST_F(StartupTest, QueuedTextsEachStayFourTenthsOfASecondAndARepeatedTextChangesNothing) {
    LoadStartup();
    Application::RunFrame();
    EXPECT_EQ(status->text(), "Loading...");
    // Three texts within 0.1 s: the first at once, the others after it, 0.4 s each.
    init->SetText("One", true);
    Application::RunFrames(2);
    init->SetText("Two", true);
    Application::RunFrames(2);
    init->SetText("Three", true);
    EXPECT_EQ(status->text(), "One");
    EXPECT_EQ(init->queuedCount(), 2);
    // The text shown now, offered again (queued or not), is not set again and restarts nothing.
    init->SetText("One", true);
    init->SetText("One", false);
    // An empty text is ignored as well: the queue stays at 2.
    init->SetText("", true);
    EXPECT_EQ(init->queuedCount(), 2);
    std::vector<std::pair<std::string, int>> shown; // text, frame it appeared
    const std::int64_t start = Time::frameCount();
    std::string last = status->text();
    shown.emplace_back(last, 0);
    // Two seconds of frames are more than the three texts need: 3 x 24 = 72 frames, 4 of them
    // already gone.
    for (int i = 0; i < 120; ++i) {
        Application::RunFrame();
        if (status->text() != last) {
            last = status->text();
            shown.emplace_back(last, static_cast<int>(Time::frameCount() - start));
        }
    }
    // The list starts with the text on show at the outset, so three entries mean exactly two
    // changes; a second showing of "One" would make a fourth.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].first, "Two");
    EXPECT_EQ(shown[2].first, "Three");
    // 0.4 s is 24 frames of 1/60 s; "One" was shown 4 frames before the count began.
    EXPECT_NEAR(shown[1].second, 24 - 4, 1);
    EXPECT_NEAR(shown[2].second - shown[1].second, 24, 1);
    EXPECT_FALSE(init->textRoutineRunning());
    EXPECT_EQ(init->queuedCount(), 0);
    // Without the queue the line changes at once.
    init->SetText("Now", false);
    EXPECT_EQ(status->text(), "Now");
}

TEST_F(StartupTest, WithoutConnectionTheStartUpGreetsByTheLocalNameWaitsASecondAndCompletes) {
    struct Case {
        const char* name;
        const char* shownAfterSignIn;
    };
    // An empty name gives no greeting, so the line keeps its first text; the second pass builds
    // the greeting from the local name.
    for (const Case c : {Case{"", "Loading..."}, Case{"Mia", "Welcome, Mia!"}}) {
        SCOPED_TRACE(std::string("name '") + c.name + "'");
        // Both passes use the same player record; the reset makes the name the one thing that
        // differs between them.
        ProgressManager::Reset();
        ProgressManager::playerData().UserName = c.name;
        LoadStartup();
        Application::RunFrame();
        EXPECT_EQ(status->text(), c.shownAfterSignIn);
        EXPECT_EQ(ICloudLoginManager::Current().loginStatus(), LoginStatus::Loading);
        // The 1 s wait comes whether or not there is a greeting.
        Seconds(0.9f);
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(bar->_loadMultiplier, 1);
        // The two waits bracket the one second: nothing has happened at 0.9 s, and the start-up is
        // complete by 1.1 s.
        Seconds(0.2f);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(init->sequenceFinished());
        EXPECT_EQ(bar->_loadMultiplier, 4) << "the bar speeds up once the start-up is complete";
        GameInitManager::onCompleteAuthorization.Clear();
    }
}

TEST_F(StartupTest, TheStatusLineFollowsTheSignInUntilItIsComplete) {
    ScriptedCloud cloud;
    cloud.socialReady = false;
    // Set before the scene loads, so that the start-up meets this cloud from its first frame.
    ICloudLoginManager::SetLookup([&cloud] { return &cloud; });
    LoadStartup();
    Application::RunFrame();
    EXPECT_EQ(status->text(), "Loading...");
    // The game service is asked every 0.2 s until it is ready; only then the sign-in starts.
    Seconds(1.0f);
    // One check every 0.2 s makes 5 in a second; the upper bound of 7 leaves room for a check at
    // the very start and for the rounding to whole frames.
    EXPECT_GE(cloud.socialChecks, 5);
    EXPECT_LE(cloud.socialChecks, 7);
    EXPECT_TRUE(cloud.signIns.empty());
    cloud.socialReady = true;
    // Longer than the 0.2 s between two checks, so the next check falls inside it, and exactly one
    // sign-in must follow.
    Seconds(0.3f);
    ASSERT_EQ(cloud.signIns.size(), 1u);
    EXPECT_EQ(cloud.signIns[0], "player-7");
    // Each status shows at once while the connection is up.
    cloud.status = LoginStatus::LinkingGuest;
    Application::RunFrames(2);
    EXPECT_EQ(status->text(), "Sign In as a Guest...");
    cloud.status = LoginStatus::LoadingSaveData;
    Application::RunFrames(2);
    EXPECT_EQ(status->text(), "Loading Save Data...");
    // Three times the final one-second wait, which shows that the wait begins with Complete and
    // not with the sign-in.
    Seconds(3.0f);
    EXPECT_EQ(completions, 0) << "a sign-in that is not complete keeps the start-up waiting";
    cloud.status = LoginStatus::Complete;
    // Covers the one-second wait after Complete with some frames to spare.
    Seconds(1.2f);
    EXPECT_EQ(completions, 1);
}

TEST_F(StartupTest, EveryLoginStatusHasItsText) {
    ScriptedCloud cloud;
    ICloudLoginManager::SetLookup([&cloud] { return &cloud; });
    LoadStartup();
    // CheckLoginStatus is called directly, without frames, so the mapping is tested alone. The
    // linking states share their text with the matching sign-in, while None and Complete give an
    // empty text, which SetText does not queue.
    const std::pair<LoginStatus, const char*> table[] = {
        {LoginStatus::None, ""},
        {LoginStatus::Loading, "Loading..."},
        {LoginStatus::NeedToSignIn, "Sign In:"},
        {LoginStatus::SignInAsGuest, "Sign In as a Guest..."},
        {LoginStatus::SignInByServices, "Sign In via Facebook..."},
        {LoginStatus::LinkingGuest, "Sign In as a Guest..."},
        {LoginStatus::LinkingServices, "Sign In via Facebook..."},
        {LoginStatus::LoadingSaveData, "Loading Save Data..."},
        {LoginStatus::Complete, ""},
    };
    for (const auto& [s, text] : table) {
        cloud.status = s;
        EXPECT_EQ(init->CheckLoginStatus(), text) << static_cast<int>(s);
    }
}

/// Frames in which the bar grew, from the first growth until it is full.
int FramesToFill(RectTransform& mask) {
    int frames = 0;
    float width = mask.sizeDelta().x;
    // The limit of 5000 frames ends the loop if the bar stops short, and the caller's exact count
    // then fails. A bar that is already full gives 0.
    for (int i = 0; i < 5000 && width < static_cast<float>(LoadingSlider::MaxMaskValue); ++i) {
        Application::RunFrame();
        // A frame in which the width stands still is not counted, so the rest of the delay does
        // not enter the result.
        if (mask.sizeDelta().x > width)
            ++frames;
        width = mask.sizeDelta().x;
    }
    return frames;
}

TEST_F(StartupTest, TheBarGrowsAfterItsDelayOnEveryFrameFourTimesFasterOnceSignedIn) {
    // Both passes load the scene afresh, so the second does not inherit the width or the speed of
    // the first.
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "signed in" : "not signed in");
        LoadStartup();
        RectTransform* mask = bar->MaskSlider.get();
        ASSERT_NE(mask, nullptr);
        GameInitManager::onCompleteAuthorization.Clear(); // the bar's speed is set by hand here
        // Width and time start from zero, so that the delay and the frame count below are measured
        // from a known point; the height stays as the scene made it.
        mask->SetSizeDelta({0.0f, mask->sizeDelta().y});
        bar->time = 0.0f;
        const float height = mask->sizeDelta().y;
        if (fast)
            bar->FastLoad();
        // Nothing grows before the delay.
        const int delayFrames = static_cast<int>(bar->_step * 60.0f);
        // Stops one frame short of the delay, because the frame that reaches it may already grow
        // the bar.
        Application::RunFrames(delayFrames - 1);
        EXPECT_EQ(mask->sizeDelta().x, 0.0f);
        int loaded = 0;
        bar->SliderLoaded.Add([&loaded] { ++loaded; });
        // 948 is 4 x 237: the faster pass needs exactly a quarter of the frames for the same
        // width.
        EXPECT_EQ(FramesToFill(*mask), fast ? 237 : 948);
        EXPECT_EQ(mask->sizeDelta().y, height) << "only the width grows";
        Application::RunFrame();
        EXPECT_EQ(loaded, 1);
        Application::RunFrame();
        EXPECT_EQ(loaded, 1) << "the listeners were cleared once the bar was full";
    }
}

TEST_F(StartupTest, ABarAlreadyFullRaisesSliderLoadedOnItsFirstFrame) {
    // The second width lies far beyond the first, so a bar wider than full must behave like one
    // that is just full.
    for (const float width : {18941.0f, 25000.0f}) {
        SCOPED_TRACE(width);
        // A scene of its own, so that the menus are not loaded when the bar is full.
        SceneManager::RegisterScene("BarOnly", [width](Scene&) {
            RectTransform* mask = RectTransform::Create("Mask");
            mask->SetSizeDelta({width, 10.0f});
            auto* b = GameObject::Create("Bar")->AddComponent<LoadingSlider>();
            b->MaskSlider = mask;
        });
        ASSERT_TRUE(SceneManager::LoadSceneNow("BarOnly"));
        LoadingSlider* b = LoadingSlider::Instance();
        ASSERT_NE(b, nullptr);
        int loaded = 0;
        // Added before the first frame, since the event is raised in that frame and its listeners
        // are then cleared.
        b->SliderLoaded.Add([&loaded] { ++loaded; });
        Application::RunFrame();
        EXPECT_EQ(loaded, 1);
        EXPECT_FALSE(b->SliderLoaded.HasSubscribers());
    }
}

TEST_F(StartupTest, ScenesGoStartupFrontendMainSceneFrontendWithOneApplicationObjectThroughout) {
    LoadStartup();
    Application::RunFrame();
    AppController* app = AppController::GetInstance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(GameObject::FindWithTag("AppController"), &app->gameObject());
    EXPECT_TRUE(app->AdsManager) << "the application object holds the ads manager";
    EXPECT_EQ(Application::targetFrameRate(), 60);
    // The reference is kept beside the pointer so that the checks after a scene change show that
    // this very object lived on, not just that some instance exists.
    const Ref<AppController> kept = app;

    // The bar fills by itself (fast once the offline start-up is complete) and loads the menus.
    ASSERT_TRUE(RunUntil([] { return SceneName() == "Frontend"; }, 2000));
    EXPECT_TRUE(kept);
    EXPECT_EQ(AppController::GetInstance(), app);
    auto* menu = GameObject::FindObjectOfType<FrontendUIController>();
    ASSERT_NE(menu, nullptr);

    ButtonNamed("RunButton")->Submit();
    Application::RunFrame();
    EXPECT_EQ(SceneName(), "MainScene");
    EXPECT_TRUE(kept);
    EXPECT_NE(CharacterState::Instance(), nullptr);
    Application::RunFrames(30);

    // Leaving the run goes back to the menus, which run at normal speed whatever the run left.
    Time::SetTimeScale(1.6f);
    // LoadScene takes effect with the next frame, unlike the LoadSceneNow used in LoadStartup, so
    // a frame has to run before the checks.
    SceneManager::LoadScene("Frontend");
    Application::RunFrame();
    EXPECT_EQ(SceneName(), "Frontend");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(kept);
    EXPECT_EQ(AppController::GetInstance(), app);
    // Coming back to the menus must not add a second application object.
    EXPECT_EQ(GameObject::FindObjectsOfType<AppController>().size(), 1u);
    EXPECT_EQ(Log::errorCount(), 0u);
}

} // namespace
