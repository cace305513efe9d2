/*
 * Tests how pick-ups are pulled, collected, animated and hidden. The tests place copies of the
 * templates at known points, set them going through a magnet field, through contact with the hero
 * or by calling AnimatePickUp directly, then run frames. Afterwards they read position, animator
 * state, score and visibility. Where contact matters, StartRun comes first and the pick-up lies
 * ahead of the hero, so his running brings the two together. One test uses the fuller run fixture,
 * because it listens for sounds.
 */
#include "game/pickups/PickUp.h"

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/app/LayersInfo.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/player/ProgressManager.h"
#include "tests/game/pickups/PickUpSceneTest.h"
#include "tests/game/run/RunSceneTest.h"

#include <cmath>
#include <set>
#include <string>

using engine::GameObject;
using PawBolt::Sounds::SFXSounds;
using Zorv::Audio::SoundsAndMusicHolder;

using PickUpTest = PickUpSceneTest;

namespace {

/// A magnet field: a trigger on a body of its own (a still, weightless dynamic body, since Box2D
/// lets only dynamic bodies meet the pick-ups' static ones).
GameObject* MagnetField(engine::Vector2 at, int layer) {
    GameObject* go = GameObject::Create("MagnetField");
    go->SetLayer(layer);
    go->transform().SetPosition({at.x, at.y, 0.0f});
    go->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0.0f);
    auto* field = go->AddComponent<engine::CircleCollider2D>();
    // Wider than the largest tested distance of 2, so a pick-up's middle lies inside the field
    // from the start.
    field->SetRadius(3.0f);
    field->SetIsTrigger(true);
    return go;
}

} // namespace

TEST_F(PickUpTest, TheMagnetPullsBySpeedOverDistancePerStep) {
    struct Case {
        const char* what;
        float distance;
        int layer;
        bool magnitable;
        float expectedStep; // in the first physics step that sees it inside
    };
    // Speed 15: 15 / d x 0.02 s per step.
    const Case cases[] = {
        {"at 1 unit", 1.0f, LayersInfo::WhatIsMagnet, true, 0.3f},
        {"at twice the distance, half the step", 2.0f, LayersInfo::WhatIsMagnet, true, 0.15f},
        {"not magnitable", 1.0f, LayersInfo::WhatIsMagnet, false, 0.0f},
        {"a field on another layer", 1.0f, 0, true, 0.0f},
    };
    // The cases lie 10 units apart, out of reach of one another's 3-unit fields.
    float x = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickUp* p = PlacePickUp(pickUps->BlueFish, {x, 4.0f});
        ASSERT_FLOAT_EQ(p->Speed, 15.0f);
        p->Magnitable = c.magnitable;
        GameObject* field = MagnetField({x + c.distance, 4.0f}, c.layer);
        const engine::Vector3 start = p->transform().position();
        // Stops at the first change of x, so the difference measured below is a single step: 15 /
        // 1 x 0.02 = 0.3, or 15 / 2 x 0.02 = 0.15. The cases that expect 0 never meet the
        // condition and use up the limit, which is why the result is not asserted.
        RunUntil([&] { return p->transform().position().x != start.x; }, 20);
        const engine::Vector3 moved = p->transform().position();
        EXPECT_NEAR(moved.x - start.x, c.expectedStep, 1e-4f);
        EXPECT_FLOAT_EQ(moved.y, start.y); // straight toward the field's middle
        engine::Object::DestroyImmediate(field);
        engine::Object::DestroyImmediate(&p->gameObject());
        x += 10.0f;
    }
}

TEST_F(PickUpTest, TheUpperBodyRunsTheSameCollectSequenceAsThePickerButLeavesBoosts) {
    // What one collection looked like from outside. The defaulted comparison covers all the
    // fields, so two equal records mean the same flight, end, score and animator states.
    struct Seen {
        bool collected = false, flew = false, reachedMouth = false, hidden = false;
        int score = 0;
        std::set<std::string> states;
        bool operator==(const Seen&) const = default;
    };
    auto collect = [&](const engine::Prefab& prefab, bool picker) {
        // The switch stays as set after the call, so each call states it anew.
        hero->_picker->SetEnabled(picker);
        // The score carries on between calls; only the difference belongs to this pick-up.
        const int before = gc->currentScore();
        // High enough that only the picker and the upper body reach it, not the feet.
        PickUp* p = PlacePickUp(prefab, {HeroPosition().x + 3.0f, 0.95f});
        Seen seen;
        // Runs a fixed number of frames instead of stopping at the collection, so that the flight,
        // the clip and the hiding all fall inside the record.
        for (int i = 0; i < 150; ++i) {
            engine::Application::RunFrame();
            if (p->IsEating()) {
                seen.flew = true;
                // The mouth moves with the running hero, so both points are read in the same
                // frame.
                const float d =
                    engine::Vector2::Distance(p->transform().position(), Controller()->GetMouthPostion());
                // Once true it stays true, as the pick-up need be near the mouth in one frame
                // only.
                seen.reachedMouth = seen.reachedMouth || d < 0.05f;
            }
            // States are noted only while the pick-up is shown.
            if (p->gameObject().activeSelf())
                seen.states.insert(std::string(p->_animator->currentStateName()));
        }
        seen.collected = p->IsCollected();
        seen.hidden = !p->gameObject().activeSelf();
        seen.score = gc->currentScore() - before;
        return seen;
    };
    StartRun();
    const Seen byPicker = collect(pickUps->GoldenFish, true);
    const Seen byUpperBody = collect(pickUps->GoldenFish, false);
    // Checks the picker's record by itself first; otherwise two records in which nothing happened
    // would also pass as equal below.
    EXPECT_TRUE(byPicker.collected && byPicker.flew && byPicker.reachedMouth && byPicker.hidden);
    EXPECT_EQ(byPicker.score, Player::ProgressManager::gameData().pickUpsValue.LARGE_PICKUP);
    EXPECT_TRUE(byPicker.states.count("EatLarge"));
    EXPECT_EQ(byUpperBody, byPicker);

    // The picker is off here, so only the upper body could have taken the boost.
    const Seen boost = collect(pickUps->Boost, false);
    EXPECT_FALSE(boost.collected);
    EXPECT_FALSE(boost.hidden);
}

