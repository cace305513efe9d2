#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "game/menus/UIScreen.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class Armature;
class Canvas;
class GameObject;
class Text;
} // namespace engine

class AppController;

/// The menu's main screen: the high score and the coins, the hero standing in the worn skin
/// (he purrs when tapped), and the run button that shakes every 5 to 9 seconds of real time.
class MainScreen final : public UIScreen {
public:
    static constexpr int MIN_SHAKE_DELAY = 5;
    static constexpr int MAX_SHAKE_DELAY = 9;

    // Set in the scene.
    /// Shown only while the screen is shown: the backdrop and the holder of every skin's figure.
    engine::Ref<engine::GameObject> _background;
    engine::Ref<engine::GameObject> _zezudSkins;
    /// The main menu layer and the high-score panel, enabled only while shown.
    engine::Ref<engine::Canvas> _mainScreen;
    engine::Ref<engine::Canvas> _scoreItem;
    /// Kept with the scene; nothing reads it.
    std::vector<engine::Vector2> Curve;
    engine::Ref<engine::Animator> _screenAnimator;
    engine::Ref<engine::Animator> _runButtonAnimator;
    /// Entry triggers of the screen animator; one is drawn each time the screen is shown.
    std::vector<std::string> _animatorTriggers;
    engine::Ref<engine::Text> _scoreText;
    engine::Ref<engine::Text> _coinsText;

    void SwitchScreen() override;
    /// Shows the high score and the coins.
    void SetVisualData();
    /// The hero was tapped: he plays his hit animation, purrs and goes back to idle.
    void PlayZezudMurrrAnimation();
    void SetZezudArmature(engine::Armature* armature);
    engine::Armature* zezudArmature() const { return _zezudArmature.get(); }

    float runButtonAnimationDelay() const { return _runButtonAnimationDelay; }
    bool purring() const { return static_cast<bool>(_hitCoroutine); }
    AppController* AppCtrl();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void SetNewRunButtonAnimationDelay();
    engine::Routine TryPlayIdle();

    engine::Ref<engine::Armature> _zezudArmature;
    engine::RoutineHandle _hitCoroutine;
    float _runButtonAnimationDelay = 5.0f;
    float t = 0.0f;
    engine::Ref<AppController> _appCtrl;
    bool _started = false;
};
