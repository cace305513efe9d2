#pragma once

// Counts every heap allocation of the program: include this header in exactly one source file of a
// benchmark program (it replaces the global operator new and delete), then read AllocationCount()
// before and after the measured work.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<std::uint64_t> g_allocations{0};

inline std::uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

/// While set, every allocation through operator new also calls TracedAllocation, which does
/// nothing: a debugger's breakpoint on it (`break bench_support::TracedAllocation`, then `bt`)
/// shows where each allocation of the measured work comes from.
inline std::atomic<bool> g_trace{false};
[[gnu::noinline]] inline void TracedAllocation(std::size_t size) { asm volatile("" ::"r"(size)); }

inline void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace.load(std::memory_order_relaxed))
        TracedAllocation(size);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace.load(std::memory_order_relaxed))
        TracedAllocation(size);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

} // namespace bench_support

// Not inline: these replace the library's own definitions for the whole program. Their memory
// comes from malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return bench_support::Allocate(size); }
void* operator new[](std::size_t size) { return bench_support::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    bench_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    bench_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return bench_support::AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return bench_support::AllocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
