#include "engine/render/SoftwarePictureArena.h"

#include "engine/render/SoftwareRasteriser.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

constexpr std::size_t kKiB = 1024;

bool Inside(const SoftwarePictureArena& arena, const void* p, const void* base, std::size_t bytes) {
    const auto* b = static_cast<const std::byte*>(base);
    const auto* q = static_cast<const std::byte*>(p);
    return q >= b && q + bytes <= b + arena.capacity();
}

TEST(SoftwarePictureArena, BlocksGivenBackMergeSoTheWholeArenaFitsAgain) {
    // Blocks of 64 KiB given back in several orders: each time the arena ends in one free span.
    struct Case {
        const char* name;
        std::vector<int> order;
    };
    const std::vector<Case> cases{
        {"in order", {0, 1, 2, 3}},
        {"reversed", {3, 2, 1, 0}},
        {"middle ones first", {1, 2, 0, 3}},
        {"every other one", {0, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        SoftwarePictureArena arena(256 * kKiB);
        std::vector<void*> blocks;
        for (int i = 0; i < 4; ++i)
            blocks.push_back(arena.allocate(64 * kKiB, 16));
        EXPECT_EQ(arena.used(), 256 * kKiB) << c.name;
        EXPECT_FALSE(arena.Fits(1)) << c.name;
        // Two blocks free: they fit 128 KiB only when they lie side by side.
        for (std::size_t k = 0; k < 2; ++k)
            arena.deallocate(blocks[static_cast<std::size_t>(c.order[k])], 64 * kKiB, 16);
        EXPECT_EQ(arena.Fits(128 * kKiB), std::abs(c.order[0] - c.order[1]) == 1) << c.name;
        EXPECT_TRUE(arena.Fits(64 * kKiB, 64 * kKiB)) << c.name;
        EXPECT_FALSE(arena.Fits(64 * kKiB, 65 * kKiB)) << c.name;
        arena.deallocate(blocks[static_cast<std::size_t>(c.order[2])], 64 * kKiB, 16);
        arena.deallocate(blocks[static_cast<std::size_t>(c.order.back())], 64 * kKiB, 16);
        EXPECT_EQ(arena.used(), 0u) << c.name;
        EXPECT_TRUE(arena.Fits(256 * kKiB)) << c.name;
        EXPECT_FALSE(arena.Fits(256 * kKiB + 1)) << c.name;
        EXPECT_EQ(arena.fallbacks(), 0u) << c.name;
    }
}

TEST(SoftwarePictureArena, BestFitKeepsTheLargeSpanForLargePictures) {
    SoftwarePictureArena arena(1024 * kKiB);
    void* a = arena.allocate(100 * kKiB, 16);
    void* gap = arena.allocate(20 * kKiB, 16);
    void* b = arena.allocate(100 * kKiB, 16);
    arena.deallocate(gap, 20 * kKiB, 16); // a hole of 20 KiB between a and b
    // A small block goes into the hole, not the big free rest.
    void* small = arena.allocate(16 * kKiB, 16);
    EXPECT_EQ(small, gap);
    EXPECT_TRUE(arena.Fits(1024 * kKiB - 220 * kKiB));
    // Two blocks that fit only in different spans, and two that do not fit together.
    arena.deallocate(small, 16 * kKiB, 16);
    EXPECT_TRUE(arena.Fits(800 * kKiB, 20 * kKiB));
    EXPECT_FALSE(arena.Fits(800 * kKiB, 30 * kKiB));
    arena.deallocate(a, 100 * kKiB, 16);
    arena.deallocate(b, 100 * kKiB, 16);
    EXPECT_EQ(arena.used(), 0u);
}

TEST(SoftwarePictureArena, ARequestThatDoesNotFitGoesToTheHeapAndComesBack) {
    SoftwarePictureArena arena(64 * kKiB);
    void* inside = arena.allocate(64 * kKiB, 16);
    void* outside = arena.allocate(kKiB, 16);
    EXPECT_EQ(arena.fallbacks(), 1u);
    EXPECT_TRUE(Inside(arena, inside, inside, 64 * kKiB));
    EXPECT_FALSE(Inside(arena, outside, inside, kKiB));
    arena.deallocate(outside, kKiB, 16); // back to the heap, not into the arena's spans
    EXPECT_FALSE(arena.Fits(1));
    arena.deallocate(inside, 64 * kKiB, 16);
    EXPECT_TRUE(arena.Fits(64 * kKiB));
}

TEST(SoftwarePictureArena, AnImageMadeInTheArenaKeepsItsBuffersThereAndGivesThemBack) {
    SoftwarePictureArena arena(4096 * kKiB);
    SoftwareImage image(&arena);
    image.Reset(300, 200);
    ASSERT_EQ(image.pixels.size(), 300u * 200u);
    const void* base = image.pixels.data();
    EXPECT_GE(arena.used(), 300u * 200u * 4u + 200u * sizeof(SoftwareImage::Row));
    for (std::uint32_t& p : image.pixels)
        p = 0xff102030u; // the memory is usable
    // A smaller size reuses the buffers; a move keeps them in the arena.
    const std::size_t used = arena.used();
    image.Reset(100, 100);
    EXPECT_EQ(arena.used(), used);
    SoftwareImage moved(&arena);
    moved = std::move(image);
    EXPECT_EQ(moved.pixels.data(), base);
    EXPECT_EQ(arena.used(), used);
    moved.Release();
    EXPECT_EQ(moved.width, 0);
    EXPECT_EQ(arena.used(), 0u);
    EXPECT_EQ(arena.fallbacks(), 0u);
}

} // namespace
