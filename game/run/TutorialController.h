#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/player/TutorialState.h"

class UIController;
class CharacterState;

/// The first run's lessons: two zones of the tutorial stretch each slow the game almost to a
/// standstill and show a hint, to jump and then to crouch. A hint ends when the player does it
/// or after 3 s of real time; after the second the finished tutorial is stored and saved.
class TutorialController final : public engine::Component {
public:
    using TutorialState = ZorvGames::InnerPlayer::TutorialState;

    static TutorialController* Instance() { return _instance.get(); }

    // Set in the scene.
    engine::Ref<UIController> UiController;

    engine::Event<TutorialState> StateActivated;

    /// Advances (the trigger zones call it).
    void ResolveState();
    void JumpPressed();
    void CrouchPressed();
    void TimeRunnedOut();
    void StopTime();
    void ResumeTime();

    TutorialState currentState() const { return _currentState; }
    bool waiting() const { return _stopTime; }
    float waitedTime() const { return _curTime; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    CharacterState* Hero();

    static inline engine::Ref<TutorialController> _instance;

    TutorialState _currentState = TutorialState::Start;
    bool _stopTime = false;
    bool _resumeTime = false;
    float _maxTime = 3.0f;
    float _curTime = 0.0f;
    float _time = 1.0f;
    engine::Ref<CharacterState> _hero;
};
