/*
 * Exercises scene loading by name. The fixture registers a builder for "Menu", and the tests then
 * request a load, run frames and compare the active scene before and after. A request alone never
 * switches scenes here; the switch comes while a frame runs.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
class SceneManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("Menu", [](Scene&) { GameObject::Create("menuRoot"); });
    }
};
} // namespace

TEST_F(SceneManagerTest, LoadSceneSwitchesAtTheEndOfTheFrame) {
    std::string previous, current;
    // The handler writes to locals by reference, so it must be removed by its token before the
    // test returns, or a later scene change would write to dead variables.
    const auto token = SceneManager::activeSceneChanged().Add([&](const std::string& p, Scene& s) {
        previous = p;
        current = s.name();
    });
    SceneManager::LoadScene("Menu");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "TestScene");
    Application::RunFrame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(previous, "TestScene");
    EXPECT_EQ(current, "Menu");
    EXPECT_NE(GameObject::Find("menuRoot"), nullptr);
    SceneManager::activeSceneChanged().Remove(token);
}

TEST_F(SceneManagerTest, UnknownSceneIsAnErrorAndChangesNothing) {
    GameObject::Create("stay");
    // Created before the load calls so that their messages are captured.
    LogCapture log;
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    Application::RunFrame();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "TestScene");
    EXPECT_NE(GameObject::Find("stay"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync("Menu");
    ASSERT_NE(op, nullptr);
    // Refused before the first frame runs, so the load stops at 0.9 however many frames follow;
    // once allowed, a single frame finishes it.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    Application::RunFrames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "TestScene");
    op->allowSceneActivation = true;
    Application::RunFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
}
