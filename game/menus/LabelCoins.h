#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
} // namespace engine

/// A coin counter: shows the player's coins and follows every change of them.
class LabelCoins final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::Text> _coinsText;

    void OnCoinsChanged(int coins);

    void OnEnable() override;
    void OnDestroy() override;

private:
    bool _started = false;
};
