#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
} // namespace engine

class AppController;
class SkinChooser;

/// The older chooser front: wears the carousel's selected skin and saves the settings.
class FrontendSkinsUIController final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<SkinChooser> _skinChooser;
    engine::Ref<engine::GameObject> _alreadySelected;
    engine::Ref<engine::GameObject> _priceLabel;

    AppController* AppCtrl();
    void ChooseSkin();

    void Awake() override;

private:
    engine::Ref<AppController> _appCtrl;
};
