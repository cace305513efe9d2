#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/menus/UIScreen.h"

#include <memory>

namespace engine {
class Animator;
class AsyncOperation;
class Canvas;
class GameObject;
} // namespace engine

/// The intro comic in two parts, with next and skip. Opened from play it loads the run scene
/// behind it (activation held at 0.9) and always ends in the run; opened from the settings it
/// ends back in the settings. The skip button shows from the balance record's session count on.
class ComicScreen final : public UIScreen {
public:
    static constexpr const char* RUN_SCENE = "MainScene";
    /// Seconds before the first part shows.
    static constexpr float FIRST_PART_DELAY = 0.1f;

    // Set in the scene.
    engine::Ref<engine::Canvas> _screenCanvas;
    engine::Ref<engine::Animator> _screenAnimator;
    engine::Ref<engine::GameObject> _skipButton;
    engine::Ref<engine::GameObject> _firstPart;
    engine::Ref<engine::GameObject> _secondPart;
    engine::Ref<engine::GameObject> _nextButton;
    /// Shown while next waits for the run scene's load.
    engine::Ref<engine::GameObject> _spinner;

    /// A comic opened from the settings has ended.
    engine::Event<> ComicSettingsShowed;

    void SwitchScreen() override;
    void ComicFromPlay();
    void ComicFromSettings();
    void ShowSecondPart();
    /// The next button.
    void GoToMainScene();
    /// The skip button: stored for every later run; the run starts.
    void SetComicSkiped();
    void ShowNextButton();
    void ShowSkipButton();

    bool secondPartPlayed() const { return _secondPartPlayed; }
    bool waitingForRun() const { return _waitingForRun; }
    const std::shared_ptr<engine::AsyncOperation>& pendingLoad() const { return _scene; }

    void Awake() override;

private:
    engine::Routine DelayBeforFirstPart();
    engine::Routine WaitForRunScene();
    void ShowFirstPart();
    void ReleaseRun();

    bool _settingsShow = false;
    bool _secondPartPlayed = false;
    bool _waitingForRun = false;
    std::shared_ptr<engine::AsyncOperation> _scene;
};
