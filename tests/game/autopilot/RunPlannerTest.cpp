/*
 * Plays whole runs over three tracks and, whenever the autopilot has planned, has the same
 * decision made twice: by its own planner and by a copy with the shortcuts turned off. Both get
 * the sensor, snapshot, action delay and hint of the autopilot's last look, so any difference
 * comes from the shortcuts. Counters gathered on the way make sure that the comparison happened
 * often enough and that the track contained the kind of motion it promises.
 */
#include "game/autopilot/Autopilot.h"
#include "game/run/RunControls.h"
#include "game/world/MovingPlatform.h"
#include "game/world/PatternPrefabsFactory.h"
#include "tests/game/world/TrackSceneTest.h"

#include <string>

using engine::GameObject;

namespace {

/// A stretch of track the autopilot plays, and whether something on it moves along a line (the
/// planner's general loop; a world without works through the still world's own).
struct Track {
    const char* name;
    // The x where the street ends; the platforms placed by build carry on behind the hole.
    float groundUntil;
    void (*build)(TrackSceneTest& scene, PatternPrefabsFactory& parts);
    // The expected answer, checked at the end against what the sensor saw, so a track cannot
    // silently exercise the wrong loop.
    bool moves;
};

class RunPlannerTest : public TrackSceneTest, public testing::WithParamInterface<Track> {
protected:
    // The order matters: groundUntil is set before the base class builds the scene, and build
    // comes after it because it uses the parts that are there by then.
    void SetUp() override {
        groundUntil = GetParam().groundUntil;
        TrackSceneTest::SetUp();
        GetParam().build(*this, *parts);
        RunControls::autoplay = true;
        GameObject::Create("Controls")->AddComponent<RunControls>();
        pilot = GameObject::Create("Autopilot")->AddComponent<Autopilot>();
    }
    // The autoplay flag is static and would carry over into the next test.
    void TearDown() override {
        RunControls::autoplay = false;
        TrackSceneTest::TearDown();
    }

public:
    using TrackSceneTest::Place;
    Autopilot* pilot = nullptr;
};

// Compares with plain ==, without a tolerance, because the shortcuts must give identical results.
// The number of simulated plans counts too, so a shortcut may make a plan cheaper but may not
// leave one out.
bool Same(const RunPlanner::Decision& a, const RunPlanner::Decision& b) {
    return a.wait == b.wait && a.plan.jumpAt == b.plan.jumpAt && a.plan.secondJumpAt == b.plan.secondJumpAt &&
           a.plan.crouchAt == b.plan.crouchAt && a.plan.crouchFor == b.plan.crouchFor &&
           a.outcome.end == b.outcome.end && a.outcome.survived == b.outcome.survived &&
           a.outcome.clearance == b.outcome.clearance && a.outcome.value == b.outcome.value &&
           a.outcome.hazardClose == b.outcome.hazardClose && a.simulated == b.simulated;
}

std::string Describe(const RunPlanner::Decision& d) {
    return "wait " + std::to_string(d.wait) + " jump " + std::to_string(d.plan.jumpAt) + "/" +
           std::to_string(d.plan.secondJumpAt) + " crouch " + std::to_string(d.plan.crouchAt) + " value " +
           std::to_string(d.outcome.value) + " clearance " + std::to_string(d.outcome.clearance) + " plans " +
           std::to_string(d.simulated);
}

} // namespace

