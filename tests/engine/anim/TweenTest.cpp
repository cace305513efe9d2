/*
 * Tests the easing curves on their own, then the tweens that use them. The fixture registers the
 * tween module, starts the engine and creates one object to animate. A test starts tweens on it,
 * advances the clock in frames of 1/60 s and checks the transform, the callback values and the
 * number of tweens left. Tweens are started in two ways, with a TweenOptions struct or with a
 * table of named values, and both are covered.
 */
#include "engine/anim/Tween.h"

#include "engine/anim/Easing.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <vector>

using namespace engine;

TEST(Easing, KnownValues) {
    struct Case {
        EaseType type;
        float t;
        float expected;
    };
    // Worked by hand from the curves. easeInOutCubic is 4t³ in the first half, so 0.25 gives
    // 0.0625, and its mirror image in the second, so 0.75 gives 1 - 0.0625 = 0.9375. easeInExpo at
    // 0.5 is 2^(10 × (0.5 - 1)) = 2^-5 = 0.03125, and easeInOutExpo at 0.25 is half of that.
    const Case cases[] = {
        {EaseType::linear, 0.3f, 0.3f},
        {EaseType::easeInQuad, 0.5f, 0.25f},
        {EaseType::easeOutQuad, 0.5f, 0.75f},
        {EaseType::easeInOutQuad, 0.25f, 0.125f},
        {EaseType::easeInCubic, 0.5f, 0.125f},
        {EaseType::easeOutCubic, 0.5f, 0.875f},
        {EaseType::easeInOutCubic, 0.25f, 0.0625f},
        {EaseType::easeInOutCubic, 0.5f, 0.5f},
        {EaseType::easeInOutCubic, 0.75f, 0.9375f},
        {EaseType::easeInQuart, 0.5f, 0.0625f},
        {EaseType::easeOutQuart, 0.5f, 0.9375f},
        {EaseType::easeInOutQuart, 0.25f, 0.03125f},
        {EaseType::easeInSine, 0.5f, 0.29289f},
        {EaseType::easeOutSine, 0.5f, 0.70711f},
        {EaseType::easeInOutSine, 0.5f, 0.5f},
        {EaseType::easeInExpo, 0.5f, 0.03125f},
        {EaseType::easeOutExpo, 0.5f, 0.96875f},
        {EaseType::easeInOutExpo, 0.25f, 0.015625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Ease(c.type, c.t), c.expected, 1e-4f) << EaseTypeName(c.type) << " at " << c.t;
    // Relies on the enumerators running from 0 without gaps and on easeInOutExpo being the last; a
    // type added after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(EaseType::easeInOutExpo); ++i) {
        const auto type = static_cast<EaseType>(i);
        // The ends are compared exactly. The plain exponential formula gives 2^-10, about 0.001,
        // at 0, so such curves need their ends pinned.
        EXPECT_EQ(Ease(type, 0.0f), 0.0f) << EaseTypeName(type);
        EXPECT_EQ(Ease(type, 1.0f), 1.0f) << EaseTypeName(type);
        EXPECT_EQ(EaseTypeFromName(EaseTypeName(type)), type);
    }
    EXPECT_FALSE(EaseTypeFromName("easeInOutBounce").has_value());
}

namespace {
class TweenTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        Application::AddModule(std::make_unique<TweenModule>());
        EngineTest::SetUp();
        obj = GameObject::Create("mover");
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    /// Frames of 1/60 s.
    static void Seconds(float s) { Application::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Not owned by the fixture; a test may destroy the object, after which this pointer must not
    // be used.
    GameObject* obj = nullptr;
};
} // namespace

TEST_F(TweenTest, MoveReachesItsTargetExactlyAndCallsCompleteOnce) {
    int completed = 0;
    TweenOptions o;
    o.time = 0.5f;
    o.easeType = EaseType::easeInOutCubic;
    o.onComplete = [&] { ++completed; };
    Tween::MoveTo(*obj, {3, 0, 0}, o);
    // 15 frames, half of the 0.5 s tween.
    Seconds(0.25f);
    EXPECT_NEAR(obj->transform().position().x, 1.5f, 0.05f); // half way in time is half way for in-out
    // Runs on to 0.75 s, past the end, so a completion that fired again on later frames would be
    // counted.
    Seconds(0.5f);
    EXPECT_EQ(obj->transform().position().x, 3.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::Count(*obj), 0);
}

