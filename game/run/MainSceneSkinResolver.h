#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <optional>
#include <vector>

class GameSkinObject;

/// Shows the hero in the player's worn skin when the run scene starts and tells the hero's
/// animation controller which figure to drive (SkinResolved, raised once).
class MainSceneSkinResolver final : public engine::Component {
public:
    // Set in the scene.
    std::vector<engine::Ref<GameSkinObject>> _kittens;
    engine::Ref<GameSkinObject> _defaultSkin;

    engine::Event<GameSkinObject&> SkinResolved;

    /// A skin number that replaces the worn skin in every run (the --skin option); none: the
    /// player's own choice.
    static inline std::optional<int> skinOverride;

    /// The skin this run shows: the override, else the player's worn skin.
    static int ChosenSkin();
    void ResolveSkin();

    void Start() override { ResolveSkin(); }
};
