#include "game/pickups/Picker.h"

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CrouchColliderChecker.h"
#include "game/player/ProgressManager.h"
#include "tests/game/pickups/PickUpSceneTest.h"

#include <cstdint>
#include <string>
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

namespace {

/// Put on a pick-up: which of the hero's colliders began to touch it, and in which physics step.
class TouchLog final : public engine::Component {
public:
    struct Touch {
        std::string collider;
        std::int64_t step;
    };
    std::vector<Touch> touches;
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        touches.push_back({other.gameObject().name(), engine::Time::fixedStepCount()});
    }
};

} // namespace

TEST_F(PickerTest, ThePickerDecidesAPickUpBothBeginToTouchInOneStepWhicheverComesFirst) {
    // A pick-up that appears on the hero's upper body is met by the upper body and the picker in
    // the same step, in an order that only the physics world's broad phase decides: the picker's
    // answer stands either way, and the upper body swallows only what the picker did not touch.
    auto& values = ProgressManager::gameData().pickUpsValue;
    StartRun();
    Picker* picker = hero->_picker->GetComponent<Picker>();
    CrouchColliderChecker* upper = hero->_crouchChecker.get();
    ASSERT_NE(picker, nullptr);
    struct Place {
        const char* what;
        engine::Vector2 offset; // from the upper body's middle
        bool renewPicker;       // the picker's shape is made again first (a new broad-phase entry)
    };
    const Place places[] = {
        {"on the upper body", {0.0f, 0.0f}, false},
        {"on the upper body, picker renewed", {0.0f, 0.0f}, true},
        {"a little ahead", {0.15f, 0.05f}, false},
        {"a little ahead, picker renewed", {0.15f, 0.05f}, true},
        {"a little behind", {-0.1f, -0.05f}, false},
        {"a little behind, picker renewed", {-0.1f, -0.05f}, true},
    };
    bool pickerFirst = false, upperFirst = false;
    for (const Place& place : places) {
        for (bool refused : {false, true}) {
            SCOPED_TRACE(std::string(place.what) + (refused ? ", a refused shield" : ", a fish"));
            if (place.renewPicker) {
                hero->_picker->SetEnabled(false);
                hero->_picker->SetEnabled(true);
                engine::Application::RunFrames(2);
            }
            if (refused)
                hero->TurnOnMagnet(); // a shield is refused while the magnet is on
            const int score = gc->currentScore(), taken = picker->takenCount();
            const int refusals = picker->refusedCount(), eaten = upper->pickUpsTaken();
            const engine::Vector2 at = engine::Vector2(upper->transform().position()) + place.offset;
            PickUp* p = PlacePickUp(refused ? pickUps->Shield : pickUps->GoldenFish, at);
            auto* log = p->gameObject().AddComponent<TouchLog>();
            ASSERT_TRUE(RunUntil([&] { return !log->touches.empty(); }, 10));
            engine::Application::RunFrames(2);
            std::vector<std::string> touchers; // in the first step that touched it
            for (const auto& t : log->touches)
                if (t.step == log->touches.front().step &&
                    (t.collider == "Picker" || t.collider == "CrouchChecker"))
                    touchers.push_back(t.collider);
            ASSERT_EQ(touchers.size(), 2u) << "both should begin to touch it in one step";
            (touchers.front() == "Picker" ? pickerFirst : upperFirst) = true;
            EXPECT_EQ(upper->pickUpsTaken(), eaten);
            if (refused) {
                EXPECT_EQ(picker->refusedCount(), refusals + 1);
                EXPECT_FALSE(p->IsCollected());
                EXPECT_FALSE(hero->HasShield());
                EXPECT_TRUE(hero->MagnetActive());
                hero->TurnOffMagnet();
            } else {
                EXPECT_EQ(picker->takenCount(), taken + 1);
                EXPECT_TRUE(p->IsCollected());
                EXPECT_EQ(gc->currentScore(), score + values.LARGE_PICKUP);
            }
            Seconds(0.5f);
        }
    }
    EXPECT_TRUE(pickerFirst) << "no place had the picker's callback first";
    EXPECT_TRUE(upperFirst) << "no place had the upper body's callback first";
}

TEST_F(PickerTest, TheUpperBodyTakesWhatThePickerDoesNotTouch) {
    // With the picker switched off the upper body alone meets pick-ups: it takes them after the
    // step, and swallows a power-up the run controller would refuse.
    auto& values = ProgressManager::gameData().pickUpsValue;
    StartRun();
    CrouchColliderChecker* upper = hero->_crouchChecker.get();
    hero->_picker->SetEnabled(false);
    hero->TurnOnMagnet();
    const int score = gc->currentScore();
    PickUp* fish = PlacePickUp(pickUps->GoldenFish, upper->transform().position());
    PickUp* shield = PlacePickUp(pickUps->Shield, engine::Vector2(upper->transform().position()) +
                                                      engine::Vector2{0.6f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return fish->IsCollected() && shield->IsCollected(); }, 60));
    EXPECT_EQ(upper->pickUpsTaken(), 2);
    EXPECT_EQ(gc->currentScore(), score + values.LARGE_PICKUP);
    EXPECT_FALSE(hero->HasShield()); // refused, but eaten
    EXPECT_EQ(hero->_picker->GetComponent<Picker>()->takenCount(), 0);
}
