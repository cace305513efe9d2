/*
 * Switches the parts of one carousel card between its looks. SelfResolve picks the look from the
 * player's record and applies it through SetSkinActive or CanUse, while the carousel calls
 * SwitchButtonMask as the selection moves. Parts left unset in the scene are skipped.
 */
#include "game/menus/SkinChooserObject.h"

#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/player/ProgressManager.h"

#include <string>

using Player::ProgressManager;

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go)
        go->SetActive(on);
}
} // namespace

void SkinChooserObject::Start() {
    if (_priceText)
        _priceText->SetText(std::to_string(Price));
}

void SkinChooserObject::Update() {
    // Restarts "Idle" whenever nothing plays, which also brings the figure back after the single
    // "Hit_action" of PlayBuyAnim.
    if (_aramture && _aramture->isActiveAndEnabled() && !_aramture->IsPlaying())
        _aramture->Play("Idle");
}

void SkinChooserObject::SwitchButtonMask(bool on) {
    SetActive(_buttonMask, on);
    // The mask keeps the pointer off the button; the keys are kept off it too.
    if (_confirmButton)
        if (auto* button = _confirmButton->GetComponent<engine::Button>())
            button->SetNavigable(!on);
}

void SkinChooserObject::SwitchArmature(bool on) {
    // The root takes precedence, so the card back goes on and off with the figure.
    if (_figureRoot)
        _figureRoot->SetActive(on);
    else if (_aramture)
        _aramture->gameObject().SetActive(on);
}

void SkinChooserObject::SetSkinActive() {
    SetActive(_confirmButton, false);
    SetActive(_choosenImage, true);
}

void SkinChooserObject::CanUse() {
    SetActive(_coinsPrice, false);
    SetActive(_videoPrice, false);
    SetActive(_useText, true);
    SetActive(_choosenImage, false);
    SetActive(_confirmButton, true);
}

// A skin that is not owned changes nothing here, so the scene has to start the card in its price
// look.
void SkinChooserObject::SelfResolve() {
    const auto& player = ProgressManager::playerData();
    if (player.Settings.CurrentSkin == static_cast<int>(Skin))
        SetSkinActive();
    else if (player.CheckOwnedSkin(Skin))
        CanUse();
}

void SkinChooserObject::PlayBuyAnim() {
    if (_aramture)
        _aramture->Play("Hit_action", 1);
    Zorv::Audio::SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::ZezudPurr);
}
