#include "game/pickups/Picker.h"

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CrouchColliderChecker.h"
#include "game/player/ProgressManager.h"
#include "tests/game/pickups/PickUpSceneTest.h"

#include <vector>

using engine::GameObject;
using Player::ProgressManager;

using PickerTest = PickUpSceneTest;

TEST_F(PickerTest, TouchedPickUpsScoreTheBalanceValuesAndAreHidden) {
    auto& values = ProgressManager::gameData().pickUpsValue;
    values.SMALL_PICKUP = 3;
    values.MEDIUM_PICKUP = 11;
    values.LARGE_PICKUP = 23;
    values.GIANT_PICKUP = 47;
    values.COIN = 2;
    StartRun();
    const float x = HeroPosition().x;
    std::vector<PickUp*> row;
    float at = x + 3.0f;
    for (const engine::Prefab* p : {&pickUps->BlueFish, &pickUps->PurpleFish, &pickUps->GoldenFish,
                                    &pickUps->GoldenStar, &pickUps->Coin, &pickUps->BigCoin}) {
        row.push_back(PlacePickUp(*p, {at, 0.6f}));
        at += 1.5f;
    }
    ASSERT_TRUE(RunUntil([&] { return HeroPosition().x > at + 1.0f; }, 600));
    Seconds(1.0f); // the last collect clips end
    EXPECT_EQ(gc->currentScore(), 3 + 11 + 23 + 47);
    EXPECT_EQ(gc->currentCoins(), 2 * 2);
    for (PickUp* p : row) {
        EXPECT_TRUE(p->IsCollected()) << p->objectName();
        EXPECT_FALSE(p->gameObject().activeSelf()) << p->objectName();
    }
}

TEST_F(PickerTest, APickUpAppearingOnTheHeroScoresOnce) {
    // A late spawn appears where the hero already is: the picker and the upper body meet it in
    // the same physics step.
    StartRun();
    const engine::Vector2 body = hero->_crouchChecker->transform().position();
    PickUp* p = PlacePickUp(pickUps->GoldenFish, body);
    Seconds(1.0f);
    EXPECT_TRUE(p->IsCollected());
    EXPECT_EQ(gc->currentScore(), ProgressManager::gameData().pickUpsValue.LARGE_PICKUP);
}

TEST_F(PickerTest, ARefusedPowerUpStaysWhereItIsAndCannotBeTouchedAgain) {
    struct Case {
        const char* what;
        const engine::Prefab* pickUp;
        void (*prepare)(CharacterState&);
    };
    const Case cases[] = {
        {"a magnet while shielded", &pickUps->Magnet,
         [](CharacterState& h) { h.TurnOnState(CharacterStateEnum::HasShield); }},
        {"a shield while the magnet is on", &pickUps->Shield, [](CharacterState& h) { h.TurnOnMagnet(); }},
    };
    StartRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(*hero);
        const bool shielded = hero->HasShield(), magnet = hero->MagnetActive();
        const engine::Vector2 at{HeroPosition().x + 3.0f, 0.6f};
        PickUp* p = PlacePickUp(*c.pickUp, at);
        ASSERT_TRUE(RunUntil([&] { return HeroPosition().x > at.x + 2.0f; }, 300));
        EXPECT_TRUE(p->gameObject().activeSelf());
        EXPECT_FALSE(p->IsCollected());
        EXPECT_EQ(engine::Vector2(p->transform().position()), at);
        EXPECT_FALSE(p->PickCollider->enabled()); // touched once: it is never offered again
        EXPECT_EQ(hero->HasShield(), shielded);
        EXPECT_EQ(hero->MagnetActive(), magnet);
        hero->TurnOffMagnet();
        hero->TurnOffShield();
    }
}

TEST_F(PickerTest, HoldsEveryOtherPlayerLayerColliderStandingAndCrouched) {
    // A pick-up touched by any player-layer collider is no longer offered to the picker; one that
    // such a collider reaches before the picker would be lost.
    StartRun();
    auto box = [](const engine::BoxCollider2D& b) {
        const engine::Vector2 c = engine::Vector2(b.transform().position()) + b.offset();
        return std::pair{c - b.size() / 2.0f, c + b.size() / 2.0f};
    };
    auto check = [&](const char* pose) {
        const auto [pMin, pMax] = box(*hero->_picker);
        int others = 0;
        for (auto* b : hero->gameObject().GetComponentsInChildren<engine::BoxCollider2D>(true)) {
            if (b == hero->_picker.get() || b->gameObject().layer() != LayersInfo::WhatIsPlayer)
                continue;
            ++others;
            const auto [min, max] = box(*b);
            constexpr float e = 1e-4f; // edges may coincide
            EXPECT_TRUE(min.x >= pMin.x - e && min.y >= pMin.y - e && max.x <= pMax.x + e &&
                        max.y <= pMax.y + e)
                << pose << ": " << b->objectName() << " reaches out of the picker";
        }
        EXPECT_GE(others, 2) << pose; // the feet and the save checker at least
    };
    check("standing");
    hero->TurnOnState(CharacterStateEnum::CrouchOn);
    ASSERT_TRUE(hero->crouchPressed);
    check("crouched");
}
