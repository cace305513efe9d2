/*
 * Loads a sample figure and checks that it becomes a tree of bones, slots and points which
 * animations, tints and skins then change. Most checks run the engine for a number of frames and
 * read the resulting transforms and sprite renderers. Another test feeds broken texts straight to
 * the parser and needs no engine. The sample file fixes the expected numbers, so a change to its
 * rest pose, durations or keys changes what these tests must expect.
 */
#include "engine/anim/Armature.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/io/Paths.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
class ArmatureTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // Added before the base SetUp and cleared after the base TearDown, so that the module is
        // there for the whole run of the engine.
        Application::AddModule(std::make_unique<ArmatureModule>());
        EngineTest::SetUp();
        Paths::SetAssetsDir(testing_support::SourceDir() / "tests/engine/anim/assets");
        figure = GameObject::Create("Hero")->AddComponent<Armature>();
        ASSERT_TRUE(figure->Load("armatures/sample.json"));
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    // Turns seconds into whole frames at 60 per second, rounded to the nearest: 0.25 s is 15
    // frames, and 0.17 s is 10.2, so 10.
    static void Seconds(float s) { Application::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Expects the name of a slot that the loaded file has.
    SpriteRenderer* Part(const char* slot) const {
        return figure->GetSlot(slot)->GetComponent<SpriteRenderer>();
    }
    Armature* figure = nullptr;
};
} // namespace

