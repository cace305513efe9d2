#include "engine/anim/Animator.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A platform that shakes while "shake" is set, a one-shot "Hit" reaction from any state that
// returns to Idle at its end, and a looping blink with an event at its middle.
constexpr const char* kController = R"({
  "parameters": [ {"name": "shake", "type": "bool"}, {"name": "Hit", "type": "trigger"} ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle"},
    {"name": "Shake", "clip": "shake"},
    {"name": "Hit", "clip": "hit"}
  ],
  "clips": {
    "shake": {"duration": 0.5, "loop": true,
      "curves": [ {"path": "Body", "property": "position.x",
                   "keys": [ {"time": 0, "value": 0}, {"time": 0.25, "value": 1}, {"time": 0.5, "value": 0} ]} ],
      "events": [ {"time": 0.25, "function": "Tick"} ]},
    "hit": {"duration": 0.4,
      "curves": [ {"path": "Body", "property": "color", "keys": [ {"time": 0, "value": "#FF0000FF"}, {"time": 0.4, "value": "#FFFFFF80"} ]},
                  {"path": "Body/Spark", "property": "active", "keys": [ {"time": 0, "value": true}, {"time": 0.3, "value": false} ]} ],
      "events": [ {"time": 0.4, "function": "HitDone"} ]}
  },
  "transitions": [
    {"from": "Idle", "to": "Shake", "conditions": [ {"parameter": "shake", "equals": true} ]},
    {"from": "Shake", "to": "Idle", "conditions": [ {"parameter": "shake", "equals": false} ]},
    {"from": "Any", "to": "Hit", "conditions": [ {"parameter": "Hit"} ]},
    {"from": "Hit", "to": "Idle", "hasExitTime": true, "exitTime": 1.0}
  ]
})";

class Tinted : public Component, public ColorTarget {
public:
    Color color;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

class Listener : public Component {
public:
    int ticks = 0, hits = 0;
    Listener() {
        ExposeOperation("Tick", [this] { ++ticks; });
        ExposeOperation("HitDone", [this] { ++hits; });
    }
};

class AnimatorTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        Application::AddModule(std::make_unique<AnimatorModule>());
        EngineTest::SetUp();
        root = GameObject::Create("Platform");
        body = GameObject::Create("Body", &root->transform());
        spark = GameObject::Create("Spark", &body->transform());
        tint = body->AddComponent<Tinted>();
        listener = root->AddComponent<Listener>();
        animator = root->AddComponent<Animator>();
        auto c = AnimatorController::Parse(kController, "platform.json");
        ASSERT_TRUE(c.ok()) << c.error();
        animator->SetController(c.value());
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    static void Seconds(float s) { Application::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    GameObject *root = nullptr, *body = nullptr, *spark = nullptr;
    Tinted* tint = nullptr;
    Listener* listener = nullptr;
    Animator* animator = nullptr;
};

} // namespace

TEST_F(AnimatorTest, BoolConditionsMoveBetweenStatesAndCurvesDriveTheChild) {
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetBool("shake", true);
    Seconds(0.125f);
    EXPECT_TRUE(animator->IsInState("Shake"));
    EXPECT_NEAR(body->transform().localPosition().x, 0.5f, 0.08f);
    Seconds(0.125f);
    EXPECT_NEAR(body->transform().localPosition().x, 1.0f, 0.08f);
    animator->SetBool("shake", false);
    Application::RunFrame();
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, LoopingEventsFireOncePerPass) {
    animator->SetBool("shake", true);
    Seconds(2.0f); // four passes of 0.5 s, the event at the middle of each
    EXPECT_EQ(listener->ticks, 4);
}

TEST_F(AnimatorTest, TriggerFromAnyStateIsUsedUpAndExitTimeReturns) {
    animator->SetBool("shake", true);
    Seconds(0.2f);
    animator->SetTrigger("Hit");
    Application::RunFrame();
    EXPECT_TRUE(animator->IsInState("Hit"));
    EXPECT_EQ(tint->color.r, 1.0f);
    EXPECT_TRUE(spark->activeSelf());
    Seconds(0.35f);
    EXPECT_FALSE(spark->activeSelf());
    EXPECT_LT(tint->color.a, 0.7f);
    Seconds(0.2f);
    // The clip ended: its last event fired once and the exit-time transition went back to Idle;
    // the used-up trigger did not send it to Hit again, and "shake" still holds, so on to Shake.
    EXPECT_EQ(listener->hits, 1);
    EXPECT_FALSE(animator->IsInState("Hit"));
}

