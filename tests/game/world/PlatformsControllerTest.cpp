/*
 * Drives the controller that strings patterns along the track, checking what it places first, how
 * it draws from its pool, and when it appends, clears and reuses. The fixture parks both the
 * build-ahead and the clear-behind mark at x -1000, so frames change nothing until a test moves
 * one. Begin has to come first: it stores the tutorial state and reports a difficulty, which
 * places the opening patterns at once. From then on a test moves a mark, runs a frame and reads
 * the controller's lists, whose random draws are checked by count, difficulty or position.
 */
#include "game/world/PlatformsController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/player/ProgressManager.h"
#include "game/scenes/TrackPrefabs.h"
#include "game/world/DifficultyInfo.h"
#include "game/world/Pattern.h"
#include "game/world/PatternTemplate.h"
#include "tests/support/EngineTest.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using engine::GameObject;
using ZorvGames::InnerPlayer::TutorialState;

namespace {

/// The stream with empty patterns of known widths: 6 easy, 6 medium, 6 hard (widths 10, 11, ...),
/// 2 rewards, a start of 18.5 and a tutorial of 24.
class PlatformsControllerTest : public testing_support::EngineTest {
protected:
    // The progress data is static, so it is reset here and again in TearDown to keep one test's
    // tutorial state out of the next. The controller gets its templates after it is added, which
    // is early enough because Begin is what makes it place patterns.
    void SetUp() override {
        EngineTest::SetUp();
        Player::ProgressManager::Reset();
        parts = MakeTrackPrefabs();
        GameObject* go = GameObject::Create("PlatformsController");
        buildAhead = GameObject::Create("SpawnTrigger");
        clearBehind = GameObject::Create("DestroyTrigger");
        buildAhead->transform().SetPosition({-1000, 0, 0}); // nothing is appended until a test says so
        clearBehind->transform().SetPosition({-1000, 0, 0});
        track = go->AddComponent<PlatformsController>();
        track->SpawnPoint = buildAhead;
        track->DestroyTrigger = &clearBehind->transform();
        track->PatternsHolder = &GameObject::Create("Patterns")->transform();
        for (int i = 0; i < 6; ++i) {
            track->EasyPatterns.push_back(
                Make("easy" + std::to_string(i), PatternDifficulty::Easy, 10.0f + i));
            track->MediumPatterns.push_back(
                Make("medium" + std::to_string(i), PatternDifficulty::Medium, 10.0f + i));
            track->HardPatterns.push_back(
                Make("hard" + std::to_string(i), PatternDifficulty::Hard, 10.0f + i));
        }
        track->RewardPatterns = {Make("reward0", PatternDifficulty::Reward, 20.0f),
                                 Make("reward1", PatternDifficulty::Reward, 21.0f)};
        // The start and the tutorial are marked Easy but stay out of EasyPatterns, so the easy
        // pool still counts six.
        track->StartingPattern = Make("start", PatternDifficulty::Easy, 18.5f);
        track->TutorialPattern = Make("tutorial", PatternDifficulty::Easy, 24.0f);
    }
    void TearDown() override {
        EngineTest::TearDown();
        Player::ProgressManager::Reset();
    }
    // Builds a template without platforms or spawn points. Its width is what matters here, since
    // the next pattern is placed at this one's x plus PatternSizeX; the name lets a test recognise
    // the template in the pool, or its placed copy with "(Clone)" added.
    PatternTemplateRef Make(std::string name, PatternDifficulty d, float width) {
        auto t = std::make_shared<PatternTemplate>(parts);
        t->name = t->file = std::move(name);
        t->Difficulty = d;
        t->PatternSizeX = width;
        return t;
    }
    // The tutorial state must be written before the difficulty is reported, because that call
    // decides whether the tutorial is placed. No frame is needed before reading
    // existingPatterns().
    void Begin(TutorialState tutorial, int difficulty = 0) {
        Player::ProgressManager::playerData().TutorialState = tutorial;
        track->DifficultiChanged(DifficultyInfo(100, difficulty, 1.0f));
    }
    /// Lets the build-ahead mark reach every pattern for one frame: one more pattern.
    void AppendOne() {
        // However far ahead the mark lies, a frame appends a single pattern; moving it back
        // afterwards lets a test run further frames without the track growing.
        buildAhead->transform().SetPosition({1e6f, 0, 0});
        engine::Application::RunFrame();
        buildAhead->transform().SetPosition({-1000, 0, 0});
    }
    std::string NameOf(const engine::Ref<Pattern>& p) const { return p->gameObject().name(); }
    // Compares template names, so it takes "hard0" and not the "hard0(Clone)" of a placed copy.
    bool InPool(const std::string& name) const {
        return std::any_of(track->currentPatterns().begin(), track->currentPatterns().end(),
                           [&](const PatternTemplateRef& t) { return t->name == name; });
    }

