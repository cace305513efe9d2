#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class GameObject;
class Text;
} // namespace engine

/// A short message on the skins screen (why a skin was not bought): shown, then hidden again
/// after a few seconds of real time.
class SkinsNotice final : public engine::Component {
public:
    static constexpr float SHOW_SECONDS = 2.5f;

    // Set in the scene.
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> label;

    void Show(const std::string& text);
    bool shown() const;

    void Update() override;

private:
    float _left = 0.0f;
};
