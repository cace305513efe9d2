/*
 * Keeps the running totals of one run and routes its events between the hero, the interface, the
 * particles and the saved progress. Points raise the score, and the score drives the difficulty
 * table, which sets the global time scale. A boost pick-up travels as a particle, then to the
 * interface's meter, and comes back through BoostStarted and BoostEnded as a hero state that
 * speed, pick-ups and collisions all consult. SaveNewPlayerData, raised by the interface, closes
 * the run.
 */
#include "game/run/GameController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CameraController.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterState.h"
#include "game/effects/ParticlesController.h"
#include "game/player/ProgressManager.h"
#include "game/run/UIController.h"
#include "game/world/Obstacle.h"

#include <algorithm>
#include <limits>

using PawBolt::Sounds::MusicSounds;
using PawBolt::Sounds::SFXSounds;
using Player::ProgressManager;
using Zorv::Audio::SoundsAndMusicHolder;

void GameController::Awake() { _instance = this; }

void GameController::OnEnable() {
    // The flag keeps a second enabling from adding the listener again, which would save the run's
    // coins twice.
    if (_uiController && !_subscribed) {
        _uiController->SaveNewPlayerInfo.Add(this, &GameController::SaveNewPlayerData);
        _subscribed = true;
    }
}

void GameController::OnDestroy() {
    if (_uiController)
        _uiController->SaveNewPlayerInfo.Remove(this, &GameController::SaveNewPlayerData);
    // Clears the shared instance only if it is still this one; a controller that woke later has
    // already taken the place.
    if (_instance.get() == this)
        _instance.reset();
}

void GameController::Start() {
    _appControler = engine::GameObject::FindWithTag("AppController");
    // Applies step 0, so the first score threshold and time scale are in force before any points
    // arrive.
    GetNewDifficultyInfo();
    ProgressManager::UpdateSessions();
    SoundsAndMusicHolder::PlaySound(MusicSounds::GetRandomMainSceneBacgroundMusic());
}

void GameController::Update() {
    if (SoundsAndMusicHolder::isAnyPlaying(MusicSounds::FrontendBackgroundMusic))
        SoundsAndMusicHolder::StopSound(MusicSounds::FrontendBackgroundMusic);
}

void GameController::SetGameStarted() {
    GameStarted = true;
    if (_charState)
        _charState->ActivateCharacter();
}

void GameController::GetNewDifficultyInfo() {
    if (!_difficultyInfo)
        return;
    const std::optional<DifficultyInfo> step = _difficultyInfo->GetInfo(_curDifficultyInfoIndex);
    if (!step)
        return; // past the end of the table: the current step stays
    // This step's score is the threshold that calls for the next step, not the one that led to it.
    _maxScore = step->GetScore();
    _currentTimeScale = step->GetSpeedMultiplier();
    engine::Time::SetTimeScale(_currentTimeScale);
    // Listeners run before the index moves on, so difficultyIndex() read inside a handler still
    // gives the step being applied.
    NewRunInfo.Invoke(*step);
    _curDifficultyInfoIndex += 1;
}