    std::shared_ptr<PatternPrefabsFactory> parts;
    PlatformsController* track = nullptr;
    GameObject* buildAhead = nullptr;
    GameObject* clearBehind = nullptr;
};

} // namespace

class FirstPatternTest : public PlatformsControllerTest,
                         public ::testing::WithParamInterface<TutorialState> {};

// With the tutorial unfinished the order is start at 0, tutorial at 18.5, first random pattern at
// 18.5 + 24 = 42.5, then one more: four in all. Once it is finished, the first random pattern
// moves up to 18.5 and three are placed.
TEST_P(FirstPatternTest, TheFirstRandomPatternFollowsTheTutorialOnlyWhileItIsUnfinished) {
    const bool tutorialPlaced = GetParam() != TutorialState::End;
    Begin(GetParam());
    const auto& placed = track->existingPatterns();
    ASSERT_EQ(placed.size(), tutorialPlaced ? 4u : 3u);
    EXPECT_EQ(NameOf(placed[0]), "start(Clone)");
    EXPECT_FLOAT_EQ(placed[0]->PositionX(), 0.0f);
    std::size_t first = 1;
    if (tutorialPlaced) {
        EXPECT_EQ(NameOf(placed[1]), "tutorial(Clone)");
        EXPECT_FLOAT_EQ(placed[1]->PositionX(), 18.5f);
        first = 2;
    }
    EXPECT_FLOAT_EQ(placed[first]->PositionX(), tutorialPlaced ? 18.5f + 24.0f : 18.5f);
    // The next one is chained to it.
    EXPECT_FLOAT_EQ(placed[first + 1]->PositionX(), placed[first]->PositionX() + placed[first]->PatternSizeX);
    // The first random pattern is neither taken from the pool nor counted as used.
    EXPECT_EQ(track->currentPatterns().size(), 5u);
    // The single entry is the second random pattern; drawing it from the six leaves the five
    // counted above.
    EXPECT_EQ(track->usedPatterns().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(TutorialStates, FirstPatternTest,
                         ::testing::Values(TutorialState::Start, TutorialState::Crouch, TutorialState::End),
                         [](const ::testing::TestParamInfo<TutorialState>& info) {
                             // GoogleTest needs unique names of letters, digits or underscores, so
                             // the state's number tells the two unfinished cases apart.
                             return info.param == TutorialState::End
                                        ? std::string("Finished")
                                        : std::string("Unfinished") +
                                              std::to_string(static_cast<int>(info.param));
                         });

// Begin already used the first place of the rotation, so the third append here is its fourth. A
// rotation is six places, five drawn from the pool and one reward, which leaves one of the six
// easy templates undrawn before the refill.
TEST_F(PlatformsControllerTest, TheFourthAppendIsARewardAndTheRotationRefillsAfterSix) {
    Begin(TutorialState::End);
    ASSERT_EQ(track->usedPatterns().size(), 1u);
    // Captured after Begin, so the log holds just what the appends write.
    engine::LogCapture log;
    AppendOne();
    AppendOne();
    EXPECT_FALSE(log.Contains("Spawned Reward Pattern"));
    EXPECT_EQ(track->currentPatterns().size(), 3u);
    AppendOne(); // the fourth of the rotation
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Spawned Reward Pattern"));
    EXPECT_EQ(track->existingPatterns().back()->Difficulty, PatternDifficulty::Reward);
    EXPECT_EQ(track->currentPatterns().size(), 3u); // the reward came from its own list
    AppendOne();
    // Five different pool patterns in the rotation so far (with none repeated).
    std::vector<std::string> names;
    for (const auto& t : track->usedPatterns())
        if (t->Difficulty != PatternDifficulty::Reward)
            names.push_back(t->name);
    // Sorting puts equal names side by side, the only repeats std::unique can find; it returns the
    // end when there are none.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    // One from Begin, two before the reward and one after it.
    EXPECT_EQ(names.size(), 4u);
    AppendOne(); // the sixth: the rotation is over
    EXPECT_TRUE(track->usedPatterns().empty());
    EXPECT_EQ(track->currentPatterns().size(), 6u); // the five used come back, the reward does not
    EXPECT_FALSE(InPool("reward0"));
    EXPECT_FALSE(InPool("reward1"));
    // The first reward's message would otherwise satisfy the search in the second rotation.
    log.Clear();
    AppendOne();
    AppendOne();
    AppendOne();
    EXPECT_FALSE(log.Contains("Spawned Reward Pattern"));
    AppendOne();
    EXPECT_TRUE(log.Contains("Spawned Reward Pattern")); // again fourth in the next rotation
}

// The second value of DifficultyInfo picks the pool. Repeating 0 with another speed keeps two used
// and four left, while going to 2 empties the used list and loads the six hard templates.
TEST_F(PlatformsControllerTest, AStepOfTheSameDifficultyKeepsTheRotationAnotherRestartsIt) {
    Begin(TutorialState::End, 0);
    AppendOne();
    ASSERT_EQ(track->usedPatterns().size(), 2u);
    track->DifficultiChanged(DifficultyInfo(200, 0, 1.2f));
    EXPECT_EQ(track->usedPatterns().size(), 2u);
    EXPECT_EQ(track->currentPatterns().size(), 4u);
    const std::size_t placed = track->existingPatterns().size();
    track->DifficultiChanged(DifficultyInfo(300, 2, 1.3f));
    EXPECT_TRUE(track->usedPatterns().empty());
    ASSERT_EQ(track->currentPatterns().size(), 6u);
    EXPECT_TRUE(InPool("hard0"));
    EXPECT_EQ(track->existingPatterns().size(), placed); // what is on the track stays
    // Had the two places used before the change still counted, the reward would come on the second
    // of these appends; it comes on the fourth.
    for (int i = 0; i < 3; ++i) {
        AppendOne();
        EXPECT_EQ(track->existingPatterns().back()->Difficulty, PatternDifficulty::Hard);
    }
    AppendOne();
    EXPECT_EQ(track->existingPatterns().back()->Difficulty, PatternDifficulty::Reward); // counted anew
}

TEST_F(PlatformsControllerTest, APatternExactlyOnTheBuildAheadMarkAppends) {
    Begin(TutorialState::End);
    const std::size_t placed = track->existingPatterns().size();
    const float last = track->existingPatterns().back()->PositionX();
    buildAhead->transform().SetPosition({last - 0.01f, 0, 0});
    engine::Application::RunFrame();
    EXPECT_EQ(track->existingPatterns().size(), placed);
    buildAhead->transform().SetPosition({last, 0, 0});
    engine::Application::RunFrame();
    EXPECT_EQ(track->existingPatterns().size(), placed + 1);
    engine::Application::RunFrame(); // the new last one is farther on: nothing more
    EXPECT_EQ(track->existingPatterns().size(), placed + 1);
}

TEST_F(PlatformsControllerTest, OneFramePassingTwoPatternsBehindClearsOnlyTheFirst) {
    Begin(TutorialState::End);
    const auto& placed = track->existingPatterns();
    ASSERT_EQ(placed.size(), 3u);
    // These are copies because placed refers to the controller's live list, where the indexes
    // shift once the first pattern is cleared.
    engine::Ref<Pattern> first = placed[0], second = placed[1];
    // The second pattern stands at 18.5, so the mark goes to 19.5: past the first two, short of
    // the third at 28.5 or more. Clearing goes by a pattern's x and not its far end, as the second
    // is at least 10 wide.
    clearBehind->transform().SetPosition({second->PositionX() + 1.0f, 0, 0});
    engine::Application::RunFrame();
    // A cleared pattern is kept, inactive, for the next placing of its template.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_TRUE(second->gameObject().activeSelf());
    EXPECT_EQ(track->existingPatterns().size(), 2u);
    engine::Application::RunFrame();
    EXPECT_FALSE(second->gameObject().activeSelf());
    EXPECT_EQ(track->existingPatterns().size(), 1u);
}

TEST_F(PlatformsControllerTest, EveryTemplateIsBuiltTwiceEarlyAndPlacingThenReusesThem) {
    Begin(TutorialState::End);
    const int atStart = track->pool().builtCount();
    // One copy a frame: 20 templates of the pools, two copies each, besides those on the track.
    engine::Application::RunFrames(60);
    const int prepared = track->pool().builtCount();
    // 6 + 6 + 6 + 2 = 20 templates at two copies each make 40, and the starting pattern adds one.
    // The random patterns already on the track are part of the 40.
    EXPECT_EQ(prepared, 40 + 1); // the starting pattern is not among the pools' templates
    EXPECT_GT(prepared, atStart);
    for (int i = 0; i < 12; ++i) {
        // Half a unit past the front pattern clears just that one, so each round gives one copy
        // back and places one, and the track stays at three patterns.
        clearBehind->transform().SetPosition({track->existingPatterns().front()->PositionX() + 0.5f, 0, 0});
        AppendOne();
    }
    EXPECT_EQ(track->pool().builtCount(), prepared);
    // With nothing newly built, the twelve placings must all have come from kept copies.
    EXPECT_GE(track->pool().reusedCount(), 12);
}
