/*
 * Checks that two ways of waiting on a cloud task, Await and CustomAwait, turn its result into the
 * same value or failure callback and the same log text. Tasks that answer immediately stand in for
 * the cloud, so the only difference left is timing: Await calls back inside the call, CustomAwait
 * during the next frame.
 */
#include "game/cloud/FirebaseExtensions.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace {

using namespace ZorvGames::PlayerSystem::Firebase;

/// A task that answers at once with the given result.
CloudTask<int> Answering(CloudResult<int> result) {
    // The result is captured by value, so the task stays usable after the argument is gone.
    return [result](std::function<void(CloudResult<int>)> done) { done(result); };
}

class FirebaseExtensionsTest : public testing_support::EngineTest {
protected:
    struct Outcome {
        std::optional<int> value;
        bool failed = false;
        std::optional<std::string> error;
    };
    // The callbacks write into the local outcome by reference, so the answer must arrive before
    // this returns.
    template <class Wait> Outcome Run(Wait wait, const CloudTask<int>& task) {
        Outcome o;
        wait(
            task, "Op", [&](const int& v) { o.value = v; },
            [&](const std::optional<std::string>& e) {
                o.failed = true;
                o.error = e;
            });
        engine::Application::RunFrame(); // CustomAwait's continuation runs with the frame's tasks
        return o;
    }
};

TEST_F(FirebaseExtensionsTest, BothWrappersReportValuesNoDataAndFailuresTheSameWay) {
    // A function template cannot be passed as an argument, so generic lambdas fix the type and
    // forward the call.
    const auto await = [](auto&&... a) { FirebaseExtensions::Await<int>(a...); };
    const auto custom = [](auto&&... a) { FirebaseExtensions::CustomAwait<int>(a...); };
    for (int which = 0; which < 2; ++which) {
        const auto run = [&](const CloudTask<int>& task) {
            return which == 0 ? Run(await, task) : Run(custom, task);
        };
        // The first pass logs errors, which would break the second pass's zero count.
        engine::Log::ResetCounts();
        EXPECT_EQ(run(Answering(std::optional<int>(7))).value, 7);
        EXPECT_EQ(engine::Log::errorCount(), 0u);

        const Outcome none = run(Answering(std::optional<int>()));
        EXPECT_TRUE(none.failed);
        EXPECT_FALSE(none.error.has_value()); // no data: no text
        ASSERT_FALSE(engine::Log::firstErrors().empty());
        EXPECT_NE(engine::Log::firstErrors().back().find("Op: Data Error!"), std::string::npos);

        const Outcome refused =
            run(Answering(CloudFailure{"HTTP 400", "refused", "EMAIL_EXISTS", "EMAIL_EXISTS"}));
        EXPECT_EQ(refused.error, "EMAIL_EXISTS"); // the service's cause
        // A refusal is logged with a space before the colon, unlike the no-data line.
        EXPECT_NE(
            engine::Log::firstErrors().back().find("Op : HTTP 400  refused \n EMAIL_EXISTS EMAIL_EXISTS "),
            std::string::npos);
        // An empty cause reaches the caller as no text, not as an empty string.
        const Outcome bare = run(Answering(CloudFailure{"network error", "down", "", ""}));
        EXPECT_TRUE(bare.failed);
        EXPECT_FALSE(bare.error.has_value());
    }
    // A call that could not be started.
    EXPECT_EQ(Run(custom, CloudTask<int>{}).error, "Op: Failed");
}

TEST_F(FirebaseExtensionsTest, CustomAwaitAnswersInTheFramesTasksNotInsideTheCall) {
    bool called = false;
    FirebaseExtensions::CustomAwait<int>(Answering(std::optional<int>(1)), "Op",
                                         [&](const int&) { called = true; }, {});
    EXPECT_FALSE(called);
    engine::Application::RunFrame();
    EXPECT_TRUE(called);
    // Cleared so that the first answer cannot satisfy the last check.
    called = false;
    FirebaseExtensions::Await<int>(Answering(std::optional<int>(1)), "Op", [&](const int&) { called = true; },
                                   {});
    EXPECT_TRUE(called); // already on the main thread
}

} // namespace