TEST_F(TweenTest, PingPongTurnsAtBothEnds) {
    std::vector<float> values;
    TweenOptions o;
    o.time = 1.0f;
    o.loopType = LoopType::pingPong;
    Tween::ValueTo(*obj, 0.0f, 10.0f, o, [&](float v) { values.push_back(v); });
    Seconds(3.0f);
    // Three seconds are about 180 updates. This must stop the test when it fails, since the code
    // below indexes up to 150.
    ASSERT_GE(values.size(), 170u);
    // Rising for the first second, falling for the second, rising again.
    EXPECT_NEAR(values[29], 5.0f, 0.2f);
    // Entry i holds the value after i + 1 frames, so the peak at 1 s lies near index 59 and the
    // return to 0 at 2 s near index 119. Each search window is wide enough to hold its turn.
    EXPECT_NEAR(*std::max_element(values.begin(), values.begin() + 90), 10.0f, 0.2f);
    EXPECT_NEAR(values[89], 5.0f, 0.3f);
    EXPECT_NEAR(*std::min_element(values.begin() + 60, values.begin() + 150), 0.0f, 0.2f);
    EXPECT_LT(values[70], values[65]);   // falling
    EXPECT_GT(values[130], values[125]); // rising
    EXPECT_EQ(Tween::Count(*obj), 1);    // never ends by itself
}

TEST_F(TweenTest, IgnoreTimeScaleRunsWhilePausedAndOthersWait) {
    float paused = 0.0f, scaled = 0.0f;
    TweenOptions real;
    real.time = 0.5f;
    real.ignoreTimeScale = true;
    Tween::ValueTo(*obj, 0.0f, 1.0f, real, [&](float v) { paused = v; });
    TweenOptions game;
    game.time = 0.5f;
    Tween::ValueTo(*obj, 0.0f, 1.0f, game, [&](float v) { scaled = v; });
    Time::SetTimeScale(0.0f);
    // Twice the length of either tween in real time, but no game time at all.
    Seconds(1.0f);
    EXPECT_EQ(paused, 1.0f);
    EXPECT_EQ(scaled, 0.0f);
}

TEST_F(TweenTest, SpeedSetsTheDurationFromTheDistance) {
    obj->transform().SetLocalPosition({0, 0, 0});
    TweenOptions o;
    o.speed = 2.0f; // 4 units at 2 units per second: 2 seconds
    o.isLocal = true;
    Tween::MoveTo(*obj, {0, 4, 0}, o);
    // 60 frames at 2 units per second cover half of the 4 units.
    Seconds(1.0f);
    EXPECT_NEAR(obj->transform().localPosition().y, 2.0f, 0.05f);
    // 63 more frames make 2.05 s, just past the computed 2 s, so the end must be reached exactly.
    Seconds(1.05f);
    EXPECT_EQ(obj->transform().localPosition().y, 4.0f);
}

TEST_F(TweenTest, StopByNameStopsOnlyThatTweenAndANewMoveReplacesTheOld) {
    float a = 0, b = 0;
    TweenOptions oa;
    oa.name = "CAMERA_SCALE";
    TweenOptions ob;
    ob.name = "camera_move";
    Tween::ValueTo(*obj, 0.0f, 1.0f, oa, [&](float v) { a = v; });
    Tween::ValueTo(*obj, 0.0f, 1.0f, ob, [&](float v) { b = v; });
    Tween::StopByName(*obj, "CAMERA_SCALE");
    Seconds(0.5f);
    // Stopped before its first frame, so its callback never changed the value.
    EXPECT_EQ(a, 0.0f);
    EXPECT_GT(b, 0.4f);

    Tween::MoveTo(*obj, {10, 0, 0}, {});
    Tween::MoveTo(*obj, {-10, 0, 0}, {});
    // One value tween was stopped and the first move was replaced, which leaves two of the four
    // started.
    EXPECT_EQ(Tween::Count(*obj), 2); // the value tween and the newer move
    Seconds(1.1f);
    // The replaced move must not pull towards 10 while the newer one runs.
    EXPECT_EQ(obj->transform().position().x, -10.0f);
}