// The planner's shortcuts (follow-ups and later plans played on from the plain run's walk, the
// still world's own loop going only through the bodies near the hero) must decide exactly as
// playing every plan from its start does, on the frames of a real run over walls, gaps, falling
// and moving platforms and hazards.
TEST_P(RunPlannerTest, ItsShortcutsDecideExactlyAsPlayingEveryPlanFromItsStart) {
    StartRun();
    int planned = 0, searched = 0;
    bool sawMoving = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            const Autopilot::Look& look = pilot->lastLook();
            if (look.planned) {
                // A copy, so turning the shortcuts off leaves the planner that steers the run as
                // it was.
                RunPlanner reference = pilot->planner();
                reference.shortcuts = false;
                const RunPlanner::Decision fast =
                    pilot->planner().Decide(pilot->sensor(), look.snapshot, look.actionDelay, look.hint);
                const RunPlanner::Decision full =
                    reference.Decide(pilot->sensor(), look.snapshot, look.actionDelay, look.hint);
                EXPECT_TRUE(Same(fast, full))
                    << "at x " << look.snapshot.x << ": " << Describe(fast) << " against " << Describe(full);
                if (!Same(fast, full))
                    return true; // one is enough
                ++planned;
                // One simulated plan means the plain run was good enough; more than one means that
                // alternatives were tried.
                searched += full.simulated > 1 ? 1 : 0;
            }
            // Falling platforms are left out although they can move straight too, which is why the
            // track with one still expects false.
            for (int i = 0; i < pilot->sensor().count(); ++i)
                sawMoving = sawMoving || (pilot->sensor().body(i).motion == TrackSensor::Motion::Straight &&
                                          !pilot->sensor().body(i).fallsWhenLanded);
            // A death also ends the run without failing it; the count of planned looks below
            // catches a run that ended too early. The goal of 56 lies on the last platform of
            // every track, which ends at 57.5 or 58.
            return hero->IsDead() || hero->transform().position().x > 56.0f;
        },
        2400));
    EXPECT_GT(planned, 200);
    EXPECT_GT(searched, 10) << "the track should make it look past the plain run";
    EXPECT_EQ(sawMoving, GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, RunPlannerTest,
    testing::Values(
        Track{"BinBasketAndGap", 36.0f,
              [](TrackSceneTest& scene, PatternPrefabsFactory& parts) {
                  // The scene passed in is the fixture itself, so the downcast holds. It is needed
                  // because RunPlannerTest makes Place public.
                  auto& s = static_cast<RunPlannerTest&>(scene);
                  // A triple platform is 9 long, so this one starts at 44 - 4.5 = 39.5 and leaves
                  // a gap of 3.5 after 36. It ends at 48.5, where the next begins.
                  s.Place(*parts.GetPlatformByType(PlatformType::TripleStaticPlatform), {44.0f, 0, 0});
                  s.Place(*parts.GetPlatformByType(PlatformType::TripleStaticPlatform), {53.0f, 0, 0});
                  s.Place(parts.GetObsticlePrefabByName("TrashBin")->prefab, {12.0f, 0, 0});
                  s.Place(parts.GetObsticlePrefabByName("Swinging")->prefab, {24.0f, 2.95f, 0});
              },
              false},
        Track{"RaisedBlockAndFallingPlatform", 33.0f,
              [](TrackSceneTest& scene, PatternPrefabsFactory& parts) {
                  auto& s = static_cast<RunPlannerTest&>(scene);
                  // A block standing on the street: a wall to jump up, then a drop back down.
                  s.Place(*parts.GetPlatformByType(PlatformType::SingleStaticPlatform), {16.0f, 1.5f, 0});
                  // Stands in the hole between the street's end at 33 and the next platform's edge
                  // at 44.5 - 4.5 = 40.
                  s.Place(*parts.GetPlatformByType(PlatformType::FallingPlatform), {36.0f, 0, 0});
                  s.Place(*parts.GetPlatformByType(PlatformType::TripleStaticPlatform), {44.5f, 0, 0});
                  s.Place(*parts.GetPlatformByType(PlatformType::TripleStaticPlatform), {53.5f, 0, 0});
              },
              false},
        Track{"StoneAndFerry", 30.0f,
              [](TrackSceneTest& scene, PatternPrefabsFactory& parts) {
                  auto& s = static_cast<RunPlannerTest&>(scene);
                  s.Place(parts.GetObsticlePrefabByName("Stone")->prefab, {18.0f, 0.45f, 0});
                  GameObject* ferry =
                      s.Place(*parts.GetPlatformByType(PlatformType::SingleMovingPlatform), {33.0f, 0, 0});
                  auto* platform = ferry->GetComponent<MovingPlatform>();
                  // Motion along x only, which the sensor reports as a straight line; this is what
                  // the track's final true stands for.
                  platform->Target = {3.0f, 0.0f, 0.0f};
                  platform->MoveType = MovementType::Loop;
                  platform->MoveOnStart = true;
                  platform->TimeForAnimation = 1.0f;
                  s.Place(*parts.GetPlatformByType(PlatformType::TripleStaticPlatform), {44.5f, 0, 0});
                  s.Place(*parts.GetPlatformByType(PlatformType::TripleStaticPlatform), {53.5f, 0, 0});
              },
              true}),
    [](const testing::TestParamInfo<Track>& info) { return std::string(info.param.name); });
