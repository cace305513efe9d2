#pragma once

#include "engine/core/Resources.h"
#include "game/character/CharacterController.h"
#include "game/pickups/PickUp.h"
#include "game/pickups/PickUpObjectFactory.h"
#include "game/scenes/PickUpPrefabs.h"
#include "tests/game/world/TrackSceneTest.h"

#include <memory>

/// A flat stretch of run (TrackSceneTest) with the run's pick-up templates at hand.
class PickUpSceneTest : public TrackSceneTest {
protected:
    void SetUp() override {
        TrackSceneTest::SetUp();
        pickUps = MakePickUpPrefabs();
    }
    /// A copy of a pick-up template with its middle at a world point.
    PickUp* PlacePickUp(const engine::Prefab& prefab, engine::Vector2 at) {
        engine::GameObject* go = engine::Resources::Instantiate(prefab);
        go->transform().SetPosition({at.x, at.y, 0.0f});
        return go->GetComponent<PickUp>();
    }
    engine::Vector2 HeroPosition() const { return hero->transform().position(); }
    CharacterController* Controller() const { return hero->GetComponent<CharacterController>(); }

    std::shared_ptr<PickUpObjectFactory> pickUps;
};
