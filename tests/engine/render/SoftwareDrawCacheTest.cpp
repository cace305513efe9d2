#include "engine/render/SoftwareDrawCache.h"

#include "engine/render/SoftwarePictureArena.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// Draws `key` in `frame` the way Graphics does: find, else admit and fill.
SoftwareDrawCache::Entry* Draw(SoftwareDrawCache& cache, const SoftwareDrawKey& key, std::int64_t frame) {
    if (SoftwareDrawCache::Entry* e = cache.Find(key, frame))
        return e;
    SoftwareDrawCache::Entry* e = cache.Admit(key, frame, key.width, key.height);
    if (e != nullptr) {
        e->image.Reset(key.width, key.height);
        cache.Account(*e);
    }
    return e;
}

TEST(SoftwareDrawCache, ARegionDrawnAtANewSizeReplacesItsOldPicture) {
    const std::size_t before = SoftwareDrawCache::totalBytes();
    SoftwareDrawCache cache;
    const PixelRect backdrop{0, 0, 300, 100}, other{0, 100, 50, 50};
    const SoftwareDrawKey small{backdrop, 300, 100}, large{backdrop, 600, 200};
    std::int64_t frame = 1;
    auto endFrame = [&] { cache.EndFrame(frame++); };
    // Drawn two frames running, the small size gets a picture.
    EXPECT_EQ(Draw(cache, small, frame), nullptr);
    endFrame();
    ASSERT_NE(Draw(cache, small, frame), nullptr);
    endFrame();
    // A zoom: the region is drawn larger from now on; the old picture goes as the new one comes.
    EXPECT_EQ(Draw(cache, large, frame), nullptr);
    endFrame();
    ASSERT_NE(Draw(cache, large, frame), nullptr);
    endFrame();
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_LT(SoftwareDrawCache::totalBytes() - before, std::size_t{600} * 200 * 4 + 200 * 64);
    // Another region's picture does not take the place of one still drawn: both are kept.
    for (int i = 0; i < 2; ++i) {
        Draw(cache, large, frame);
        Draw(cache, {other, 50, 50}, frame);
        endFrame();
    }
    EXPECT_EQ(cache.entryCount(), 2u);
    // A region drawn at two sizes in the same frames (a pick-up and its copy scaling in) keeps both.
    const SoftwareDrawKey half{backdrop, 150, 50};
    for (int i = 0; i < 2; ++i) {
        Draw(cache, large, frame);
        Draw(cache, half, frame);
        Draw(cache, {other, 50, 50}, frame);
        endFrame();
    }
    EXPECT_EQ(cache.entryCount(), 3u);
    ASSERT_NE(cache.Find(large, frame), nullptr);
    ASSERT_NE(cache.Find(half, frame), nullptr);
}

TEST(SoftwareDrawCache, PicturesComeFromTheArenaAndTheirNumberIsBounded) {
    SoftwarePictureArena& arena = SoftwarePictureArena::Pictures();
    const std::size_t arenaBefore = arena.used(), fallbacksBefore = arena.fallbacks();
    {
        SoftwareDrawCache cache;
        cache.Prepare();
        std::int64_t frame = 1;
        // Many regions each drawn the same way for two frames (the frames of a sheet): more than a
        // texture keeps, and more than it remembers as misses in one frame.
        const std::size_t sizes = SoftwareDrawCache::MOST_MISSES + 8;
        auto key = [](std::size_t i) { return SoftwareDrawKey{{static_cast<int>(i), 0, 8, 8}, 8, 8}; };
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < sizes; ++i)
                Draw(cache, key(i), frame);
            cache.EndFrame(frame++);
        }
        EXPECT_EQ(cache.entryCount(), SoftwareDrawCache::MOST_ENTRIES);
        EXPECT_GT(arena.used(), arenaBefore);
        // Each kept picture is its key's size, in arena memory.
        for (std::size_t i = 0; i < SoftwareDrawCache::MOST_ENTRIES; ++i) {
            const SoftwareDrawCache::Entry* e = cache.Find(key(i), frame);
            ASSERT_NE(e, nullptr) << i;
            EXPECT_EQ(e->image.width, 8);
            EXPECT_EQ(e->image.pixels.get_allocator().resource(), &arena);
        }
        // Sizes past the remembered misses were not admitted, not even with room to spare.
        EXPECT_EQ(cache.Find(key(sizes - 1), frame), nullptr);
        cache.EndFrame(frame++);
        // Once they idle, new draws take the places of the pictures idle longest.
        const SoftwareDrawKey fresh{{0, 64, 32, 32}, 100, 100}; // too big for any idle buffer
        for (int round = 0; round < 2; ++round) {
            Draw(cache, fresh, frame);
            cache.EndFrame(frame++);
        }
        EXPECT_NE(cache.Find(fresh, frame), nullptr);
        EXPECT_EQ(cache.entryCount(), SoftwareDrawCache::MOST_ENTRIES);
    }
    // The cache gone, its pictures are back in the arena; nothing went to the heap.
    EXPECT_EQ(arena.used(), arenaBefore);
    EXPECT_EQ(arena.fallbacks(), fallbacksBefore);
}

} // namespace
