#pragma once

#include "engine/render/SoftwareRasteriser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// How a texture region is drawn, as far as its resampled picture depends on it: the region
/// (raster pixels), the whole-pixel size it is stretched to, the rotation (degrees, 0 for an
/// axis-aligned draw) and the mirroring. Position is not part of it: draws snap to whole pixels.
struct SoftwareDrawKey {
    PixelRect source;
    int width = 0;
    int height = 0;
    float rotation = 0.0f;
    bool flipX = false;
    bool flipY = false;
    bool operator==(const SoftwareDrawKey&) const = default;
};

/// The pictures of one texture already resampled (scaled, turned, mirrored) the way it keeps
/// being drawn, so the software path redraws them with a plain blit. A key gets an entry only
/// when it was also drawn in the previous frame: a size or angle that changes every frame (an
/// animation) is drawn directly and costs no memory or allocation. Entries unused for a while
/// are dropped, and all of them together stay under a memory budget. Pictures take their buffers
/// from SoftwarePictureArena, so that making or remaking one never asks the heap; a picture the
/// arena has no room for is not kept and the draw is resampled directly, which gives the same
/// pixels. The lists of entries and misses get their first room from `Prepare` and grow only at a
/// new high-water mark, up to a bound. Main thread only.
class SoftwareDrawCache {
public:
    struct Entry {
        Entry();
        SoftwareDrawKey key;
        SoftwareImage image;
        /// Where the image's top left sits from the draw's anchor (the snapped top left of the
        /// unrotated quad).
        int offsetX = 0;
        int offsetY = 0;
        /// The texture content it was made from; a different one means "make it again".
        std::uint64_t generation = 0;
        std::int64_t lastUsed = 0;
        std::size_t accountedBytes = 0;
    };

    SoftwareDrawCache() = default;
    ~SoftwareDrawCache();
    SoftwareDrawCache(const SoftwareDrawCache&) = delete;
    SoftwareDrawCache& operator=(const SoftwareDrawCache&) = delete;

    /// Makes the first room for the entries and the remembered misses (later calls do nothing).
    /// The engine calls it when the texture is first drawn in software; Admit makes sure of it.
    void Prepare();
    /// The entry with this key, marked used in `frame`; nullptr when there is none. The caller
    /// remakes its image when its generation is not the texture's.
    Entry* Find(const SoftwareDrawKey& key, std::int64_t frame);
    /// An entry to fill for a width x height picture with this key, or nullptr when the key was
    /// not drawn in the previous frame (the miss is remembered, up to MOST_MISSES), the budget
    /// is spent, the arena has no room for the picture or all MOST_ENTRIES are in use. Takes over the
    /// buffers of an entry idle since before the previous frame when they are big enough, so a
    /// draw that settles now and then reuses memory; when the entries are all taken, the one
    /// idle longest makes way. The returned entry's buffers hold width x height.
    Entry* Admit(const SoftwareDrawKey& key, std::int64_t frame, int width, int height);
    /// Updates the memory count after an entry's image was (re)made.
    void Account(Entry& entry);
    /// Once per drawn frame: forgets old misses and drops entries idle for many frames.
    void EndFrame(std::int64_t frame);
    void Clear();

    std::size_t entryCount() const { return _entries.size(); }
    /// Bytes held by every cache together.
    static std::size_t totalBytes();

    /// Frames an entry may stay unused before it is dropped.
    static constexpr std::int64_t IDLE_FRAMES = 120;
    /// Memory all caches together may hold.
    static constexpr std::size_t BUDGET_BYTES = std::size_t{64} << 20;
    /// Pictures one texture may keep, and different draws without one it remembers per frame.
    static constexpr std::size_t MOST_ENTRIES = 256;
    static constexpr std::size_t MOST_MISSES = 256;
    /// The room `Prepare` makes for them; more is made (allocated) only when a texture is drawn
    /// more different ways at once than ever before.
    static constexpr std::size_t FIRST_ENTRIES = 32;
    static constexpr std::size_t FIRST_MISSES = 32;

private:
    /// Forgets an entry; its buffers go back to the arena.
    void Drop(std::size_t index);

    std::vector<Entry> _entries;
    std::vector<SoftwareDrawKey> _missesNow;
    std::vector<SoftwareDrawKey> _missesBefore;
    std::size_t _bytes = 0;
};

} // namespace engine
