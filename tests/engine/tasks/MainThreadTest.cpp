/*
 * Checks that work reaches the right thread at the right time. Jobs on a worker pool post closures
 * back to the main thread, where they wait until Application::RunFrame runs them, and coroutines
 * wait on a delay that goes on while the time scale is zero. The tests drive frames by hand, so a
 * posted result can appear only after a frame has run.
 */
#include "engine/tasks/MainThread.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/tasks/Task.h"
#include "engine/tasks/WorkerPool.h"
#include "tests/support/EngineTest.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;

namespace {
class MainThreadTest : public testing_support::EngineTest {};

void RunFramesFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        Application::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The mark has three values: 0 while waiting, 1 if resumed on the main thread, -1 if resumed on
// another. It is held by reference, so the caller's int must outlive the wait.
Task WaitThenMark(std::int64_t ms, int& mark) {
    co_await Delay(ms);
    mark = MainThread::IsMainThread() ? 1 : -1;
}
} // namespace

TEST_F(MainThreadTest, WorkFromOtherThreadsRunsOnTheMainThreadInTheFrame) {
    std::atomic<int> onMain{0};
    std::atomic<int> posted{0};
    WorkerPool pool(2);
    for (int i = 0; i < 10; ++i)
        pool.Submit([&] {
            // A closure on the wrong thread adds 100, so one stray among ten gives 109 and not 10.
            MainThread::Post([&] { onMain += MainThread::IsMainThread() ? 1 : 100; });
            // Counted after Post returns, so posted == 10 means that all ten closures are queued.
            ++posted;
        });
    for (int i = 0; i < 1000 && posted.load() < 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(posted.load(), 10);
    EXPECT_EQ(onMain.load(), 0); // nothing runs until the frame drains the queue
    Application::RunFrame();
    EXPECT_EQ(onMain.load(), 10);
}

TEST_F(MainThreadTest, DelaysCountRealTimeEvenWhileTheGameIsPaused) {
    Time::SetTimeScale(0.0f);
    int early = 0, late = 0;
    WaitThenMark(20, early);
    WaitThenMark(400, late);
    bool posted = false;
    MainThread::PostDelayed(20, [&] { posted = true; });
    Application::RunFrame();
    EXPECT_EQ(early, 0); // never at once
    RunFramesFor(std::chrono::milliseconds(120));
    EXPECT_EQ(early, 1);
    EXPECT_TRUE(posted);
    EXPECT_EQ(late, 0);
    // A task still waiting at shutdown is destroyed by the fixture's Shutdown (ASan checks the leak).
}

TEST(WorkerPool, RunsSubmittedWorkOnItsThreads) {
    WorkerPool pool(3);
    std::atomic<int> done{0};
    const auto main = std::this_thread::get_id();
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 50; ++i)
        pool.Submit([&] {
            if (std::this_thread::get_id() == main)
                offMain = false;
            ++done;
        });
    for (int i = 0; i < 500 && done.load() < 50; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(done.load(), 50);
    EXPECT_TRUE(offMain.load());
}
