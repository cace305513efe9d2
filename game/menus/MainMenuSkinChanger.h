#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

class MainScreen;
class SkinObject;

/// Shows the main screen's hero in the worn skin and hands that figure to the main screen (for
/// the purr). Runs at its start and again each time it is enabled after that.
class MainMenuSkinChanger final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<MainScreen> _mainScreen;
    std::vector<engine::Ref<SkinObject>> CatSkins;

    void SetSkin();

    void Start() override;
    void OnEnable() override;

private:
    bool _onEnablePermision = false;
};
