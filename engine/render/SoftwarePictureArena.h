#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace engine {

/// One block of memory, made once, that the software drawing's resampled pictures take their
/// buffers from, so that making or remaking a picture mid-run never asks the heap. Blocks are
/// handed out best fit from a list of free spans that merge again when given back; the whole pages
/// of a large block given back go back to the system (Linux), so the resident memory follows the pictures in
/// use, as with separate allocations. A request that does not fit falls back to the heap (callers
/// ask `Fits` first, so that only a fault ends up there). Main thread only.
class SoftwarePictureArena final : public std::pmr::memory_resource {
public:
    /// Reserves `capacityBytes` of address space (no page is touched until a picture uses it) and
    /// room for `mostSpans` free spans.
    explicit SoftwarePictureArena(std::size_t capacityBytes, std::size_t mostSpans = 1024);
    ~SoftwarePictureArena() override;
    SoftwarePictureArena(const SoftwarePictureArena&) = delete;
    SoftwarePictureArena& operator=(const SoftwarePictureArena&) = delete;

    /// Whether blocks of `first` and then `second` bytes (0: none) can be handed out now without
    /// falling back to the heap.
    bool Fits(std::size_t first, std::size_t second = 0) const;

    std::size_t capacity() const { return _capacity; }
    /// Bytes handed out now (rounded up to the arena's granularity).
    std::size_t used() const { return _used; }
    /// Requests that did not fit and went to the heap (0 unless a caller skipped `Fits`).
    std::size_t fallbacks() const { return _fallbacks; }

    /// The arena of the software drawing's pictures (made on first use, with the budget of
    /// SoftwareDrawCache and room for fragmentation).
    static SoftwarePictureArena& Pictures();

    /// Blocks are handed out in multiples of this, aligned to it.
    static constexpr std::size_t GRANULE = 64;

private:
    struct Span {
        std::size_t offset;
        std::size_t size;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
    /// The free span that fits `bytes` most tightly, in `free` (size 0: none fits).
    static std::size_t BestFit(const std::vector<Span>& free, std::size_t bytes);
    void GiveBackPages(const Span& span, const Span& freed);

    std::unique_ptr<std::byte[]> _storage;
    std::byte* _base = nullptr; // _storage aligned to a page
    std::size_t _capacity = 0;
    std::size_t _used = 0;
    std::size_t _fallbacks = 0;
    std::vector<Span> _free; // sorted by offset, never touching one another
};

} // namespace engine
