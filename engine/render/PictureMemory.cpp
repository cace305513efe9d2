/*
 * Serves pixel blocks from two sources, chosen by size and alignment alone: on Linux, large blocks
 * get their own anonymous mapping, and the rest go to the standard new/delete resource. Nothing
 * records which source served a block. Freeing therefore repeats the same test on the same size
 * and alignment, and the two conditions must stay identical.
 */
#include "engine/render/PictureMemory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

PictureMemory& PictureMemory::Resource() {
    static auto* resource = new PictureMemory();
    return *resource;
}

void* PictureMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kMappedBytes && alignment <= kHugePage) {
        // Mapped with a huge page to spare, then trimmed to a block that starts on a huge page.
        const std::size_t size = RoundUp(bytes, kHugePage);
        void* mapped =
            mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto address = reinterpret_cast<std::uintptr_t>(mapped);
        // A 5 MB request rounds up to 6 MB and maps 8 MB. If the mapping starts at address 3 MB,
        // the block kept is 4 to 10 MB, with 1 MB unmapped at each end.
        const std::uintptr_t start = RoundUp(address, kHugePage);
        if (start > address)
            munmap(mapped, start - address);
        if (const std::uintptr_t end = address + size + kHugePage; end > start + size)
            munmap(reinterpret_cast<void*>(start + size), end - (start + size));
        madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE); // a hint: small pages otherwise
        return reinterpret_cast<void*>(start);
    }
#endif
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

void PictureMemory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kMappedBytes && alignment <= kHugePage) {
        munmap(p, RoundUp(bytes, kHugePage));
        return;
    }
#endif
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
}

} // namespace engine
