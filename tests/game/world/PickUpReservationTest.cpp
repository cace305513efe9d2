#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/world/Pattern.h"
#include "game/world/PatternPool.h"
#include "game/world/PlatformsController.h"
#include "game/world/SpawnController.h"
#include "game/world/SpawnPoint.h"
#include "tests/game/run/RunSceneTest.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class PickUpReservationTest : public RunSceneTest {
protected:
    /// Fills every spawn point of the pattern, late ones too, as the track and the hero's way do.
    static void FillEverySpawnPoint(Pattern& pattern, SpawnController& spawner) {
        for (SpawnPoint* point : pattern.gameObject().GetComponentsInChildren<SpawnPoint>(true))
            if (point->transform().childCount() == 0)
                spawner.SpawnObject(*point);
    }
};

// The pick-ups kept ready from the pattern library cover what two copies of any shipped pattern on
// the track at once ask for, every spawn point filled (random kinds drawing whichever template
// they like): placing them builds no pick-up. The run's own patterns give theirs back first: the
// reservation is for the patterns the track holds at once, and which ones the run placed is
// random, so with them kept the test asked for more than any track holds on some draws.
TEST_F(PickUpReservationTest, TwoCopiesOfAnyShippedPatternBesideTheTrackBuildNoPickUp) {
    StartRun();
    auto* track = engine::GameObject::FindObjectOfType<PlatformsController>();
    SpawnController* spawner = SpawnController::GetInstance();
    ASSERT_NE(track, nullptr);
    ASSERT_NE(spawner, nullptr);
    // The reservation is built a few a frame: wait until it has stopped growing.
    int built = spawner->builtCount();
    for (int still = 0; still < 30; ++still) {
        engine::Application::RunFrame();
        if (spawner->builtCount() != built) {
            built = spawner->builtCount();
            still = 0;
        }
    }
    ASSERT_GT(built, 0);
    for (const engine::Ref<Pattern>& own : track->existingPatterns())
        if (own)
            for (SpawnPoint* point : own->gameObject().GetComponentsInChildren<SpawnPoint>(true))
                spawner->TakeBack(*point);

    std::vector<PatternTemplateRef> templates;
    for (const auto* list :
         {&track->EasyPatterns, &track->MediumPatterns, &track->HardPatterns, &track->RewardPatterns})
        templates.insert(templates.end(), list->begin(), list->end());
    ASSERT_FALSE(templates.empty());
    PatternPool extra; // copies of its own, far ahead of the hero
    for (const PatternTemplateRef& t : templates) {
        Pattern* a = extra.Take(*t, nullptr);
        Pattern* b = extra.Take(*t, nullptr);
        ASSERT_TRUE(a != nullptr && b != nullptr) << t->file;
        a->SpawnPattern(10'000.0f, false);
        b->SpawnPattern(10'000.0f + t->PatternSizeX, false);
        FillEverySpawnPoint(*a, *spawner);
        FillEverySpawnPoint(*b, *spawner);
        EXPECT_EQ(spawner->builtCount(), built) << t->file << " twice needed more pick-ups than were ready";
        built = spawner->builtCount();
        extra.Give(*a);
        extra.Give(*b);
    }
}

} // namespace