TEST_F(AnimatorTest, TransitionsOutOfTheStateComeBeforeThoseFromAnyStateThenGoInFileOrder) {
    // Every transition waits for the same trigger, which the first to go uses up: from Idle the
    // first transition out of Idle in the file goes, before a later one and before those from
    // any state listed ahead of it; from A, which has none of its own, the first from any state.
    auto c = AnimatorController::Parse(R"({
      "parameters": [ {"name": "go", "type": "trigger"} ],
      "defaultState": "Idle",
      "states": [ {"name": "Idle"}, {"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"} ],
      "clips": {},
      "transitions": [
        {"from": "Any", "to": "B", "conditions": [ {"parameter": "go"} ]},
        {"from": "Idle", "to": "A", "conditions": [ {"parameter": "go"} ]},
        {"from": "Any", "to": "D", "conditions": [ {"parameter": "go"} ]},
        {"from": "Idle", "to": "C", "conditions": [ {"parameter": "go"} ]}
      ]
    })",
                                       "order.json");
    ASSERT_TRUE(c.ok()) << c.error();
    animator->SetController(c.value());
    animator->SetTrigger("go");
    Application::RunFrame();
    EXPECT_TRUE(animator->IsInState("A"));
    animator->SetTrigger("go");
    Application::RunFrame();
    EXPECT_TRUE(animator->IsInState("B"));
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsStateAndPose) {
    animator->SetBool("shake", true);
    Seconds(0.1f);
    animator->SetEnabled(false);
    const float x = body->transform().localPosition().x;
    animator->SetBool("shake", false);
    Seconds(0.5f);
    EXPECT_TRUE(animator->IsInState("Shake"));
    EXPECT_EQ(body->transform().localPosition().x, x);
}

TEST_F(AnimatorTest, UnknownParametersAreWarnedAndIgnored) {
    LogCapture log;
    animator->SetTrigger("shake"); // a bool, not a trigger
    animator->SetBool("Shaking", true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Shaking'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "trigger parameter named 'shake'"));
    Seconds(0.2f);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST(AnimatorController, MalformedControllersNameTheFileAndTheEntry) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"states": []})", "states"},
        {R"({"states": [{"name": "A", "clip": "nope"}]})", "no clip named 'nope'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})", "no state named 'B'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "x"}]}]})",
         "no parameter named 'x'"},
        {R"({"states": [{"name": "A", "clip": "c"}], "clips": {"c": {"duration": 1, "curves": [{"property": "wiggle", "keys": [{"time": 0, "value": 1}]}]}}})",
         "unknown property \"wiggle\""},
        {R"({"states": [{"name": "A", "clip": "c"}], "clips": {"c": {"duration": 1, "curves": [{"property": "rotation", "keys": [{"time": 0.5, "value": 1}, {"time": 0.2, "value": 1}]}]}}})",
         "keys[1].time"},
        {R"({"states": [{"name": "A"}], "defaultState": "Z"})", "defaultState"},
        {"{", "platform.json"},
        // Misspelt keys used to be passed over.
        {R"({"states": [{"name": "A", "clipp": "c"}]})", "state 0: unknown key \"clipp\""},
        {R"({"states": [{"name": "A"}], "defaultSate": "A"})", "unknown key \"defaultSate\""},
        {R"({"states": [{"name": "A", "clip": "c"}], "clips": {"c": {"duration": 1, "loops": true}}})",
         "clip 'c': unknown key \"loops\""},
        {R"({"states": [{"name": "A", "clip": "c"}], "clips": {"c": {"duration": 1, "curves": [{"property": "rotation", "keys": [{"time": 0, "valeu": 1}]}]}}})",
         "keys[0]: unknown key \"valeu\""},
        // A number a float cannot hold used to read as infinity and surface later as a physics error.
        {R"({"states": [{"name": "A", "clip": "c"}], "clips": {"c": {"duration": 1, "curves": [{"property": "position.x", "keys": [{"time": 0, "value": 1e39}]}]}}})",
         "keys[0].value: 1e+39 is not a finite number"},
    };
    for (const auto& [text, named] : cases) {
        auto r = AnimatorController::Parse(text, "platform.json");
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_NE(r.error().find("platform.json"), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(named), std::string::npos) << r.error();
    }
}

TEST_F(AnimatorTest, ResetStateGoesBackToTheDefaultStateWithDefaultParameters) {
    animator->SetBool("shake", true);
    Seconds(0.2f);
    ASSERT_TRUE(animator->IsInState("Shake"));
    animator->ResetState();
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_FALSE(animator->GetBool("shake"));
    EXPECT_EQ(animator->stateTime(), 0.0f);
    Seconds(0.2f); // the bool is back at false: it stays
    EXPECT_TRUE(animator->IsInState("Idle"));
}
