/*
 * Drives whole frames through Application and checks what they leave behind: the order of the
 * steps, the number of fixed steps at different time scales, the end of a frame after a quit
 * request, and the written report. A module, a component, a routine and a scene builder append
 * labels to one global list, so a frame can be read as a sequence of strings. That list outlives a
 * single test, so the fixture empties it and tests clear it again where counting should begin.
 * Frame-delta clamping and command-line parsing are tested without the fixture.
 */
#include "engine/core/Application.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Report.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/tasks/MainThread.h"
#include "tests/support/EngineTest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by the module, the component, the routine and the scene builder, so their relative order
// shows up in one place.
std::vector<std::string> g_order;

class OrderModule : public EngineModule {
public:
    const char* moduleName() const override { return "order"; }
    void PollEvents() override { g_order.push_back("events"); }
    // One label per fixed step, which is why tests count "physics" to learn how many steps ran.
    void FixedStep() override { g_order.push_back("physics"); }
    void AfterUpdate() override { g_order.push_back("tweens"); }
    void Animate() override { g_order.push_back("animate"); }
    void Render() override { g_order.push_back("render"); }
    void EndOfFrame() override { g_order.push_back("endOfFrameModules"); }
};

class OrderComponent : public Component {
public:
    void Start() override { g_order.push_back("Start"); }
    void FixedUpdate() override { g_order.push_back("FixedUpdate"); }
    void Update() override {
        g_order.push_back("Update");
        // Posted from Update but run later in the same frame: the label appears after "tweens" and
        // before "LateUpdate", which pins the point where the posted tasks are run.
        MainThread::Post([] { g_order.push_back("task"); });
    }
    void LateUpdate() override { g_order.push_back("LateUpdate"); }
    void OnDestroy() override { g_order.push_back("destroyed"); }
};

// Adds nothing until its first wait is over, then leaves one label after Update and one after
// rendering in the same frame.
Routine Trace() {
    co_await NextFrame{};
    g_order.push_back("routine");
    co_await WaitForEndOfFrame{};
    g_order.push_back("endOfFrameRoutine");
}

class ApplicationTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The module is added before the base set-up and removed after the base tear-down, so it
        // is present for the whole life of what the base fixture builds.
        Application::AddModule(std::make_unique<OrderModule>());
        EngineTest::SetUp();
        // Drops whatever the module recorded during the base set-up.
        g_order.clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
};

} // namespace

TEST_F(ApplicationTest, FrameRunsItsStepsInTheDocumentedOrder) {
    // 0.02 s frames make exactly one fixed step each.
    Time::SetTimeScale(1.0f);
    auto* c = GameObject::Create("o")->AddComponent<OrderComponent>();
    SceneManager::RegisterScene("Next", [](Scene&) { g_order.push_back("sceneBuilt"); });
    Application::RunFrame(); // frame 1 (1/60 s: no fixed step yet)
    c->StartRoutine(Trace());
    g_order.clear();
    // Two frames make 0.0333 s, enough for one step of 0.02 s with 0.0133 s left over. The third
    // frame brings the total to 0.05 s, which again allows just one more step.
    Application::RunFrame(); // frame 2: 2/60 s >= one fixed step
    // Both this and the scene load are only requests here. The object still gets its full next
    // frame, and "destroyed" and "sceneBuilt" come after the end-of-frame modules, in that order.
    Object::Destroy(&c->gameObject());
    SceneManager::LoadScene("Next");
    g_order.push_back("|");
    Application::RunFrame();
    // "Start" is absent because it ran in frame 1, before the list was cleared. The second half
    // has no routine labels because Trace finished in the first.
    const std::vector<std::string> expected = {"events",
                                               "FixedUpdate",
                                               "physics",
                                               "Update",
                                               "routine",
                                               "tweens",
                                               "task",
                                               "LateUpdate",
                                               "animate",
                                               "render",
                                               "endOfFrameRoutine",
                                               "endOfFrameModules",
                                               "|",
                                               "events",
                                               "FixedUpdate",
                                               "physics",
                                               "Update",
                                               "tweens",
                                               "task",
                                               "LateUpdate",
                                               "animate",
                                               "render",
                                               "endOfFrameModules",
                                               "destroyed",
                                               "sceneBuilt"};
    EXPECT_EQ(g_order, expected);
}