TEST_F(PickUpTest, EveryTemplateEndsHiddenOnceCollected) {
    const engine::Prefab* all[] = {&pickUps->GoldenFish, &pickUps->BlueFish,    &pickUps->RedFish,
                                   &pickUps->PurpleFish, &pickUps->OrangeRound, &pickUps->GreenBean,
                                   &pickUps->BlueSquare, &pickUps->PinkArrow,   &pickUps->GoldenStar,
                                   &pickUps->Brocoly,    &pickUps->Coin,        &pickUps->BigCoin,
                                   &pickUps->Boost,      &pickUps->Magnet,      &pickUps->Shield};
    std::vector<PickUp*> placed;
    float x = 10.0f;
    for (const engine::Prefab* prefab : all) {
        // x grows before it is used: the first pick-up stands at 12, the next at 14.
        PickUp* p = PlacePickUp(*prefab, {x += 2.0f, 4.0f});
        EXPECT_TRUE(p->_animator && p->_animator->hasController()) << prefab->name;
        EXPECT_EQ(p->gameObject().layer(), LayersInfo::WhatIsPickUp) << prefab->name;
        EXPECT_TRUE(p->PickCollider && p->PickCollider->isTrigger()) << prefab->name;
        // Starts the collection without any contact, so no run is needed.
        p->AnimatePickUp(Controller());
        placed.push_back(p);
    }
    // Opened after the loop, so it counts the warnings of the frames that follow.
    engine::LogCapture log;
    Seconds(1.5f);
    for (PickUp* p : placed)
        EXPECT_FALSE(p->gameObject().activeSelf())
            << p->objectName() << " still shown in " << p->_animator->currentStateName();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u); // every clip event found its operation
}

using PickUpRunTest = RunSceneTest;

TEST_F(PickUpRunTest, AMediumCrackerSoundsMediumButPlaysTheLargeCollectClip) {
    // This fixture is not PickUpSceneTest, so the templates are made here.
    auto templates = MakePickUpPrefabs();
    auto collect = [](const engine::Prefab& prefab, float x) {
        GameObject* go = engine::Resources::Instantiate(prefab);
        go->transform().SetPosition({x, 6.0f, 0.0f});
        auto* p = go->GetComponent<PickUp>();
        p->AnimatePickUp(nullptr);
        engine::Application::RunFrame();
        return std::string(p->_animator->currentStateName());
    };
    const std::string medium = collect(templates->PurpleFish, 30.0f);
    // Both sound checks must come before the golden fish is collected, since that one starts the
    // large sound.
    EXPECT_TRUE(SoundsAndMusicHolder::isAnyPlaying(SFXSounds::MediumCrackerSound));
    EXPECT_FALSE(SoundsAndMusicHolder::isAnyPlaying(SFXSounds::LargeCrackerSound));
    const std::string large = collect(templates->GoldenFish, 32.0f);
    EXPECT_TRUE(SoundsAndMusicHolder::isAnyPlaying(SFXSounds::LargeCrackerSound));
    EXPECT_EQ(medium, "EatLarge");
    EXPECT_EQ(large, medium);
}

TEST_F(PickUpTest, AHugeCrackerBlobsUpAndBackShrinkingThenHides) {
    PickUp* p = PlacePickUp(pickUps->GoldenStar, {10.0f, 3.0f});
    p->AnimatePickUp(Controller());
    float highest = 3.0f;
    // Divided by 60 below to give seconds: the expected 0.4 s is 24 frames, with 3 frames of
    // tolerance.
    int frames = 0;
    // The limit ends the loop even if the pick-up is never hidden.
    while (p->gameObject().activeSelf() && frames < 120) {
        engine::Application::RunFrame();
        highest = std::max(highest, p->transform().position().y);
        ++frames;
    }
    // The start height 3 plus a rise of 1.2.
    EXPECT_NEAR(highest, 4.2f, 0.011f);
    EXPECT_NEAR(p->transform().position().y, 3.0f, 0.011f);
    EXPECT_LT(p->transform().localScale().x, 0.9f);
    // Up 1.2 at 6 a second, back at 12, then 0.1 s: hidden by the blob, before the clip's end.
    EXPECT_NEAR(frames / 60.0f, 0.2f + 0.1f + 0.1f, 3.0f / 60.0f);
}