TEST_F(ArmatureTest, BuildsBonesSlotsAndPointsAtRest) {
    GameObject* head = figure->GetBone("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->transform().parent(), &figure->GetBone("body")->transform());
    EXPECT_NEAR(head->transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(head->transform().localRotationZ(), 10.0f, 1e-5f);
    GameObject* mouth = figure->GetPoint("mouth");
    ASSERT_NE(mouth, nullptr);
    EXPECT_EQ(mouth->transform().parent(), &head->transform());
    EXPECT_NEAR(Part("body")->sprite().worldSize().x, 1.0f, 1e-5f); // 40 px at 40 px per unit
    // Slots draw in order, later ones in front.
    EXPECT_LT(Part("body")->sortingOrder(), Part("eye")->sortingOrder());
    // Depth repeats the drawing order: an earlier slot has the larger z and lies further back.
    EXPECT_GT(figure->GetSlot("body")->transform().localPosition().z,
              figure->GetSlot("eye")->transform().localPosition().z);
}

TEST_F(ArmatureTest, LoopingAnimationPlaysOnAndKeysBonesAndDisplays) {
    EXPECT_TRUE(figure->Play("Run")); // its own play count: forever
    EXPECT_EQ(figure->lastAnimationState().playTimes, 0);
    Seconds(0.25f);
    EXPECT_NEAR(figure->GetBone("head")->transform().localRotationZ(), 30.0f, 1.0f); // rest 10 + 20
    // A copy of the sprite, kept for comparison after the slot has changed its piece.
    const Sprite openEye = Part("eye")->sprite();
    Seconds(0.17f); // 0.42 s: the eye shows its closed piece
    EXPECT_FALSE(Part("eye")->sprite() == openEye);
    // About 2.4 s have now been played, more than four passes of the 0.5 s animation, and it must
    // still be running.
    Seconds(2.0f);
    EXPECT_TRUE(figure->IsPlaying());
    EXPECT_TRUE(figure->IsPlaying("Run"));
    EXPECT_FLOAT_EQ(figure->lastAnimationState().duration, 0.5f);
}

TEST_F(ArmatureTest, PlayCountsEndTheAnimationAndHoldItsLastPose) {
    // The times only fit a play of between 0.3 and 0.45 s: at 0.6 s the second play is still
    // running, and at 0.9 s both are over.
    figure->Play("Jump", 2);
    Seconds(0.6f);
    EXPECT_TRUE(figure->IsPlaying("Jump")); // second play
    Seconds(0.3f);
    EXPECT_FALSE(figure->IsPlaying());
    EXPECT_TRUE(figure->lastAnimationState().isCompleted);
    // Read after the animation has ended, so these values show that the final pose stays instead
    // of going back to rest.
    EXPECT_NEAR(figure->GetBone("body")->transform().localScale().y, 0.5f, 1e-4f);
    EXPECT_NEAR(Part("eye")->color().a, 0.5f, 0.01f);

    figure->Play("Jump");
    // No frame runs between Play and the check, so stopping has to take effect at once.
    figure->StopAll();
    EXPECT_FALSE(figure->IsPlaying());
    EXPECT_FALSE(figure->Play("Fly"));
}

TEST_F(ArmatureTest, TintAndSkinChangeEveryPart) {
    // The tint and the skin are both read back without running a frame, so each call has to reach
    // the renderers directly.
    figure->SetColor({1.0f, 0.5f, 0.5f, 1.0f});
    EXPECT_FLOAT_EQ(Part("body")->color().g, 0.5f);
    const Sprite greyHead = Part("head")->sprite();
    const Sprite body = Part("body")->sprite();
    figure->SetSkin("Red");
    EXPECT_FALSE(Part("head")->sprite() == greyHead); // replaced by the skin
    EXPECT_TRUE(Part("body")->sprite() == body);      // the skin lacks it: default piece
}

TEST(ArmatureData, BadFilesNameTheFileAndTheEntry) {
    // A valid skin block added to most cases, so that the fault under test is the only one in the
    // text.
    const std::string base = R"("skins": {"default": {"a": {"image": "x.svg"}}})";
    const std::pair<std::string, const char*> cases[] = {
        {R"({"bones": [], )" + base + "}", "no bones"},
        {R"({"bones": [{"name": "r"}, {"name": "b", "parent": "nope"}], )" + base + "}",
         "bone 'b': parent 'nope'"},
        {R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "tial"}], )" + base + "}",
         "no bone named 'tial'"},
        {R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "display": "zz"}], )" + base +
             "}",
         "no display 'zz'"},
        {R"({"bones": [{"name": "r"}], )" + base +
             R"(, "animations": [{"name": "Run", "duration": 1, "bones": {"tial": {}}}]})",
         "animation 'Run', bone 'tial': no such bone"},
        {R"({"bones": [{"name": "r"}], )" + base +
             R"(, "animations": [{"name": "Run", "duration": 1, "bones": {"r": {"rotate": [{"time": 0.5, "value": 1}, {"time": 0.1, "value": 2}]}}}]})",
         "rotate[1]"},
        {R"({"bones": [{"name": "r"}], )" + base +
             R"(, "animations": [{"name": "Run", "duration": 1, "bones": {"r": {"rotate": [{"time": 0, "value": 1, "ease": "bouncy"}]}}}]})",
         "unknown ease"},
        {R"({"bones": [{"name": "r"}], "skins": {"default": {"a": {"image": "missing.svg"}}}})",
         "missing.svg"},
        {R"({"bones": [{"name": "r", "rotaton": 30}], )" + base + "}", "bone 'r': unknown key \"rotaton\""},
        {R"({"bones": [{"name": "r"}], "skins": {"default": {"a": {"image": "x.svg", "pivtoX": 0}}}})",
         "display 'a': unknown key \"pivtoX\""},
        {R"({"bones": [{"name": "r"}], "bnoes": [], )" + base + "}", "unknown key \"bnoes\""},
        {R"({"bones": [{"name": "r", "x": 1e39}], )" + base + "}",
         "bone 'r': \"x\" 1e+39 is not a finite number"},
    };
    for (const auto& [text, named] : cases) {
        // The function answers whether an image exists. It accepts every name except missing.svg,
        // so x.svg needs no file on disk and only the case that names missing.svg fails for its
        // image.
        auto r = ArmatureData::Parse(text, "Hero.json",
                                     [](const std::string& image) { return image != "missing.svg"; });
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_NE(r.error().find("Hero.json"), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(named), std::string::npos) << r.error();
    }
}

TEST_F(ArmatureTest, AFigureThatDoesNotLoadStaysStill) {
    LogCapture log;
    // A second figure, apart from the one SetUp loaded. After the failed load it has to refuse to
    // play, get through several frames, and have no children, which shows that no half-built bones
    // were left behind.
    Armature* broken = GameObject::Create("Broken")->AddComponent<Armature>();
    EXPECT_FALSE(broken->Load("armatures/none.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "armatures/none.json"));
    EXPECT_FALSE(broken->Play("Run"));
    Seconds(0.1f);
    EXPECT_EQ(broken->transform().childCount(), 0);
}
