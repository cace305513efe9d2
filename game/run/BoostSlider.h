#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"

#include <memory>

namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
} // namespace engine

class BoostSliderPartsManager;
class CharacterState;
class GameController;

/// The boost meter of the in-run interface: five parts, one filled per boost particle that
/// arrives. The fifth full part starts the boost; the parts then drain, one second each, and the
/// boost ends and the meter hides. The hero's death empties and hides it at once.
class BoostSlider final : public engine::Component {
public:
    static constexpr int kPartsCount = 5;

    // Set in the scene.
    /// The meter's visible object: shown by a fill, hidden when a boost ends.
    engine::Ref<engine::GameObject> _boostSlider;
    /// Builds one part; its root carries a BoostSliderPrt.
    engine::Prefab _sliderPartPref;
    engine::Ref<engine::Transform> _sliderPartsParent;
    /// Played while boosted.
    engine::Ref<engine::ParticleSystem> _particles;

    /// A boost particle arrived: show the meter and fill the next part.
    void Fill();
    void SpawnSlideParts();
    void StartBoost();
    void EndBoost();

    /// The counter and its parts (empty until the meter has started).
    const BoostSliderPartsManager* boostInfo() const { return _boostInfo.get(); }
    /// Boosts started by this meter.
    int boostsStarted() const { return _boostsStarted; }

    BoostSlider();
    ~BoostSlider() override;

    void Start() override;
    void OnDestroy() override;

private:
    void OnPlayerDeath();
    CharacterState* CharState();

    std::unique_ptr<BoostSliderPartsManager> _boostInfo;
    engine::Ref<GameController> _gameController;
    engine::Ref<CharacterState> _charState;
    int _boostsStarted = 0;
    bool _subscribedToHero = false;
};