namespace {
/// a + b kept inside int's range: a score or coin count stops at the top instead of wrapping.
int SaturatingAdd(int a, int b) {
    // Widened before adding: an int sum would overflow before the clamp could see it.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

void GameController::AddCoins(int val) { _curCoins = SaturatingAdd(_curCoins, val); }

void GameController::AddScore(int amount) {
    _curScore = SaturatingAdd(_curScore, amount);
    // A threshold below 1 switches stepping off. With thresholds of 100 and then 200, a jump from
    // 90 to 250 applies one step; the following one waits for the next AddScore.
    if (_maxScore >= 1 && _curScore >= _maxScore)
        GetNewDifficultyInfo(); // at most one step per call
    if (_uiController)
        _uiController->SetScore(static_cast<double>(_curScore));
}

// Changes the displayed number only; _curScore stays, and the next AddScore shows the real total
// again.
void GameController::SetScore(double val) {
    if (_uiController)
        _uiController->SetScore(val);
}

void GameController::RemoveHp(int amount) {
    _curHp -= static_cast<float>(amount);
    if (_uiController)
        _uiController->SetHp(_curHp);
}

void GameController::AddHp(int amount) {
    _curHp += static_cast<float>(amount);
    if (_uiController)
        _uiController->SetHp(_curHp);
}

float GameController::GetMoveSpeed(bool isFloating) const {
    if (isFloating)
        return 10.0f;
    // With the header's defaults a boost raises the speed from 6.0 to 6.0 * 1.5 = 9.0. Floating
    // has returned above, so the boost does not affect it.
    const bool boosted = _charState && _charState->Boosted();
    return _moveSpeed * (boosted ? _speedBooster : 1.0f);
}

// The result tells the caller whether the pick-up was accepted. Only the magnet and the shield can
// be refused, besides a value outside the listed cases.
bool GameController::ItemPicked(PickUpValue type) {
    const auto& values = ProgressManager::gameData().pickUpsValue;
    switch (type) {
    case PickUpValue::SmallValue:
        AddScore(values.SMALL_PICKUP);
        return true;
    case PickUpValue::MediumValue:
        AddScore(values.MEDIUM_PICKUP);
        return true;
    case PickUpValue::LargeValue:
        AddScore(values.LARGE_PICKUP);
        return true;
    case PickUpValue::HugeValue:
        AddScore(values.GIANT_PICKUP);
        return true;
    case PickUpValue::BoostValue:
        StartBoostParticle(0.2f);
        return true;
    case PickUpValue::MagnetValue:
        // A magnet is not taken on top of a boost or a shield; the shield case below likewise
        // refuses while a magnet is active.
        if (!_charState || _charState->Boosted() || _charState->HasShield())
            return false;
        _charState->TurnOnMagnet();
        return true;
    case PickUpValue::CoinValue:
        AddCoins(values.COIN);
        return true;
    case PickUpValue::ShieldValue:
        if (!_charState || _charState->HasShield() || _charState->Boosted() || _charState->MagnetActive())
            return false;
        _charState->TurnOnState(CharacterStateEnum::HasShield);
        return true;
    }
    return false;
}

void GameController::StartBoostParticle(float meterChange) {
    if (!ParticlesController::Instance || !_characterController)
        return;
    // The particle starts where the hero is at pick-up time; later movement does not change this
    // point.
    const engine::Vector3 p = _characterController->transform().position();
    ParticlesController::Instance->StartBoostParticleMove(
        {p.x, p.y},
        // The run's controller when the particle arrives: a lambda with no capture fits
        // std::function's own room, so a boost pick-up allocates nothing.
        [] {
            if (GameController* gc = GameController::GetInstance())
                gc->ChangeBoostMeter();
        },
        meterChange);
}

// The boost state is tested on arrival, not at pick-up, so a particle sent off before the boost
// began is dropped if it lands during it.
void GameController::ChangeBoostMeter() {
    // While boosted an arriving particle adds nothing.
    if (_charState && _charState->Boosted())
        return;
    if (_uiController)
        _uiController->AddBoostMeterValue();
}

// The meter calls this and BoostEnded; the state set here is what GetMoveSpeed and the other boost
// checks read.
void GameController::BoostStarted() {
    if (_charState)
        _charState->TurnOnState(CharacterStateEnum::Boosted);
}

void GameController::BoostEnded() {
    if (_charState)
        _charState->TurnOffState(CharacterStateEnum::Boosted);
}

void GameController::CharacterHitObstacle(engine::GameObject& col, engine::Vector2 collisionHitPoint) {
    Obstacle* obstacle = col.GetComponentInParent<Obstacle>();
    engine::Vector2 p = collisionHitPoint;
    // Destroying and being hurt are separate stages: a hero who destroys obstacles without being
    // boosted still goes on to the hit below.
    if (_charState && _charState->DestroyObstacles()) {
        if (obstacle != nullptr) {
            // The obstacle's own spawn point replaces the contact point, and is read before the
            // obstacle is destroyed.
            if (obstacle->ParticleSpawnPosition)
                p = obstacle->ParticleSpawnPosition->position();
            obstacle->DestroyThis();
        }
        if (ParticlesController::Instance)
            ParticlesController::Instance->ObstacleDestroyed(p);
        SoundsAndMusicHolder::PlaySound(SFXSounds::ObstacleDestroyed);
    }
    if (_charState && _charState->Boosted())
        return;
    // Runs before the shield test below, which must see the state this hit leaves behind. The
    // obstacle may be null here.
    if (_characterController)
        _characterController->PlayerHitObstacle(obstacle);
    // A hit that used up the shield shows the hit effect too.
    if (ParticlesController::Instance && !(_charState && _charState->HasShield()))
        ParticlesController::Instance->PlayerHitted(obstacle != nullptr ? obstacle->Type : ObstacleType{}, p);
}

void GameController::ResolveAction(std::string_view tag) {
    if (!_cameraController)
        return;
    if (tag == "CameraPostpone")
        _cameraController->PostponeCamera();
    else if (tag == "CameraBringCloser")
        _cameraController->BringCloserCamera();
}

void GameController::SaveNewPlayerData() {
    auto& player = ProgressManager::playerData();
    // Taken before AddCoins changes the balance, since the result screen adds the run's coins
    // itself: 100 before and 30 collected shows 130.
    const int coinsBefore = player.Currencies.Coins;
    const int best = std::max(_curScore, player.HighScore);
    // A run scene started on its own writes nothing, but its run still ends on the result
    // screen: without it the display stays over a dead hero and the run never ends.
    if (_appControler) {
        if (player.HighScore < best) {
            // A stored high score of 0 is taken to mean no leaderboard entry yet, so one is
            // created instead of updated. This must be tested before HighScore is overwritten.
            if (player.HighScore != 0)
                ProgressManager::SetNewLeaderBordFieldValue("HighScore", engine::Json(best));
            else
                ProgressManager::CreateLeaderboardForPlayer(best);
            player.HighScore = best;
            ProgressManager::SendNewHighScore(best);
        }
        // Coins are credited whether or not the run beat the high score.
        ProgressManager::AddCoins(_curCoins);
    }
    if (_uiController)
        _uiController->ShowResultScreen(
            ResultScreenInfo{_curScore, best, SaturatingAdd(coinsBefore, _curCoins)});
}
