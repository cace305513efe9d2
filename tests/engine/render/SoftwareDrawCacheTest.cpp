#include "engine/render/SoftwareDrawCache.h"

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

} // namespace
