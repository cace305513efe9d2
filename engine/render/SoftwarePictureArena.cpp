/*
 * Keeps one page-aligned block as a list of free spans sorted by offset and serves picture buffers
 * from it. An allocation is rounded up to GRANULE and cut from the front of the tightest span that
 * fits, or taken from the heap when none does. A block given back is told apart from a heap block
 * by its address, then merged with the free spans it touches. Fits repeats the same search without
 * changing anything, so its answer holds until the next allocation.
 */
#include "engine/render/SoftwarePictureArena.h"

#include "engine/render/SoftwareDrawCache.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {
namespace {

constexpr std::size_t kPage = 4096;
// A freed block at least this large gives its whole pages back to the system.
constexpr std::size_t kGiveBackAt = std::size_t{256} << 10;

// Works for multiples that are not powers of two as well: RoundUp(100, 64) is 163 / 64 * 64 = 128.
constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

SoftwarePictureArena::SoftwarePictureArena(std::size_t capacityBytes, std::size_t mostSpans)
    : _capacity(RoundUp(capacityBytes, kPage)) {
    // Default-initialised bytes: the pages stay untouched (and not resident) until used.
    _storage.reset(new std::byte[_capacity + kPage]);
    // The extra page allocated above lets the base move up to a page boundary and still have
    // _capacity bytes behind it. Offsets that are multiples of GRANULE are then aligned addresses.
    const auto address = reinterpret_cast<std::uintptr_t>(_storage.get());
    _base = _storage.get() + (RoundUp(address, kPage) - address);
    _free.reserve(mostSpans);
    if (_capacity > 0)
        _free.push_back({0, _capacity});
}

SoftwarePictureArena::~SoftwarePictureArena() = default;

std::size_t SoftwarePictureArena::BestFit(const std::vector<Span>& free, std::size_t bytes) {
    // free.size() means that nothing fits. The strict comparison keeps the lowest offset among
    // spans of equal size.
    std::size_t best = free.size();
    for (std::size_t i = 0; i < free.size(); ++i)
        if (free[i].size >= bytes && (best == free.size() || free[i].size < free[best].size))
            best = i;
    return best;
}

bool SoftwarePictureArena::Fits(std::size_t first, std::size_t second) const {
    // The rounding must match do_allocate, where zero bytes also take one granule, or the answer
    // would not hold.
    const std::size_t a = RoundUp(std::max<std::size_t>(first, 1), GRANULE);
    const std::size_t i = BestFit(_free, a);
    if (i == _free.size())
        return false;
    if (second == 0)
        return true;
    const std::size_t b = RoundUp(second, GRANULE);
    // The second block may come out of what the first leaves. With a single free span of 256
    // bytes, requests of 100 and 64 become 128 and 64, and the remaining 128 is enough.
    for (std::size_t k = 0; k < _free.size(); ++k)
        if ((k == i ? _free[k].size - a : _free[k].size) >= b)
            return true;
    return false;
}

void* SoftwarePictureArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    const std::size_t size = RoundUp(std::max<std::size_t>(bytes, 1), GRANULE);
    // Offsets only promise GRANULE alignment, so a stricter request goes to the heap.
    const std::size_t i = alignment <= GRANULE ? BestFit(_free, size) : _free.size();
    if (i == _free.size()) {
        ++_fallbacks;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    Span& span = _free[i];
    void* p = _base + span.offset;
    // Cutting from the front keeps the list sorted; a span used up is removed, so none of size
    // zero stays.
    span.offset += size;
    span.size -= size;
    if (span.size == 0)
        _free.erase(_free.begin() + static_cast<std::ptrdiff_t>(i));
    _used += size;
    return p;
}

void SoftwarePictureArena::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    auto* byte = static_cast<std::byte*>(p);
    if (byte < _base || byte >= _base + _capacity) {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
        return;
    }
    const std::size_t size = RoundUp(std::max<std::size_t>(bytes, 1), GRANULE);
    _used -= size;
    Span freed{static_cast<std::size_t>(byte - _base), size};
    // The first free span behind the block, which is also where the block is inserted if it
    // touches nothing.
    auto next = std::lower_bound(_free.begin(), _free.end(), freed.offset,
                                 [](const Span& s, std::size_t offset) { return s.offset < offset; });
    // Merge with the span before and the one after when they touch.
    if (next != _free.begin()) {
        auto before = std::prev(next);
        if (before->offset + before->size == freed.offset) {
            before->size += freed.size;
            // The block may have closed the gap between two spans, so all three become one.
            if (next != _free.end() && before->offset + before->size == next->offset) {
                before->size += next->size;
                _free.erase(next);
            }
            GiveBackPages(*before, freed);
            return;
        }
    }
    if (next != _free.end() && freed.offset + freed.size == next->offset) {
        next->offset = freed.offset;
        next->size += freed.size;
        GiveBackPages(*next, freed);
        return;
    }
    GiveBackPages(*_free.insert(next, freed), freed);
}

void SoftwarePictureArena::GiveBackPages(const Span& span, const Span& freed) {
#if defined(__linux__)
    // The pages the freed block touched that now lie wholly in free memory.
    if (freed.size < kGiveBackAt)
        return;
    // A block at 4160..304192 that merged with nothing gives back 8192..303104. Had the merged
    // span begun at 4096, the page there would be free as a whole and go back too.
    const std::size_t begin = std::max(RoundUp(span.offset, kPage), freed.offset / kPage * kPage);
    const std::size_t end =
        std::min((span.offset + span.size) / kPage * kPage, RoundUp(freed.offset + freed.size, kPage));
    if (end > begin)
        madvise(_base + begin, end - begin, MADV_DONTNEED);
#else
    (void)span;
    (void)freed;
#endif
}

SoftwarePictureArena& SoftwarePictureArena::Pictures() {
    // A quarter more than the budget: room for pictures of awkward sizes side by side. Never
    // destroyed: textures held by other statics give their pictures back during exit.
    static auto* arena =
        new SoftwarePictureArena(SoftwareDrawCache::BUDGET_BYTES + SoftwareDrawCache::BUDGET_BYTES / 4);
    return *arena;
}

} // namespace engine
