#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Named drawing layers, drawn in list order (the first at the back). "Default" always exists.
/// A layer's id is its place in the list. Main thread only.
class SortingLayer {
public:
    /// Replaces the list; "Default" is added at the front when missing. Renderers keep their ids,
    /// so set the list before building scenes.
    static void SetLayers(std::vector<std::string> names);
    static const std::vector<std::string>& layers();
    /// The id of a layer, or -1 when there is none of that name.
    static int NameToID(std::string_view name);
    /// The name of an id; "Default" for an unknown id.
    static const std::string& IDToName(int id);
    /// Back to just "Default".
    static void Reset();
};

} // namespace engine
