#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider2D;
}

class CharacterController;
class GameController;

/// The hero's trigger that collects pick-ups: each one touched is offered to the run controller,
/// and only one it takes is collected; a refused one (a magnet or shield it turns down) stays.
class Picker final : public engine::Component {
public:
    /// The hero, whose mouth collected pick-ups fly to; set in the scene.
    engine::Ref<CharacterController> _character;

    /// Pick-ups it collected, and those the run controller refused (for the run report).
    int takenCount() const { return _taken; }
    int refusedCount() const { return _refused; }

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    engine::Ref<GameController> _gameController;
    int _taken = 0;
    int _refused = 0;
};
