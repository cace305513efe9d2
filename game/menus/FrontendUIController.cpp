#include "game/menus/FrontendUIController.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/menus/ComicScreen.h"
#include "game/menus/FrontendPopUpScreen.h"
#include "game/menus/ShopScreen.h"
#include "game/menus/UIScreen.h"
#include "game/player/ProgressManager.h"

using PawBolt::Sounds::MusicSounds;
using Player::ProgressManager;
using Zorv::Audio::SoundsAndMusicHolder;

void FrontendUIController::Awake() {
    ExposeOperation("GoToMainScreen", [this] { GoToMainScreen(); });
    ExposeOperation("GoToSkinsScreen", [this] { GoToSkinsScreen(); });
    ExposeOperation("GoToSettingsScreen", [this] { GoToSettingsScreen(); });
    ExposeOperation("GoToShop", [this] { GoToShop(); });
    ExposeOperation("GoToMoreGames", [this] { GoToMoreGames(); });
    ExposeOperation("GoToLeaderbordScreen", [this] { GoToLeaderbordScreen(); });
    ExposeOperation("ShowComicScreen", [this] { ShowComicScreen(); });
    ExposeOperation("StartRun", [this] { StartRun(); });
    ExposeOperation("ResetData", [this] { ResetData(); });
    ExposeOperation("ShowComicFromSettings", [this] { ShowComicFromSettings(); });
}

void FrontendUIController::OnEnable() {
    if (_started)
        return;
    _started = true;
    GoToMainScreen();
    if (auto* shop = dynamic_cast<ShopScreen*>(_shopScreen.get())) {
        shop->PlayerBuying.Add(this, &FrontendUIController::ShowProccesingPopUp);
        shop->Purchased.Add(this, &FrontendUIController::OnShopPurchase);
    }
    if (auto* popUp = dynamic_cast<FrontendPopUpScreen*>(_popUpScreen.get()))
        popUp->PopTurnedOff.Add(this, &FrontendUIController::PopUpTurnedOff);
    if (auto* comic = dynamic_cast<ComicScreen*>(_comicScreen.get()))
        comic->ComicSettingsShowed.Add(this, &FrontendUIController::ComicFromSettingsShowed);
    const std::string& runMusic = MusicSounds::CurrentMainSceneBackgroundMusic;
    if (!runMusic.empty() && SoundsAndMusicHolder::isAnyPlaying(runMusic))
        SoundsAndMusicHolder::StopSound(runMusic);
    if (!SoundsAndMusicHolder::isAnyPlaying(MusicSounds::FrontendBackgroundMusic))
        SoundsAndMusicHolder::PlaySound(MusicSounds::FrontendBackgroundMusic);
}

void FrontendUIController::SwitchTo(UIScreen* target) {
    if (UIScreen* current = _currentScreen.get())
        current->SwitchScreen();
    _currentScreen = target;
    if (target != nullptr)
        target->SwitchScreen();
}

void FrontendUIController::ShowComicScreen() {
    if (ProgressManager::playerData().Settings.ComicSkiped) {
        StartRun();
        return;
    }
    if (UIScreen* current = _currentScreen.get())
        current->SwitchScreen();
    _currentScreen = _comicScreen;
    if (auto* comic = dynamic_cast<ComicScreen*>(_comicScreen.get()))
        comic->ComicFromPlay();
    else if (UIScreen* slot = _comicScreen.get())
        slot->SwitchScreen();
}

void FrontendUIController::OnDestroy() {
    if (auto* shop = dynamic_cast<ShopScreen*>(_shopScreen.get())) {
        shop->PlayerBuying.Remove(this, &FrontendUIController::ShowProccesingPopUp);
        shop->Purchased.Remove(this, &FrontendUIController::OnShopPurchase);
    }
    if (auto* popUp = dynamic_cast<FrontendPopUpScreen*>(_popUpScreen.get()))
        popUp->PopTurnedOff.Remove(this, &FrontendUIController::PopUpTurnedOff);
    if (auto* comic = dynamic_cast<ComicScreen*>(_comicScreen.get()))
        comic->ComicSettingsShowed.Remove(this, &FrontendUIController::ComicFromSettingsShowed);
}

void FrontendUIController::ShowComicFromSettings() {
    if (UIScreen* settings = _settingsScreen.get())
        settings->SwitchScreen();
    if (auto* comic = dynamic_cast<ComicScreen*>(_comicScreen.get()))
        comic->ComicFromSettings();
}

void FrontendUIController::ComicFromSettingsShowed() {
    if (UIScreen* comic = _comicScreen.get())
        comic->SwitchScreen();
    if (UIScreen* settings = _settingsScreen.get())
        settings->SwitchScreen();
}

void FrontendUIController::ShowProccesingPopUp() {
    if (auto* popUp = dynamic_cast<FrontendPopUpScreen*>(_popUpScreen.get())) {
        popUp->SwitchScreen();
        popUp->SwitchProcessing(true);
        popUp->PlayAppearAnim();
    }
}

void FrontendUIController::OnShopPurchase(bool result, int amount) {
    if (auto* popUp = dynamic_cast<FrontendPopUpScreen*>(_popUpScreen.get()))
        popUp->OnPurchaseResult(result, amount);
}

void FrontendUIController::PopUpTurnedOff() {
    if (auto* shop = dynamic_cast<ShopScreen*>(_shopScreen.get()))
        shop->TurnOnMask();
}

void FrontendUIController::StartRun() {
    ++_runsStarted;
    engine::SceneManager::LoadScene(RUN_SCENE);
}

void FrontendUIController::ResetData() {
    ProgressManager::SetPlayerData(ProgressManager::CreateDefaultData(""));
    ProgressManager::SaveAll(true);
}

void FrontendUIController::ScaleImage(engine::GameObject& target) {
    target.transform().SetLocalScale({0.93f, 0.93f, 1.0f});
}

void FrontendUIController::UnscaleImage(engine::GameObject& target) {
    target.transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}
