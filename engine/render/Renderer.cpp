/*
 * Constructors and destructors keep one shared list of the living renderers, which the render
 * module walks to draw; sorting layers are looked up by name here too.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/SortingLayer.h"

#include <string>

namespace engine {
namespace {

std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> all;
    return all;
}

} // namespace

Renderer::Renderer() {
    _registryIndex = Registry().size();
    Registry().push_back(this);
}

Renderer::~Renderer() {
    auto& all = Registry();
    // Constant-time removal: the last entry fills the gap and takes over its index, so order
    // changes. Removing index 1 of 4 moves entry 3 to 1.
    all[_registryIndex] = all.back();
    all[_registryIndex]->_registryIndex = _registryIndex;
    all.pop_back();
}

void Renderer::SetSortingLayerName(std::string_view name) {
    const int id = SortingLayer::NameToID(name);
    if (id < 0) {
        Log::Warning("renderer on '" + objectName() + "': no sorting layer named '" + std::string(name) +
                     "'; it stays on '" + sortingLayerName() + "'");
        return;
    }
    _sortingLayer = id;
}

const std::string& Renderer::sortingLayerName() const { return SortingLayer::IDToName(_sortingLayer); }

const std::vector<Renderer*>& Renderer::all() { return Registry(); }

} // namespace engine
