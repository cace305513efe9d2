#pragma once

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class RenderContext;

/// Base of everything a camera draws in the world (sprites; animation's armatures and particle
/// systems derive from it too). Each frame a camera draws the enabled renderers on active
/// objects, back to front: by sorting layer (SortingLayer order), then sorting order (lower
/// first), then z (larger z, farther from the camera, first), then creation order.
///
/// A subclass implements Draw (issuing sprites through the context) and bounds.
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    /// Sorting layer by name; an unknown name logs a warning and keeps the current layer.
    void SetSortingLayerName(std::string_view name);
    const std::string& sortingLayerName() const;
    int sortingLayerID() const { return _sortingLayer; }
    void SetSortingLayerID(int id) { _sortingLayer = id; }
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    /// The material whose colour multiplies this renderer's colour; none means white. Several
    /// renderers may share one.
    const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
    /// The material's colour, or white without one.
    Color materialColor() const { return _material ? _material->color() : Color::white(); }

    /// The world box of what is drawn (zero-sized at the object's position when nothing is).
    virtual Bounds bounds() const = 0;
    /// Draws through the context; called only for enabled renderers on active objects.
    virtual void Draw(RenderContext& context) = 0;

    /// Whether a camera drew it in the last frame that drew anything.
    bool isVisible() const { return _visible; }

    /// Every renderer, in no particular order (the render module reads it).
    static const std::vector<Renderer*>& all();

private:
    friend class RenderModule;
    int _sortingLayer = 0;
    int _sortingOrder = 0;
    std::shared_ptr<Material> _material;
    bool _visible = false;
    std::size_t _registryIndex = 0;
};

} // namespace engine
