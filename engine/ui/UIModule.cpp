/*
 * Keeps canvases laid out, feeds pointer input to the event system and draws the interface as an
 * overlay. Drawing and hit testing share one recursive walk, Visit, so both see the graphics in
 * the same order and under the same masks. Each pass gathers the root canvases afresh and starts
 * with an empty clip stack. Init registers the overlay and the hit list builder, and Shutdown
 * takes both back.
 */
#include "engine/ui/UIModule.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/io/Settings.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

// Shutdown may therefore run twice, or after a failed Init; the null check on _render covers both.
UIModule::~UIModule() { Shutdown(); }

Status UIModule::Init(const AppOptions&) {
    const std::string regular = Settings::GetString("render.font", kDefaultFont);
    const std::string bold = Settings::GetString("render.boldFont", kDefaultBoldFont);
    if (Status st = Font::Load(regular, bold); !st.ok()) {
        // The error is matched by path to name the setting at fault. The default bold path does
        // not contain the regular one, since "-Bold" comes before its ".ttf".
        const char* setting =
            st.error().find(regular) != std::string::npos ? "render.font" : "render.boldFont";
        return Status::Fail(st.error() + " (setting '" + setting +
                            "'; install fonts-dejavu-core or point the setting at a TrueType file)");
    }
    EventSystem::Reset();
    // Looked up once, so the render module must have been added by now. Without one, layout and
    // hit testing still run but no overlay is registered.
    _render = Application::GetModule<RenderModule>();
    if (_render != nullptr)
        _render->AddOverlay(this);
    _roots.reserve(16);
    _clips.reserve(16);
    EventSystem::hitList().reserve(256);
    // The callback holds this module's pointer, so Shutdown has to clear it before the module goes
    // away.
    EventSystem::SetHitListBuilder([this] { BuildHitList(); });
    return Status::Ok();
}

void UIModule::Shutdown() {
    if (_render != nullptr)
        _render->RemoveOverlay(this);
    _render = nullptr;
    EventSystem::SetHitListBuilder(nullptr);
    EventSystem::Reset();
    Font::Unload();
}

void UIModule::CollectRoots() {
    _roots.clear();
    for (Canvas* c : Canvas::all())
        if (c->isActiveAndEnabled() && c->isRootCanvas())
            _roots.push_back(c);
    // Ties are settled by instance ID, because std::sort does not keep equal elements in order and
    // overlapping canvases could swap places.
    std::sort(_roots.begin(), _roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() != b->sortingOrder() ? a->sortingOrder() < b->sortingOrder()
                                                      : a->GetInstanceID() < b->GetInstanceID();
    });
}

void UIModule::UpdateLayout() {
    CollectRoots();
    // A canvas of a new size marks its rectangle; then only what changed is laid out.
    for (Canvas* c : _roots)
        c->UpdateRootLayout();
    RectTransform::LayoutChanged();
}

void UIModule::Visit(Transform& t, float alpha, bool drawing, bool isRoot) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy())
        return;
    if (!isRoot) {
        if (const Canvas* c = go.GetComponent<Canvas>();
            c != nullptr && (!c->enabled() || c->overrideSorting()))
            return; // hidden, or drawn as a layer of its own
    }
    if (const CanvasGroup* g = go.GetComponent<CanvasGroup>(); g != nullptr && g->enabled())
        alpha *= g->alpha();
    bool masked = false;
    if (const RectMask2D* m = go.GetComponent<RectMask2D>(); m != nullptr && m->enabled()) {
        if (const RectTransform* rt = go.GetComponent<RectTransform>()) {
            const Rect box = rt->screenRect();
            // Holds the overlap of all masks so far: a box spanning 50 to 200 inside one spanning
            // 0 to 100 leaves 50 to 100. It is pushed before the components are visited, so a mask
            // also clips graphics on its own object.
            _clips.push_back(_clips.empty() ? box : _clips.back().Intersection(box));
            if (drawing)
                Graphics::PushClipRect(box);
            // Set only when a clip was pushed, which keeps the pops below in step; a mask without
            // a RectTransform clips nothing.
            masked = true;
        }
    }
    for (const auto& c : go.components()) {
        auto* graphic = c != nullptr ? dynamic_cast<Graphic*>(c.get()) : nullptr;
        if (graphic == nullptr || !graphic->enabled())
            continue;
        if (drawing)
            graphic->OnDraw(alpha);
        else
            EventSystem::hitList().push_back(
                {graphic, _clips.empty() ? Rect{} : _clips.back(), !_clips.empty()});
    }
    for (int i = 0; i < t.childCount(); ++i)
        Visit(*t.GetChild(i), alpha, drawing, false);
    if (masked) {
        _clips.pop_back();
        if (drawing)
            Graphics::PopClipRect();
    }
}

void UIModule::BuildHitList() {
    CollectRoots(); // canvases may have come or gone since the frame's layout
    EventSystem::hitList().clear();
    _clips.clear();
    for (Canvas* c : _roots)
        Visit(c->transform(), 1.0f, false, true);
}

void UIModule::PollEvents() {
    // Comes before the events so that they are tested against this frame's rectangles.
    UpdateLayout();
    // The hit list is walked from the canvases only when something asks for it: a frame
    // without pointer input costs no walk (RaycastTop rebuilds a stale list).
    EventSystem::MarkHitListStale();
    const std::span<const PointerInput> inputs = Input::pointerInputs();
    // A held game (an ad over it) takes no pointer input: the holder has it all.
    if (inputs.empty() || Application::isHeld())
        return;
    EventSystem::Process(inputs);
}

void UIModule::DrawOverlay() {
    // Picks up what changed since PollEvents, so that it is not drawn a frame late.
    UpdateLayout();
    _clips.clear();
    for (Canvas* c : _roots)
        Visit(c->transform(), 1.0f, true, true);
}

void AddInterfaceModules() {
    Application::AddModule(std::make_unique<InputModule>());
    Application::AddModule(std::make_unique<RenderModule>());
    Application::AddModule(std::make_unique<UIModule>());
}

} // namespace engine
