#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine

class CharacterState;
class GameController;

/// The hero's magnet: grows the magnet field around him, keeps it at full size for five seconds
/// and shrinks it away, then tells the hero's state machine that the magnet is over. The field is
/// a trigger on the magnet layer; pick-ups inside it pull themselves toward it. Timing is in real
/// seconds and stands still while the run is paused or the time scale is 0.
class PlayerMagnetController final : public engine::Component {
public:
    /// The step run every frame for the current phase; null while the magnet is off.
    using MagnetState = void (PlayerMagnetController::*)();

    // Set in the scene.
    /// The field's particle effect (played with its child effects at full size).
    engine::Ref<engine::ParticleSystem> _visuals;
    /// The field: a trigger collider on the magnet layer whose size is the reach.
    engine::Ref<engine::GameObject> _magnet;
    float _magnetAppearTime = 0.3f; // seconds of the grow phase
    float _magnetHideTime = 0.4f;   // seconds of the shrink phase

    bool isActive = false;

    /// Starts the magnet, or restarts it from the grow phase: a field still at full size passes
    /// to the active phase in the first frame, so a second magnet renews the five seconds.
    void TurnOnMagnet();
    /// Stops the magnet at once, without the shrink phase.
    void TurnOffMagnet();

    // The phase steps, run by the per-frame update.
    void MagnetAppear();
    void MagnetActive();
    void MagnetHide();

    MagnetState currentState() const { return _currentState; }
    float curTime() const { return _curTime; }
    /// Magnets started, and magnets that ran their whole course (for the run report).
    int turnedOnCount() const { return _turnedOn; }
    int ranOutCount() const { return _ranOut; }

    void Awake() override;
    void Update() override;

private:
    bool IsStopped();

    engine::Ref<CharacterState> _charState;
    engine::Ref<GameController> _gameController;
    float _curTime = 0.0f;
    float _magnetActiveTime = 5.0f;
    engine::Vector3 _fullScale{1.0f, 1.0f, 0.0f};
    MagnetState _currentState = nullptr;
    int _turnedOn = 0;
    int _ranOut = 0;
};
