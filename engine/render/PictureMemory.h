#pragma once

#include <cstddef>
#include <memory_resource>

namespace engine {

/// Where the pixels of the textures' software rasters live. A big picture (a backdrop raster of
/// 10 to 40 MB) gets a mapping of its own, aligned to 2 MB and marked for transparent huge pages
/// (Linux), so that first touching it faults a few dozen huge pages instead of thousands of small
/// ones (that was 25 ms of a 38 MB sky made at start-up), and goes back to the system when freed.
/// Smaller blocks come from the heap. Thread-safe (it keeps no state): rasters are made on the
/// compute pool.
class PictureMemory final : public std::pmr::memory_resource {
public:
    /// The process-wide instance (never destroyed: images may outlive the statics).
    static PictureMemory& Resource();

    /// Blocks of at least this many bytes get a mapping of their own: a new one for each, which
    /// reads as zero until written (SoftwareImage::ResetUnset of a new image gives a transparent
    /// picture with no page touched).
    static constexpr std::size_t kMappedBytes = std::size_t{4} << 20;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

} // namespace engine
