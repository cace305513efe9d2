/*
 * Keeps one shared list of layer names and finds ids by linear search, so replacing the list can
 * change what an id already handed out means.
 */
#include "engine/render/SortingLayer.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<std::string>& Names() {
    static std::vector<std::string> names{"Default"};
    return names;
}

} // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
    // {"Back", "Front"} gives "Default" id 0 and "Back" id 1, but {"Back", "Default"} stays as it
    // is, with "Default" at 1.
    if (std::find(names.begin(), names.end(), "Default") == names.end())
        names.insert(names.begin(), "Default");
    Names() = std::move(names);
}

const std::vector<std::string>& SortingLayer::layers() { return Names(); }

int SortingLayer::NameToID(std::string_view name) {
    const auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

const std::string& SortingLayer::IDToName(int id) {
    const auto& names = Names();
    if (id >= 0 && static_cast<std::size_t>(id) < names.size())
        return names[static_cast<std::size_t>(id)];
    // Static because a reference is returned.
    static const std::string fallback = "Default";
    return fallback;
}

void SortingLayer::Reset() { Names() = {"Default"}; }

} // namespace engine
