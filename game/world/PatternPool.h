#pragma once

#include "engine/core/Ref.h"
#include "game/world/RecycledTree.h"

#include <memory>
#include <vector>

namespace engine {
class Transform;
}

class Pattern;
class PatternTemplate;
class SpawnPoint;

/// The track's pattern instances, kept for reuse: a pattern cleared behind the camera is
/// deactivated and handed out again, in the state it was built in, the next time its template is
/// placed. Building and destroying a pattern's dozens of objects is what made placing one cost a
/// hundred allocations and more.
class PatternPool {
public:
    /// A copy of the template under parent, active: a retired one when there is one, else a new one.
    /// Returns nullptr when the template makes no pattern.
    Pattern* Take(const PatternTemplate& source, engine::Transform* parent);
    /// Takes a pattern off the track: its pick-ups go back to the spawner's pool and the pattern is
    /// deactivated until it is taken again. A pattern the pool did not make is destroyed.
    void Give(Pattern& pattern);
    /// Builds a copy of the template and retires it at once, unless the pool holds that many
    /// copies already: the track does this for its templates, one a frame, so that placing any of
    /// them later builds nothing. Returns whether it built one.
    bool Prepare(const PatternTemplate& source, engine::Transform* parent, int copies);

    /// Instances built so far, and how many times one was reused.
    int builtCount() const { return static_cast<int>(_entries.size()); }
    int reusedCount() const { return _reused; }

private:
    struct Entry;
    Entry* Build(const PatternTemplate& source, engine::Transform* parent);

    struct Entry {
        const PatternTemplate* source = nullptr;
        engine::Ref<Pattern> pattern;
        RecycledTree tree;
        /// Every spawn point of the pattern, late ones and its platforms' included.
        std::vector<engine::Ref<SpawnPoint>> spawnPoints;
        bool inUse = false;
    };

    std::vector<std::unique_ptr<Entry>> _entries;
    int _reused = 0;
};
