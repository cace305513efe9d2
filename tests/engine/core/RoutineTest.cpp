/*
 * Checks where in a frame a routine resumes after each kind of wait, and what ends it early.
 * Routines are started on a Host component and run at once up to their first wait; after that,
 * frames move them on. Order is read from a global trace written by a component, a module and the
 * routines themselves, while waits over time are checked with counters. A routine is tied to its
 * host, so stopping, deactivating or destroying the host ends it.
 */
#include "engine/core/Routine.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Labels carry the frame number, so a routine that resumes a frame late is noticed.
std::vector<std::string> g_trace;

/// Notes where in the frame it is, so that resume points can be checked against it.
class Marker : public Component {
public:
    void Update() override { g_trace.push_back("Update" + std::to_string(Time::frameCount())); }
};

class FrameMarks : public EngineModule {
public:
    const char* moduleName() const override { return "marks"; }
    void Render() override { g_trace.push_back("Render" + std::to_string(Time::frameCount())); }
};

class Host : public Component {};

Routine AfterNextFrame() {
    g_trace.push_back("begin" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    g_trace.push_back("resumed" + std::to_string(Time::frameCount()));
}

Routine AfterEndOfFrame() {
    co_await WaitForEndOfFrame{};
    g_trace.push_back("endOfFrame" + std::to_string(Time::frameCount()));
}

// Never ends by itself. The counter is held by reference, so it must outlive the last resume.
Routine Count(int& counter, float seconds, bool realtime) {
    while (true) {
        if (realtime)
            co_await WaitForSecondsRealtime{seconds};
        else
            co_await WaitForSeconds{seconds};
        ++counter;
    }
}

Routine Child(std::vector<int>& log) {
    log.push_back(1);
    co_await NextFrame{};
    log.push_back(2);
}

Routine Parent(std::vector<int>& log) {
    log.push_back(0);
    // The parent stays suspended until the child has finished, then goes on in the same frame,
    // without waiting for another.
    co_await Child(log);
    log.push_back(3);
}

class RoutineTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        Application::AddModule(std::make_unique<FrameMarks>());
        EngineTest::SetUp();
        g_trace.clear();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    Host* host = nullptr;
};

} // namespace

TEST_F(RoutineTest, NextFrameResumesAfterTheNextFramesUpdate) {
    GameObject::Create("m")->AddComponent<Marker>();
    Application::RunFrame(); // frame 1: Marker starts and updates
    g_trace.clear();
    host->StartRoutine(AfterNextFrame()); // between frames 1 and 2
    Application::RunFrame();
    Application::RunFrame();
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"begin1", "Update2", "resumed2", "Render2", "Update3", "Render3"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRendering) {
    Application::RunFrame();
    g_trace.clear();
    host->StartRoutine(AfterEndOfFrame());
    Application::RunFrame();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Render2", "endOfFrame2"}));
}

TEST_F(RoutineTest, GameTimeWaitsStopAtTimeScaleZeroAndRealTimeWaitsDoNot) {
    int game = 0, real = 0;
    host->StartRoutine(Count(game, 0.5f, false));
    host->StartRoutine(Count(real, 0.5f, true));
    // 65 frames are 1.083 s, so waits of 0.5 s end twice. The extra frames leave room for waits
    // that end a frame late.
    Application::RunFrames(65); // a little over one second at 60 frames per second
    EXPECT_EQ(game, 2);
    EXPECT_EQ(real, 2);
    Time::SetTimeScale(0.0f);
    Application::RunFrames(130);
    EXPECT_EQ(game, 2);
    // 195 frames in total are 3.25 s of real time, which holds six waits; game time has stood
    // still since the change of scale.
    EXPECT_EQ(real, 6);
    Time::SetTimeScale(2.0f);
    Application::RunFrames(65); // about one real second is two game seconds
    // At double speed these frames add 2.167 s of game time to the earlier 1.083 s, giving 3.25 s
    // and six waits. Real time reaches 4.33 s and eight waits.
    EXPECT_EQ(game, 6);
    EXPECT_EQ(real, 8);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToTheEndFirst) {
    std::vector<int> log;
    host->StartRoutine(Parent(log));
    // Both bodies have already run up to the child's wait, before any frame.
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
    Application::RunFrame();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(RoutineScheduler::activeCount(), 0u);
}

TEST_F(RoutineTest, RoutinesStopOnStopDeactivationAndDestruction) {
    int a = 0, b = 0, c = 0;
    const RoutineHandle ha = host->StartRoutine(Count(a, 0.1f, false));
    Host* other = GameObject::Create("other")->AddComponent<Host>();
    other->StartRoutine(Count(b, 0.1f, false));
    Host* third = GameObject::Create("third")->AddComponent<Host>();
    third->StartRoutine(Count(c, 0.1f, false));
    Application::RunFrames(10);
    ASSERT_GT(a, 0);
    host->StopRoutine(ha);
    other->gameObject().SetActive(false);
    // Takes effect only at the end of the next frame, so the third counter may still rise and is
    // not compared.
    Object::Destroy(&third->gameObject());
    const int a0 = a, b0 = b;
    Application::RunFrames(30);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
    // Stopped routines are removed from the scheduler, not merely left waiting.
    EXPECT_EQ(RoutineScheduler::activeCount(), 0u);
    // A reactivated object does not resume its old routines.
    other->gameObject().SetActive(true);
    Application::RunFrames(30);
    EXPECT_EQ(b, b0);
}

namespace {
Routine StopsItself(Host& self, int& after) {
    co_await NextFrame{};
    // Called from inside a routine it stops, so the body must stay alive until it reaches its next
    // wait.
    self.StopAllRoutines();
    after = 1; // runs up to the next wait
    co_await NextFrame{};
    after = 2;
}

Routine Until(bool& flag, int& done) {
    co_await WaitUntil{[&flag] { return flag; }};
    done = 1;
}

Routine OneFixedStep(int& steps) {
    // Read before the wait, so the difference is the number of fixed steps taken until the routine
    // resumes.
    const auto start = Time::fixedStepCount();
    co_await WaitForFixedUpdate{};
    steps = static_cast<int>(Time::fixedStepCount() - start);
}
} // namespace

TEST_F(RoutineTest, ARoutineMayStopItselfAndEndsAtItsNextWait) {
    int after = 0;
    host->StartRoutine(StopsItself(*host, after));
    Application::RunFrames(3);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, WaitUntilAndWaitForFixedUpdate) {
    bool flag = false;
    int done = 0, steps = 0;
    host->StartRoutine(Until(flag, done));
    host->StartRoutine(OneFixedStep(steps));
    Application::RunFrames(5);
    EXPECT_EQ(done, 0);
    // Several steps ran in these five frames, but the routine resumed after the first.
    EXPECT_EQ(steps, 1);
    // The condition reads this variable by reference and is tested again in the next frame, so one
    // frame is enough.
    flag = true;
    Application::RunFrame();
    EXPECT_EQ(done, 1);
}
