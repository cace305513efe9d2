#pragma once

#include "engine/anim/Armature.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <string>

class GameSkinObject;
class BoostDestroyer;
class PlayerMagnetController;
class ShieldController;

/// The hero's look: plays the named animations of his armature, pulses his colour while he is
/// invincible, shows and hides the power-up effects and knows where his mouth is.
class CharacterAnimationController final : public engine::Component {
public:
    // Set in the scene.
    engine::Color _targetColor{1.0f, 0.45f, 0.45f, 1.0f}; // the blink colour
    engine::Color _mainColor = engine::Color::white();    // the hero's normal colour
    /// The magnet and the shield, which time their own effects; the other power-up effects are
    /// shown while their power-up lasts.
    engine::Ref<PlayerMagnetController> _magnet;
    engine::Ref<ShieldController> _shield;
    engine::Ref<engine::GameObject> _rocketTail;
    engine::Ref<BoostDestroyer> _boostEffect;

    /// Raised when the shield effect ends by itself (passed on from the shield).
    engine::Event<> ShieldDisabled;

    /// The figure of the run's skin: its armature and its mouth point.
    void SetFigure(engine::Armature* armature, engine::GameObject* mouth);
    /// Shows or hides the hero's figure (hidden while a dead hero waits at the spawn point for a
    /// save, which wide screens show).
    void SetFigureShown(bool shown);
    /// The skin resolver's choice: drive that figure and use its mouth point.
    void SetNewSkin(GameSkinObject& skin);
    engine::Armature* armature() const { return _characterArmature.get(); }

    void SetInvincibilityEnded(bool ended) { _invincibilityEnded = ended; }
    bool CanPlayRun() const;
    bool CanPlayCrouch() const;
    const std::string& lastAnimName() const { return _lastAnimName; }

    void PlayRun();
    void PlayJump();
    void PlaySlideIn();
    void PlayCrouching();
    void PlaySlideOut();
    void PlayIdle();
    void PlayHitAnim();
    void StopAllInimations();

    void SwitchShield(bool state);
    void SwitchMagnet();
    void TurnOffMagnet();
    void SwitchBoostBubble(bool state);
    void SwitchRocketTail(bool state);

    // The blink cycle.
    void Fade();
    void ToMainColor();
    void OnCompleteFade();
    void OnCompleteMain();
    void BlinkZezudColor(engine::Color color);
    void SetNormalTextureColor();
    void CharacterInvincible();
    void StopAllCorout();

    /// The centre of the hero's mouth in the world.
    engine::Vector2 GetMouthPostion() const;
    void CallShieldDisabled() { ShieldDisabled.Invoke(); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Color MaterialColor() const;
    void Play(const char* name, int playTimes, bool record);

    engine::Ref<engine::Armature> _characterArmature;
    engine::Ref<engine::GameObject> _characterMouth;
    bool _invincibilityEnded = false;
    bool _isAnyAnimPlaying = false;
    std::string _lastAnimName;
};
