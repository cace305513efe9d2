#pragma once

#include "engine/core/EngineModule.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderModule.h"

#include <vector>

namespace engine {

class Canvas;
class Transform;

/// The interface each frame: at the start, canvases and layouts are brought up to date and the
/// frame's pointer input becomes pointer events (Input, then EventSystem); in the render stage
/// the canvases are drawn over the world, lowest sortingOrder first. At start-up it opens the
/// fonts named by the settings "render.font" and "render.boldFont" (DejaVu Sans from
/// fonts-dejavu-core by default); a missing file stops start-up with one error naming the file
/// and the setting. Add it after the input and render modules (AddInterfaceModules does).
class UIModule final : public EngineModule, public RenderOverlay {
public:
    ~UIModule() override;
    const char* moduleName() const override { return "ui"; }
    Status Init(const AppOptions& options) override;
    void PollEvents() override;
    void Shutdown() override;
    void DrawOverlay() override;

    /// Brings the canvases' layout up to date now: what changed since the last call (tests call
    /// it after changing the screen).
    void UpdateLayout();
    /// Lists the drawable graphics for pointer hits (EventSystem asks when its list is stale).
    void BuildHitList();

    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

private:
    void CollectRoots();
    void Visit(Transform& t, float alpha, bool drawing, bool isRoot);

    RenderModule* _render = nullptr;
    std::vector<Canvas*> _roots;
    std::vector<Rect> _clips;
};

/// Adds the input, render and interface modules in the order the frame needs. Call
/// RegisterRenderOptions() before parsing the command line so that the render module follows it.
void AddInterfaceModules();

} // namespace engine
