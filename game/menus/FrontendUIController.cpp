/*
 * Keeps one menu screen current and moves between screens by toggling them, so _currentScreen has
 * to name the one that shows. The first enable opens the main screen and changes the run's music
 * for the menu's. From here the run is loaded directly or the comic is opened first, and the
 * player's progress can be reset.
 */
#include "game/menus/FrontendUIController.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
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
}

void FrontendUIController::OnEnable() {
    // Enabling the object again must not bring the player back to the main screen.
    if (_started)
        return;
    _started = true;
    GoToMainScreen();
    // The shop, pop-up and comic events are wired once those screens exist.
    const std::string& runMusic = MusicSounds::CurrentMainSceneBackgroundMusic;
    if (!runMusic.empty() && SoundsAndMusicHolder::isAnyPlaying(runMusic))
        SoundsAndMusicHolder::StopSound(runMusic);
    // Music that is already playing goes on instead of being started a second time.
    if (!SoundsAndMusicHolder::isAnyPlaying(MusicSounds::FrontendBackgroundMusic))
        SoundsAndMusicHolder::PlaySound(MusicSounds::FrontendBackgroundMusic);
}

void FrontendUIController::SwitchTo(UIScreen* target) {
    // The old screen is switched before the reference to it is overwritten. A target that is
    // already current is flipped twice and so still shows.
    if (UIScreen* current = _currentScreen.get())
        current->SwitchScreen();
    _currentScreen = target;
    if (target != nullptr)
        target->SwitchScreen();
}

void FrontendUIController::ShowComicScreen() {
    // Set by the comic's skip button; from then on the comic is passed over.
    if (ProgressManager::playerData().Settings.ComicSkiped) {
        StartRun();
        return;
    }
    if (UIScreen* current = _currentScreen.get())
        current->SwitchScreen();
    _currentScreen = _comicScreen;
    if (UIScreen* comic = _comicScreen.get())
        comic->SwitchScreen();
}

void FrontendUIController::StartRun() {
    ++_runsStarted;
    engine::SceneManager::LoadScene(RUN_SCENE);
}

void FrontendUIController::ResetData() {
    // The defaults go in before the save, which would otherwise store the old progress.
    ProgressManager::SetPlayerData(ProgressManager::CreateDefaultData(""));
    ProgressManager::SaveAll(true);
}

void FrontendUIController::ScaleImage(engine::GameObject& target) {
    // An absolute scale, so repeated calls do not shrink the target further.
    target.transform().SetLocalScale({0.93f, 0.93f, 1.0f});
}

void FrontendUIController::UnscaleImage(engine::GameObject& target) {
    target.transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}
