#include "game/autopilot/Autopilot.h"

#include "game/run/RunControls.h"
#include "game/world/PatternPrefabsFactory.h"
#include "tests/game/world/TrackSceneTest.h"

using engine::GameObject;

namespace {

/// A bin, a hanging basket and a gap of 3.5 on the hero's way, played by the autopilot through
/// the run controls.
class AutopilotTest : public TrackSceneTest {
protected:
    void SetUp() override {
        groundUntil = 36.0f; // the gap: 36 to 39.5
        TrackSceneTest::SetUp();
        Place(*parts->GetPlatformByType(PlatformType::TripleStaticPlatform), {39.5f + 4.5f, 0, 0});
        Place(*parts->GetPlatformByType(PlatformType::TripleStaticPlatform), {48.5f + 4.5f, 0, 0});
        Place(parts->GetObsticlePrefabByName("TrashBin")->prefab, {12.0f, 0, 0});
        Place(parts->GetObsticlePrefabByName("Swinging")->prefab, {24.0f, 2.95f, 0});
        RunControls::autoplay = true;
        GameObject::Create("Controls")->AddComponent<RunControls>();
        pilot = GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        hero->JumpPressed.Add([this] { ++jumpsTaken; });
        hero->CrouchPressed.Add([this] { ++crouchesTaken; });
    }
    void TearDown() override {
        RunControls::autoplay = false;
        TrackSceneTest::TearDown();
    }

    Autopilot* pilot = nullptr;
    int jumpsTaken = 0;
    int crouchesTaken = 0;
};

} // namespace

TEST_F(AutopilotTest, ItJumpsABinCrouchesUnderABasketAndJumpsAGapThroughThePlayersControls) {
    StartRun();
    const float hp = gc->GetCurrentHp();
    ASSERT_TRUE(RunUntil([this] { return hero->IsDead() || hero->transform().position().x > 50.0f; }, 1500));
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(gc->GetCurrentHp(), hp); // not a single hit
    const Autopilot::Stats& s = pilot->stats();
    EXPECT_GE(s.jumps, 2);    // the bin and the gap at least
    EXPECT_GE(s.crouches, 1); // under the basket
    // Every press went through the controls a player uses: the hero saw each accepted one.
    EXPECT_GE(jumpsTaken, 2);
    EXPECT_LE(jumpsTaken, s.jumps);
    EXPECT_EQ(crouchesTaken, s.crouches);
    EXPECT_GT(pilot->sensor().raysLastSense(), 0);
}

TEST_F(AutopilotTest, InLongRunsItContinuesAfterADeath) {
    pilot->continueAfterDeath = true;
    pilot->continueDelay = 0.5f;
    StartRun();
    hero->SetPlayerDead();
    ASSERT_TRUE(RunUntil([this] { return pilot->stats().continues == 1; }, 600));
    EXPECT_FALSE(hero->IsDead());
    ASSERT_TRUE(RunUntil([this] { return gc->IsCameraFolloving(); }, 600)); // back in the run
}
