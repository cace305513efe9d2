/*
 * Drives one panel of a run open by calling the same run objects that play uses. IsKnown vets a
 * name before it is stored in the static panel string. Awake then prepares the scene, and Update
 * waits for a started run, counts the delay and acts once. From then on _done makes each Update
 * return early.
 */
#include "game/scenes/RunPanelShowcase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/character/CharacterState.h"
#include "game/player/ProgressManager.h"
#include "game/run/GameController.h"
#include "game/run/MainScenePopUp.h"
#include "game/run/TutorialController.h"
#include "game/run/UIController.h"

#include <array>

bool RunPanelShowcase::IsKnown(const std::string& name) {
    // Update has a branch for each of these names; a name added here alone would be accepted yet
    // open nothing.
    static constexpr std::array<const char*, 7> known = {"pause",  "popup", "countdown", "saveme",
                                                         "result", "jump",  "crouch"};
    for (const char* k : known)
        if (name == k)
            return true;
    return false;
}

void RunPanelShowcase::Awake() {
    // The bookkeeping and the result screen need the application object; a showcase started
    // alone has none, so one stands in before the run controller looks for it.
    if (panel == "result" && engine::GameObject::FindWithTag("AppController") == nullptr)
        engine::GameObject::Create("ShowcaseApp")->SetTag("AppController");
}

void RunPanelShowcase::Update() {
    GameController* gc = GameController::GetInstance();
    auto* ui = engine::GameObject::FindObjectOfType<UIController>();
    if (_done || gc == nullptr || ui == nullptr || !gc->IsGameStarted())
        return;
    // Counts only frames after the start, in unscaled time, so time scaling does not stretch the
    // delay.
    _waited += engine::Time::unscaledDeltaTime();
    if (_waited < delay)
        return;
    // Set before the branches, so the calls below, which change the run, are not repeated on the
    // next frame.
    _done = true;
    CharacterState* hero = CharacterState::Instance();
    if (panel == "pause" || panel == "popup" || panel == "countdown") {
        ui->PauseGame();
        if (panel == "popup")
            if (auto* popUp = engine::GameObject::FindObjectOfType<MainScenePopUp>(true))
                popUp->SwitchScreen();
        if (panel == "countdown")
            ui->PauseGame();
    } else if (panel == "saveme" && hero != nullptr) {
        // The coins are set before the death is published, so what answers it finds 60.
        Player::ProgressManager::playerData().Currencies.Coins = 60;
        hero->TurnOnState(CharacterStateEnum::Dead);
        hero->PublishPlayerDead();
    } else if (panel == "result") {
        // Adds the gap to 1234: with a score of 34 it passes 1200.
        gc->AddScore(1234 - gc->currentScore());
        gc->AddCoins(17);
        ui->PublishNewPlayerInfo();
    } else if ((panel == "jump" || panel == "crouch") && TutorialController::Instance() != nullptr) {
        TutorialController* tutorial = TutorialController::Instance();
        tutorial->ResolveState();
        if (panel == "crouch") {
            // The jump hint comes first; crouch is reached by answering it and resolving again.
            tutorial->JumpPressed();
            tutorial->ResolveState();
        }
    }
}
