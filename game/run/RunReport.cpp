#include "game/run/RunReport.h"

#include "engine/core/Report.h"
#include "engine/core/Transform.h"
#include "game/character/CharacterState.h"
#include "game/run/GameController.h"

#include <algorithm>

void RunReport::Start() {
    if (CharacterState* hero = CharacterState::Instance()) {
        _startX = _farthestX = hero->transform().position().x;
        hero->PlayerDead.Add(this, &RunReport::CountDeath);
        _subscribed = true;
    }
    engine::Report::SetProvider("run", [this] {
        engine::Json run = engine::Json::object();
        run["distance"] = _farthestX - _startX;
        run["deaths"] = _deaths;
        if (GameController* gc = GameController::GetInstance()) {
            run["score"] = gc->currentScore();
            run["coins"] = gc->currentCoins();
            run["hitPoints"] = gc->GetCurrentHp();
            run["difficultyStep"] = std::max(0, gc->difficultyIndex() - 1);
            run["started"] = gc->IsGameStarted();
        }
        return run;
    });
}

void RunReport::Update() {
    if (CharacterState* hero = CharacterState::Instance(); hero != nullptr && !hero->IsDead())
        _farthestX = std::max(_farthestX, hero->transform().position().x);
}

void RunReport::OnDestroy() {
    engine::Report::RemoveProvider("run");
    if (_subscribed)
        if (CharacterState* hero = CharacterState::Instance())
            hero->PlayerDead.Remove(this, &RunReport::CountDeath);
}
