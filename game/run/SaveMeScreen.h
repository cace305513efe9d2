#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/menus/UIScreen.h"
#include "game/player/CharacterSkin.h"

#include <vector>

namespace engine {
class Animator;
class Armature;
class Button;
class GameObject;
class Text;
} // namespace engine

class SaveMeSlider;

/// One hero figure of a screen: the skin it shows and its skeletal figure.
struct SkinFigure {
    ZorvGames::InnerPlayer::CharacterSkin Skin = ZorvGames::InnerPlayer::CharacterSkin::MainCat;
    engine::Ref<engine::Armature> Armature;
};

/// The save-me offer after a death: the hero in the worn skin plays "Save_me" above a time bar;
/// the player pays coins, watches a video (once a run), skips, or lets the time run out. The
/// decision to offer and the actions behind the buttons live in the in-run interface.
class SaveMeScreen final : public UIScreen {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> _saveMe;
    engine::Ref<engine::GameObject> _zezud;
    std::vector<SkinFigure> _kittens;
    engine::Ref<SaveMeSlider> _slider;
    /// Covers over the two buttons: the video save is used up, the price cannot be paid.
    engine::Ref<engine::GameObject> _adSaveMe;
    engine::Ref<engine::GameObject> _coinsSaveMe;
    engine::Ref<engine::Button> _adSaveMeTrigger;
    engine::Ref<engine::Button> _coinsSaveMeTrigger;
    engine::Ref<engine::Text> _textCoinsSaveMe;
    engine::Ref<engine::Animator> _screenAnimator;

    /// The offer is over without a save.
    engine::Event<> TimeUp;

    bool state() const { return isShown(); }
    void SwitchScreen() override;
    [[nodiscard]] bool CanShowSaveMeScreen(int amount) const;
    void CheckCoinsSaveMeButton(int amount);
    void AdSaved();
    /// Ends the offer without a save, once the show animation allows it.
    void SkipSaving();
    void SaveTimeUp();
    void SetPause(bool state);
    void CanPressContinue() { _canContinue = true; }
    bool canContinue() const { return _canContinue; }
    void ResolveSkin(ZorvGames::InnerPlayer::CharacterSkin skin, bool state);
    /// Whether the video save is used up for this run.
    bool adSaveUsed() const;

    SaveMeScreen();

private:
    engine::Routine FixSkin(engine::Ref<engine::Armature> figure);

    bool _canContinue = false;
};
