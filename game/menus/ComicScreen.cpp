/*
 * Runs the two-part comic as a toggle. Showing it starts a short delay before the first part and,
 * when opened from play, a background load of the run scene with its activation held back. The
 * next button first brings up the second part; pressed again, it raises the settings event or
 * releases the held load, waiting behind a spinner if that is not ready. Hiding resets the parts
 * but keeps the load.
 */
#include "game/menus/ComicScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "game/player/ProgressManager.h"

using Player::ProgressManager;

namespace {
/// The progress at which a held background load is ready and waits for its activation.
constexpr float kLoadedAndHeld = 0.9f;
} // namespace

void ComicScreen::Awake() {
    ExposeOperation("GoToMainScene", [this] { GoToMainScene(); });
    ExposeOperation("SetComicSkiped", [this] { SetComicSkiped(); });
    ExposeOperation("ShowNextButton", [this] { ShowNextButton(); });
    ExposeOperation("ShowSkipButton", [this] { ShowSkipButton(); });
}

void ComicScreen::ComicFromPlay() {
    // Set before the switch, which reads it to decide on the load and the skip button.
    _settingsShow = false;
    SwitchScreen();
}

void ComicScreen::ComicFromSettings() {
    _settingsShow = true;
    SwitchScreen();
}

void ComicScreen::SwitchScreen() {
    _state = !_state;
    if (_screenCanvas)
        _screenCanvas->SetEnabled(_state);
    if (!_state) {
        // Hidden: the parts and buttons go, so the next showing starts from the first part.
        for (auto* part :
             {_firstPart.get(), _secondPart.get(), _nextButton.get(), _skipButton.get(), _spinner.get()})
            if (part != nullptr)
                part->SetActive(false);
        _secondPartPlayed = false;
        return;
    }
    StartRoutine(DelayBeforFirstPart());
    if (!_settingsShow) {
        // The operation outlives a hiding of the comic, so showing it again from play reuses the
        // load instead of starting another.
        if (!_scene) {
            _scene = engine::SceneManager::LoadSceneAsync(RUN_SCENE);
            if (_scene)
                _scene->allowSceneActivation = false;
        }
        ShowSkipButton();
    }
}

engine::Routine ComicScreen::DelayBeforFirstPart() {
    co_await engine::WaitForSeconds{FIRST_PART_DELAY};
    // The comic may have been hidden during the delay; the first part must then stay off.
    if (_state)
        ShowFirstPart();
}

void ComicScreen::ShowFirstPart() {
    if (_firstPart)
        _firstPart->SetActive(true);
    if (_screenAnimator)
        _screenAnimator->SetTrigger("FirstPart");
}

void ComicScreen::ShowSkipButton() {
    if (!_skipButton || _settingsShow)
        return;
    const int sessions = ProgressManager::playerData().Sessions;
    // With a threshold of 3, sessions 0 to 2 hide the button and the third shows it.
    _skipButton->SetActive(sessions >= ProgressManager::gameData().sessionsToSkipIntro);
}

void ComicScreen::ShowNextButton() {
    if (_nextButton)
        _nextButton->SetActive(true);
}

void ComicScreen::ShowSecondPart() {
    if (_firstPart)
        _firstPart->SetActive(false);
    if (_secondPart)
        _secondPart->SetActive(true);
    if (_screenAnimator)
        _screenAnimator->SetTrigger("SecondPart");
    _secondPartPlayed = true;
}

void ComicScreen::GoToMainScene() {
    if (!_secondPartPlayed) {
        ShowSecondPart();
        return;
    }
    if (_settingsShow) {
        _secondPartPlayed = false;
        ComicSettingsShowed.Invoke();
        return;
    }
    // Further presses must not start a second waiting routine.
    if (_waitingForRun)
        return;
    // From play the comic always ends in the run: a load still short of 0.9 is waited for.
    if (_scene && _scene->progress() >= kLoadedAndHeld) {
        ReleaseRun();
        return;
    }
    _waitingForRun = true;
    if (_spinner)
        _spinner->SetActive(true);
    if (_nextButton)
        _nextButton->SetActive(false);
    StartRoutine(WaitForRunScene());
}

engine::Routine ComicScreen::WaitForRunScene() {
    if (!_scene) {
        // The background load could not start: the run scene is loaded the plain way.
        engine::SceneManager::LoadScene(RUN_SCENE);
        co_return;
    }
    // A held load stops at 0.9, so waiting for 1.0 here would never end.
    while (_scene && _scene->progress() < kLoadedAndHeld)
        co_await engine::NextFrame{};
    ReleaseRun();
}

void ComicScreen::ReleaseRun() {
    if (_scene)
        _scene->allowSceneActivation = true;
    else
        engine::SceneManager::LoadScene(RUN_SCENE);
}

void ComicScreen::SetComicSkiped() {
    // Stored before the activation is allowed, since the scene change may take this screen with
    // it.
    ProgressManager::playerData().Settings.ComicSkiped = true;
    ProgressManager::SaveSettings();
    if (_scene)
        _scene->allowSceneActivation = true;
}