TEST_F(TweenTest, ATweenEndsSilentlyWithItsObject) {
    int calls = 0;
    TweenOptions o;
    o.time = 0.2f;
    o.onComplete = [&] { ++calls; };
    Tween::ValueTo(*obj, 0.0f, 1.0f, o, [&](float) { ++calls; });
    // Destroyed before any frame has run, so neither the update nor the completion callback may
    // fire. The object is gone from here on, which is why the count below is taken over all
    // objects.
    Object::DestroyImmediate(obj);
    Seconds(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tween::Count(), 0);
}

namespace {
// Counts the calls to an operation it exposes by name, so that the table form's "oncomplete"
// string has something to find on the tweened object.
class PopUp : public Component {
public:
    int zeroed = 0;
    PopUp() {
        ExposeOperation("GoToZeroScale", [this] { ++zeroed; });
    }
};
} // namespace

TEST_F(TweenTest, TableFormDrivesTheSameTweensAndRejectsBadOptions) {
    auto* popup = obj->AddComponent<PopUp>();
    // With game time stopped, both tweens can only finish if the "ignoretimescale" entry is
    // honoured.
    Time::SetTimeScale(0.0f);
    EXPECT_TRUE(Tween::ScaleTo(*obj, {{"scale", Vector3{1.1f, 1.1f, 1}},
                                      {"time", 0.15f},
                                      {"ignoretimescale", true},
                                      {"oncomplete", std::string("GoToZeroScale")}}));
    Color seen;
    // The callback takes a Color to match the type of "from" and "to"; the numeric call further
    // down takes a float.
    EXPECT_TRUE(Tween::ValueTo(*obj, {{"from", Color{1, 1, 1, 1}},
                                      {"to", Color{1, 0, 0, 1}},
                                      {"time", 0.3f},
                                      {"easetype", std::string("easeInOutCubic")},
                                      {"ignoretimescale", true},
                                      {"onupdate", std::function<void(Color)>([&](Color c) { seen = c; })}}));
    Seconds(0.5f);
    EXPECT_EQ(popup->zeroed, 1);
    EXPECT_NEAR(obj->transform().localScale().x, 1.1f, 1e-5f);
    EXPECT_EQ(seen, (Color{1, 0, 0, 1}));

    LogCapture log;
    // An unknown key refuses the whole tween, and the log names the key.
    EXPECT_FALSE(Tween::ValueTo(*obj, {{"from", 1}, {"to", 0}, {"tiem", 0.3f}}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"tiem\""));
    // All the keys are known here; it is the easing name that has no match.
    EXPECT_FALSE(Tween::ValueTo(*obj, {{"from", 1},
                                       {"to", 0},
                                       {"easetype", std::string("wobbly")},
                                       {"onupdate", std::function<void(float)>([](float) {})}}));
    // A move without a target position has nowhere to go and is refused.
    EXPECT_FALSE(Tween::MoveTo(*obj, {{"time", 1.0f}}));
    // Covers both kinds: the finished tweens were removed and the refused ones never added.
    EXPECT_EQ(Tween::Count(*obj), 0);
}

TEST_F(TweenTest, AReusedRecordCarriesOnlyTheNewTweensOptions) {
    // The first tween ends and its record is reused by the second: the old name, completion and
    // start point must not carry over.
    int firstDone = 0, secondDone = 0;
    TweenOptions o;
    o.name = "a fairly long first tween name";
    o.time = 0.1f;
    o.onComplete = [&firstDone] { ++firstDone; };
    Tween::MoveTo(*obj, {1, 0, 0}, o);
    Seconds(0.2f);
    ASSERT_EQ(firstDone, 1);
    TweenOptions second;
    second.name = "second";
    second.time = 0.5f;
    // The object has no parent, so local and world positions agree and the checks can read the
    // world position.
    second.isLocal = true;
    second.onComplete = [&secondDone] { ++secondDone; };
    Tween::MoveTo(*obj, {1, 2, 0}, second);
    Tween::StopByName(*obj, o.name); // the old name stops nothing
    EXPECT_EQ(Tween::Count(*obj), 1);
    Seconds(0.25f);
    EXPECT_GT(obj->transform().position().y, 0.1f);
    EXPECT_LT(obj->transform().position().y, 1.9f);
    // Start and target are both 1 in x, so x must not move. A start point of 0 left from the first
    // tween would put it below 1 at this moment.
    EXPECT_FLOAT_EQ(obj->transform().position().x, 1.0f); // from where the first one ended
    Seconds(0.5f);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
    EXPECT_FLOAT_EQ(obj->transform().position().y, 2.0f);
}
