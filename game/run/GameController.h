#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "game/pickups/PickUpValue.h"
#include "game/world/DifficultyInfo.h"
#include "game/world/DifficultyInfoHolder.h"

#include <memory>
#include <string_view>

namespace engine {
class GameObject;
}

class CharacterController;
class CharacterState;
class CameraController;
class UIController;

/// The hub of one run: score, run coins, hit points, the started/paused/camera-following flags,
/// the running speeds and the difficulty step with its global time scale. Pick-ups, obstacle
/// contacts and boosts pass through it; at the end of the run it writes the result into the
/// player's progress and opens the result screen.
class GameController final : public engine::Component {
public:
    static GameController* GetInstance() { return _instance.get(); }

    // Set in the scene.
    engine::Ref<CharacterController> _characterController;
    engine::Ref<CharacterState> _charState;
    engine::Ref<UIController> _uiController;
    engine::Ref<CameraController> _cameraController;
    /// The difficulty table (shared, read-only designer data).
    std::shared_ptr<const DifficultyInfoHolder> _difficultyInfo;
    float _curHp = 1.0f;
    float _moveSpeed = 6.0f;
    float _speedBooster = 1.5f;
    float _floatingSpeed = 8.0f;

    engine::Event<const DifficultyInfo&> NewRunInfo;

    void SetGameStarted();
    void SetGamePaused(bool value) { GamePaused = value; }
    bool IsGameStarted() const { return GameStarted; }
    bool IsGamePaused() const { return GamePaused; }
    void SetIsCameraFollowing(bool value) { CameraStartFollowing = value; }
    bool IsCameraFolloving() const { return CameraStartFollowing; }

    bool PublishItemPicked(PickUpValue type) { return ItemPicked(type); }
    bool ItemPicked(PickUpValue type);
    /// An obstacle contact of the hero (or of the boost's destroyer) at a world point.
    void CharacterHitObstacle(engine::GameObject& col, engine::Vector2 collisionHitPoint);
    void ResolveAction(std::string_view tag);
    void AddScore(int amount);
    void SetScore(double val);
    void AddCoins(int val);
    void RemoveHp(int amount);
    void AddHp(int amount);
    float GetCurrentHp() const { return _curHp; }
    float GetMoveSpeed(bool isFloating) const;
    float GetFloatingSpeed() const { return _floatingSpeed; }
    float GetCurrentTimeScale() const { return _currentTimeScale; }
    void GetNewDifficultyInfo();
    void StartBoostParticle(float meterChange);
    void ChangeBoostMeter();
    void BoostStarted();
    void BoostEnded();
    void SaveNewPlayerData();

    int currentScore() const { return _curScore; }
    int currentCoins() const { return _curCoins; }
    /// Index of the next difficulty step to apply.
    int difficultyIndex() const { return _curDifficultyInfoIndex; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<GameController> _instance;

    /// The persistent application object (tagged "AppController"); none when the run scene was
    /// started on its own.
    engine::Ref<engine::GameObject> _appControler;
    int _curScore = 0;
    int _curCoins = 0;
    int _curDifficultyInfoIndex = 0;
    int _maxScore = 0;
    float _currentTimeScale = 1.0f;
    bool CameraStartFollowing = false;
    bool GameStarted = false;
    bool GamePaused = false;
    bool _subscribed = false;
};
