/*
 * Runs the main menu screen: its score and coin texts, its show and hide toggle, the run button's
 * shake at random intervals and the hero's purr. Texts are refreshed on the first enable, on each
 * toggle and when authorization completes. The purr plays on the armature handed in through
 * SetZezudArmature, and its coroutine handle doubles as the lock against a second purr.
 */
#include "game/menus/MainScreen.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/app/AppController.h"
#include "game/app/GameInitManager.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/player/ProgressManager.h"

#include <string>

using Player::ProgressManager;
using Zorv::Audio::SoundsAndMusicHolder;
using Zorv::InnerCore::GameInitManager;

void MainScreen::Awake() {
    ExposeOperation("PlayZezudMurrrAnimation", [this] { PlayZezudMurrrAnimation(); });
}

void MainScreen::OnEnable() {
    // The listener stays on through later disables and is removed only in OnDestroy, so it must be
    // added once.
    if (_started)
        return;
    _started = true;
    GameInitManager::onCompleteAuthorization.Add(this, &MainScreen::SetVisualData);
    if (_screenAnimator)
        _screenAnimator->SetTrigger("InitScreen");
    SetNewRunButtonAnimationDelay();
    SetVisualData();
}

void MainScreen::OnDestroy() {
    GameInitManager::onCompleteAuthorization.Remove(this, &MainScreen::SetVisualData);
}

AppController* MainScreen::AppCtrl() {
    // Looked up on first use and again whenever the kept reference is empty.
    if (!_appCtrl)
        _appCtrl = AppController::GetInstance();
    return _appCtrl.get();
}

void MainScreen::SetVisualData() {
    const auto& player = ProgressManager::playerData();
    if (_scoreText)
        _scoreText->SetText(std::to_string(player.HighScore));
    if (_coinsText)
        _coinsText->SetText(std::to_string(player.Currencies.Coins));
}

void MainScreen::SwitchScreen() {
    _state = !_state;
    if (_background)
        _background->SetActive(_state);
    if (_zezudSkins)
        _zezudSkins->SetActive(_state);
    if (_scoreItem)
        _scoreItem->SetEnabled(_state);
    if (_mainScreen)
        _mainScreen->SetEnabled(_state);
    // Refreshed on hiding as well; only the swipe animation and its sound are limited to showing.
    SetVisualData();
    if (!_state)
        return;
    if (!_animatorTriggers.empty() && _screenAnimator) {
        // The upper bound is excluded, so the index stays inside the list; the check above keeps
        // the range from being empty.
        const int index = engine::Random::Range(0, static_cast<int>(_animatorTriggers.size()));
        _screenAnimator->SetTrigger(_animatorTriggers[static_cast<std::size_t>(index)]);
    }
    SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::MainMenuSwipe);
}

void MainScreen::SetNewRunButtonAnimationDelay() {
    // Whole seconds from 5 to 9, both included (the upper bound of Range is excluded).
    _runButtonAnimationDelay =
        static_cast<float>(engine::Random::Range(MIN_SHAKE_DELAY, MAX_SHAKE_DELAY + 1));
}

void MainScreen::Update() {
    // Unscaled time keeps the button shaking even when the game's time scale is 0.
    t += engine::Time::unscaledDeltaTime();
    if (t < _runButtonAnimationDelay)
        return;
    if (_runButtonAnimator)
        _runButtonAnimator->SetTrigger("shake");
    t = 0.0f;
    SetNewRunButtonAnimationDelay();
}

void MainScreen::SetZezudArmature(engine::Armature* armature) { _zezudArmature = armature; }

void MainScreen::PlayZezudMurrrAnimation() {
    // Presses during a running purr are ignored until TryPlayIdle clears the handle.
    if (_hitCoroutine)
        return;
    if (_zezudArmature)
        _zezudArmature->Play("Hit_action", 1);
    _hitCoroutine = StartRoutine(TryPlayIdle());
    SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::ZezudPurr);
}

engine::Routine MainScreen::TryPlayIdle() {
    // Checks every 0.1 seconds and reads the member anew each time, so after a skin change the
    // wait follows the new figure.
    while (_zezudArmature && _zezudArmature->IsPlaying())
        co_await engine::WaitForSeconds{0.1f};
    if (_zezudArmature)
        _zezudArmature->Play("Idle");
    // Unlocks the next purr, also when there is no armature to play.
    _hitCoroutine = {};
}