TEST_F(ApplicationTest, FixedStepsFollowScaledTimeAndStopAtZero) {
    GameObject::Create("o")->AddComponent<OrderComponent>();
    auto steps = [] { return std::count(g_order.begin(), g_order.end(), std::string("physics")); };
    Application::RunFrames(60); // one second
    // One second at 0.02 s per step gives 50 steps; the tolerance of 1 allows for a remainder not
    // yet used up.
    EXPECT_NEAR(static_cast<double>(steps()), 50.0, 1.0);
    g_order.clear();
    Time::SetTimeScale(0.0f);
    Application::RunFrames(30);
    EXPECT_EQ(steps(), 0);
    // A zero scale stops game time only; the unscaled delta keeps running.
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
    Time::SetTimeScale(0.5f);
    Application::RunFrames(60);
    // 60 frames at half speed are 0.5 s of game time, and 0.5 / 0.02 = 25.
    EXPECT_NEAR(static_cast<double>(steps()), 25.0, 1.0);
}

class QuittingComponent : public Component {
public:
    int fixedUpdates = 0;
    void FixedUpdate() override {
        // Compares for equality, so the quit is requested once, in the third step.
        if (++fixedUpdates == 3)
            Application::Quit(0);
    }
};

TEST_F(ApplicationTest, AHugeTimeScaleRunsABoundedNumberOfStepsPerFrame) {
    GameObject::Create("o")->AddComponent<OrderComponent>();
    auto steps = [] { return std::count(g_order.begin(), g_order.end(), std::string("physics")); };
    // What a difficulty step of 1e308 once asked for: one frame ran steps without end.
    for (float scale : {static_cast<float>(1e308), 3e9f, 1e6f, std::numeric_limits<float>::infinity()}) {
        Time::SetTimeScale(scale);
        // A scale above the limit is lowered to the limit instead of being refused, and infinity
        // is treated the same way.
        EXPECT_EQ(Time::timeScale(), Time::maximumTimeScale()) << scale;
        g_order.clear();
        Application::RunFrame();
        EXPECT_GT(steps(), 0);
        EXPECT_LE(steps(), Time::maximumFixedStepsPerFrame()) << scale;
    }
    // The time dropped is not owed to the next frame: at normal speed the steps come back to
    // about one per 0.02 s at once.
    Time::SetTimeScale(1.0f);
    g_order.clear();
    Application::RunFrames(60);
    // A backlog carried over from the fast frames would push this count well above 51.
    EXPECT_NEAR(static_cast<double>(steps()), 50.0, 1.0);
    Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    // NaN becomes zero, so it stops game time rather than spreading into later sums.
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(ApplicationTest, AQuitRequestEndsTheFixedStepsOfTheFrame) {
    auto* quitter = GameObject::Create("q")->AddComponent<QuittingComponent>();
    // At this scale one frame has room for at least three steps. A count of exactly 3 after a
    // single frame shows that no step follows the quit request.
    Time::SetTimeScale(Time::maximumTimeScale());
    Application::RunFrame();
    EXPECT_EQ(quitter->fixedUpdates, 3);
    EXPECT_TRUE(Application::isQuitting());
}

TEST(Time, FrameDeltaIsClampedToAThirdOfASecond) {
    // Time is global state, so it is reset before the test and again after it to keep the negative
    // scale away from other tests.
    Time::Reset();
    Time::BeginFrame(5.0f, 5.0);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3.0f);
    Time::SetTimeScale(-1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::Reset();
}

TEST(CommandLine, ParsesTheEngineOptions) {
    auto r =
        CommandLine::Parse({"--headless", "--frames", "120", "--fixed-dt", "0.02", "--seed", "7", "--scene",
                            "Empty", "--data-dir", "/tmp/x", "--report", "r.json", "--log-level", "error"});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->headless);
    EXPECT_EQ(r->frames, 120);
    EXPECT_DOUBLE_EQ(r->fixedDt, 0.02);
    EXPECT_EQ(r->seed, 7u);
    EXPECT_EQ(r->scene, "Empty");
    EXPECT_EQ(r->logLevel, LogLevel::Error);
}

