/*
 * Turns the hero's actions into named armature animations and colour changes, and forwards the
 * power-up switches to their effects. Plays go through one helper that remembers the last recorded
 * name; the run and crouch checks and a skin change rely on that name. The invincibility blink is
 * a loop of two tweens, each starting the other from its completion callback until the ended flag
 * is set. Figure, mouth and effects may each be missing, and calls that need them then do nothing
 * or fall back.
 */
#include "game/character/CharacterAnimationController.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/character/BoostDestroyer.h"
#include "game/character/PlayerMagnetController.h"
#include "game/character/ShieldController.h"
#include "game/run/GameSkinObject.h"

using engine::Color;

void CharacterAnimationController::SetFigure(engine::Armature* armature, engine::GameObject* mouth) {
    _characterArmature = armature;
    _characterMouth = mouth;
}

void CharacterAnimationController::SetFigureShown(bool shown) {
    if (_characterArmature && _characterArmature->gameObject().activeSelf() != shown)
        _characterArmature->gameObject().SetActive(shown);
}

void CharacterAnimationController::SetNewSkin(GameSkinObject& skin) {
    // Taken before SetFigure replaces it, since the replay below is for a real change of figure: a
    // first figure, or the same one set again, starts nothing.
    engine::Armature* previous = _characterArmature.get();
    SetFigure(skin.Armature.get(), skin.GetMouth());
    // The new figure takes over whatever the old one was showing.
    if (previous != nullptr && previous != skin.Armature.get() && !_lastAnimName.empty())
        Play(_lastAnimName.c_str(), _lastAnimName == "Run" || _lastAnimName == "Slide_in_action" ? -1 : 1,
             true);
}

bool CharacterAnimationController::CanPlayRun() const {
    // Running waits until the current animation has finished, so a jump or slide-out is not cut
    // short. The name check keeps repeated PlayRun calls from restarting the loop.
    return _characterArmature && _lastAnimName != "Run" && !_characterArmature->IsPlaying();
}

bool CharacterAnimationController::CanPlayCrouch() const {
    // The crouch loop follows a finished "Slide_in". Once PlayCrouching records its own name this
    // turns false, so a caller that asks first starts the loop once.
    return _characterArmature && !_characterArmature->IsPlaying() && _lastAnimName == "Slide_in";
}

void CharacterAnimationController::Play(const char* name, int playTimes, bool record) {
    if (!_characterArmature)
        return;
    _characterArmature->Play(name, playTimes);
    _isAnyAnimPlaying = true;
    if (record)
        _lastAnimName = name;
}

void CharacterAnimationController::PlayRun() {
    if (CanPlayRun())
        Play("Run", -1, true);
}
void CharacterAnimationController::PlayJump() { Play("Jump", 1, true); }

void CharacterAnimationController::PlaySlideIn() {
    if (_boostEffect) {
        engine::Transform& t = _boostEffect->transform();
        t.SetLocalPosition({t.localPosition().x, -0.25f, 0.0f});
    }
    Play("Slide_in", 1, true);
}

void CharacterAnimationController::PlayCrouching() { Play("Slide_in_action", -1, true); }

void CharacterAnimationController::PlaySlideOut() {
    if (_boostEffect) {
        engine::Transform& t = _boostEffect->transform();
        t.SetLocalPosition({t.localPosition().x, 0.08f, 0.0f});
    }
    Play("Slide_out", 1, true);
}

void CharacterAnimationController::PlayIdle() { Play("Idle", 1, true); }
// Not recorded, so a figure swapped in during the hit takes up the animation that came before it.
void CharacterAnimationController::PlayHitAnim() { Play("Hit_action", 1, false); }

void CharacterAnimationController::StopAllInimations() {
    // The last name is kept, so a later skin change still replays it.
    if (_characterArmature)
        _characterArmature->StopAll();
    _isAnyAnimPlaying = false;
}

void CharacterAnimationController::SwitchShield(bool state) {
    if (_shield)
        _shield->SwitchShield(state);
}

void CharacterAnimationController::SwitchMagnet() {
    if (_magnet)
        _magnet->TurnOnMagnet();
}

