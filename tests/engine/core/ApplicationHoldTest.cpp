/*
 * Checks that holding the application freezes the game's clocks, updates and routines while
 * events, main-thread tasks, the holder's frame and drawing go on. A probe component counts what
 * the game gets to do, and a module writes its callbacks into a shared trace. The test takes a
 * snapshot of both clocks and counters, runs held frames, compares, then releases and expects
 * exactly one ordinary frame of progress.
 */
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/tasks/MainThread.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by all callbacks of the module, so it keeps their order across kinds. It is global and
// must be cleared before the part to be examined.
std::vector<std::string> g_trace;

/// Stands for a full-screen activity's module: records its held frames and what it is given.
class HolderModule : public EngineModule {
public:
    const char* moduleName() const override { return "holder"; }
    void PollEvents() override { g_trace.push_back("events"); }
    // Must not show up in a held frame; its absence from the expected trace proves that this step
    // is skipped.
    void AfterUpdate() override { g_trace.push_back("tweens"); }
    void HeldFrame(float delta) override {
        g_trace.push_back("held");
        deltas.push_back(delta);
    }
    void Render() override { g_trace.push_back("render"); }
    void EndOfFrame() override { g_trace.push_back("endOfFrame"); }
    // One entry for each held frame, so its size also counts them.
    std::vector<float> deltas;
};

// Kept apart from the component so that the counters alone can be copied as a snapshot and
// compared later.
struct Counts {
    int updates = 0, fixed = 0, late = 0, scaledTicks = 0, realTicks = 0;
};

// Counts each kind of update, and starts two endless routines that differ only in the clock they
// wait on, so a hold can be seen to stop both.
class GameProbe : public Component, public Counts {
public:
    void Start() override {
        StartRoutine(Scaled());
        StartRoutine(Real());
    }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }

private:
    Routine Scaled() {
        while (true) {
            co_await WaitForSeconds{0.05f};
            ++scaledTicks;
        }
    }
    Routine Real() {
        while (true) {
            co_await WaitForSecondsRealtime{0.05f};
            ++realTicks;
        }
    }
};

class ApplicationHoldTest : public testing_support::EngineTest {
protected:
    // The module is added before the engine starts, and cleared only after the engine has gone
    // down.
    void SetUp() override {
        Application::AddModule(std::make_unique<HolderModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    HolderModule& Holder() { return *Application::GetModule<HolderModule>(); }
};

} // namespace

TEST_F(ApplicationHoldTest, AHeldFrameRunsOnlyEventsTasksTheHoldersFrameAndDrawing) {
    auto* probe = GameObject::Create("Game")->AddComponent<GameProbe>();
    Application::RunFrames(10);
    // A scale other than 1 shows whether the hold leaves the game's own setting alone.
    Time::SetTimeScale(0.5f);
    Application::RunFrame();
    const double time = Time::time(), unscaled = Time::unscaledTime(), real = Time::realtimeSinceStartup();
    const auto frames = Time::frameCount();
    // Copies only the Counts part of the probe, so the values stay put while the probe goes on
    // counting.
    const Counts before = *probe;

    Application::Hold();
    EXPECT_TRUE(Application::isHeld());
    // Drops the entries of the ordinary frames, so the trace begins with the first held one.
    g_trace.clear();
    bool taskRan = false;
    MainThread::Post([&] { taskRan = true; });
    const auto loopFrames = Application::loopFrameCount();
    Application::RunFrames(30);
    EXPECT_TRUE(taskRan) << "main-thread tasks still run: an ad's events reach the game";
    EXPECT_EQ(Application::loopFrameCount(), loopFrames + 30);
    // The first four entries are one whole held frame, in order.
    EXPECT_EQ((std::vector<std::string>(g_trace.begin(), g_trace.begin() + 4)),
              (std::vector<std::string>{"events", "held", "render", "endOfFrame"}));
    ASSERT_EQ(Holder().deltas.size(), 30u);
    EXPECT_FLOAT_EQ(Holder().deltas.front(), 1.0f / 60.0f)
        << "the holder's frame runs on real (here fixed) time";

    // Compared exactly, without a tolerance, because a held clock must not move at all.
    EXPECT_EQ(Time::time(), time);
    EXPECT_EQ(Time::unscaledTime(), unscaled);
    EXPECT_EQ(Time::realtimeSinceStartup(), real);
    EXPECT_EQ(Time::frameCount(), frames);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(probe->updates, before.updates);
    EXPECT_EQ(probe->fixed, before.fixed);
    EXPECT_EQ(probe->late, before.late);
    EXPECT_EQ(probe->scaledTicks, before.scaledTicks);
    EXPECT_EQ(probe->realTicks, before.realTicks) << "real-time waits of the game wait too";

    // Holds are counted; the game goes on from where it stood, with an ordinary delta.
    Application::Hold();
    // Two holds are now open and this ends one, so the next frame is still held and the frame
    // count stays where it was.
    Application::Release();
    Application::RunFrame();
    EXPECT_EQ(Time::frameCount(), frames);
    Application::Release();
    EXPECT_FALSE(Application::isHeld());
    Application::RunFrame();
    EXPECT_EQ(Time::frameCount(), frames + 1);
    // The 31 held frames must not be made up for in one large step: the delta is a normal 1/60 s,
    // and game time moves on by half of that at scale 0.5.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_NEAR(Time::time() - time, 0.5 / 60.0, 1e-9);
    EXPECT_EQ(probe->updates, before.updates + 1);
    EXPECT_EQ(Time::timeScale(), 0.5f);
}