TEST(CommandLine, BadOptionsAreErrorsNamingThem) {
    // Each case pairs the arguments with text the error must contain: missing values, a negative
    // or non-numeric count, a zero step, an unknown level and an unknown option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frames"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--seed", "x"}, "--seed"},
        {{"--fixed-dt", "0"}, "--fixed-dt"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--wat"}, "'--wat'"},
        {{"--scene"}, "--scene"},
    };
    for (const auto& [args, named] : cases) {
        auto r = CommandLine::Parse(args);
        EXPECT_FALSE(r.ok()) << args[0];
        EXPECT_NE(r.error().find(named), std::string::npos) << r.error();
    }
}

TEST(CommandLine, ExtraOptionsTakePartInParsingAndUsage) {
    std::string seen;
    ExtraOption shot;
    shot.name = "--screenshot";
    shot.valueName = "PATH";
    shot.help = "save a picture at exit";
    // The handler writes to a local by reference while the option sits in a global list, so the
    // option has to be cleared before this test returns.
    shot.apply = [&](std::string_view v) {
        seen = std::string(v);
        return std::string(v.empty() ? "needs a path" : "");
    };
    CommandLine::AddOption(shot);
    EXPECT_TRUE(CommandLine::Parse({"--screenshot", "a.png"}).ok());
    EXPECT_EQ(seen, "a.png");
    // Usage joins the name and the value name with a space.
    EXPECT_NE(CommandLine::Usage().find("--screenshot PATH"), std::string::npos);
    CommandLine::ClearExtraOptions();
    // Once cleared, the same arguments fail as an unknown option.
    EXPECT_FALSE(CommandLine::Parse({"--screenshot", "a.png"}).ok());
}

TEST_F(ApplicationTest, ReportHoldsEngineAndGameFields) {
    Log::Warning("first warning");
    Report::Set("distance", 42);
    Application::RunFrames(3);
    // Engine fields and fields added with Set end up side by side at the top level of the report.
    const Json r = Report::Build();
    EXPECT_EQ(r["frames"], 3);
    EXPECT_EQ(r["scene"], "TestScene");
    EXPECT_EQ(r["warnings"], 1);
    EXPECT_EQ(r["firstWarnings"][0], "first warning");
    EXPECT_EQ(r["distance"], 42);
    // Removes "distance" so that it does not turn up in a later report.
    Report::Clear();
}

TEST_F(ApplicationTest, ReportWithInvalidUtf8InALoggedTextIsWritten) {
    // A difficulty table starting with the bytes FF FE, quoted in an error line.
    Log::Error("data/difficulty.json: not valid JSON near '\xFF\xFE{'");
    const std::filesystem::path file = _dataDir / "report.json";
    ASSERT_TRUE(Application::WriteReport(file.string()));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading the file back proves that it is valid JSON even though the bytes FF and FE can't
    // occur in UTF-8.
    Result<Json> parsed = ParseJson(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    // Only the readable part is compared; how the invalid bytes are represented is left open.
    EXPECT_NE(parsed.value()["firstErrors"][0].get<std::string>().find("data/difficulty.json"),
              std::string::npos);
}

TEST_F(ApplicationTest, ReportThatCannotBeWrittenFails) {
    // On Linux this device can be opened but refuses data, so the failure shows up only when
    // writing or flushing. The next path fails earlier, because its folders don't exist.
    EXPECT_FALSE(Application::WriteReport("/dev/full"));
    EXPECT_FALSE(Application::WriteReport((_dataDir / "no" / "such" / "folder" / "r.json").string()));
}
