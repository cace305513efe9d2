#pragma once

#include "engine/io/Json.h"

#include <functional>
#include <map>
#include <string>

namespace engine {

/// The run report that --report FILE writes at exit: the engine's own fields (frames, simulated
/// seconds, scene, warning and error counts with their first texts) plus whatever game
/// subsystems set here.
class Report {
public:
    /// Sets a top-level field; a later call with the same key replaces it.
    static void Set(const std::string& key, Json value);
    /// A field computed when the report is built (a live object reports its state at exit).
    static void SetProvider(const std::string& key, std::function<Json()> provider);
    static void RemoveProvider(const std::string& key);
    /// The whole report as it stands now.
    static Json Build();
    static void Clear();
};

} // namespace engine