void CharacterAnimationController::TurnOffMagnet() {
    if (_magnet)
        _magnet->TurnOffMagnet();
}

void CharacterAnimationController::SwitchBoostBubble(bool state) {
    if (_boostEffect)
        _boostEffect->SwitchBoost(state);
}

void CharacterAnimationController::SwitchRocketTail(bool state) {
    if (_rocketTail)
        _rocketTail->SetActive(state);
}

Color CharacterAnimationController::MaterialColor() const {
    // The blink tweens start from the colour now showing, so a blink that replaces another
    // continues without a jump.
    return _characterArmature ? _characterArmature->GetColor() : _mainColor;
}

void CharacterAnimationController::Fade() {
    // A blink that starts while one runs replaces it: two cycles would fight over the colour.
    engine::Tween::StopByName(gameObject(), "ColorChange");
    engine::Tween::StopByName(gameObject(), "ColorChangeMain");
    // The tweens run on this component's own object and end with it, so they hold a plain
    // pointer, which fits std::function's own room: a blink allocates nothing.
    engine::TweenOptions o;
    o.name = "ColorChange";
    o.time = 0.3f;
    o.easeType = engine::EaseType::easeInOutCubic;
    CharacterAnimationController* self = this;
    // Completion drives the cycle: 0.3 s to the blink colour, OnCompleteFade, 0.3 s back,
    // OnCompleteMain, then Fade again, or 0.6 s a pulse.
    o.onComplete = [self] { self->OnCompleteFade(); };
    engine::Tween::ValueTo(gameObject(), MaterialColor(), _targetColor, o,
                           [self](Color c) { self->BlinkZezudColor(c); });
}

void CharacterAnimationController::ToMainColor() {
    engine::TweenOptions o;
    o.name = "ColorChangeMain";
    o.time = 0.3f;
    o.easeType = engine::EaseType::easeInOutCubic;
    CharacterAnimationController* self = this;
    o.onComplete = [self] { self->OnCompleteMain(); };
    engine::Tween::ValueTo(gameObject(), MaterialColor(), _mainColor, o,
                           [self](Color c) { self->BlinkZezudColor(c); });
}

void CharacterAnimationController::OnCompleteFade() {
    // The ended flag is read when a half completes, so the blink can outlast invincibility by up
    // to 0.3 s. Ending on the way to the blink colour snaps back to normal here; ending on the way
    // back lets that half finish, and OnCompleteMain starts no other.
    if (_invincibilityEnded)
        SetNormalTextureColor();
    else
        ToMainColor();
}

void CharacterAnimationController::OnCompleteMain() {
    if (!_invincibilityEnded)
        Fade();
}

void CharacterAnimationController::BlinkZezudColor(Color color) {
    if (_characterArmature)
        _characterArmature->SetColor(color);
}

void CharacterAnimationController::SetNormalTextureColor() { BlinkZezudColor(_mainColor); }

void CharacterAnimationController::CharacterInvincible() {
    // Cleared before the blink starts: a flag left set from the last invincibility would end the
    // cycle after its first half.
    _invincibilityEnded = false;
    Fade();
}

void CharacterAnimationController::StopAllCorout() {
    StopAllRoutines();
    SetNormalTextureColor();
}

engine::Vector2 CharacterAnimationController::GetMouthPostion() const {
    // Without a mouth point the hero's own position stands in, so callers get a usable point for
    // any skin.
    if (!_characterMouth)
        return transform().position();
    return _characterMouth->transform().position();
}

void CharacterAnimationController::Awake() {
    // Passes the shield's event on through this component's own, so listeners here need not know
    // the shield. OnDestroy removes the same pair.
    if (_shield)
        _shield->ShieldDisabled.Add(this, &CharacterAnimationController::CallShieldDisabled);
}

void CharacterAnimationController::OnDestroy() {
    // The figure is an object of its own, so the tint is reset in case it outlives this component
    // in the middle of a blink.
    SetNormalTextureColor();
    if (_shield)
        _shield->ShieldDisabled.Remove(this, &CharacterAnimationController::CallShieldDisabled);
}
