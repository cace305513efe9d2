#include "engine/ads/AdsModule.h"
#include "engine/core/CommandLine.h"
#include "game/run/RunControls.h"
#include "game/scenes/SceneRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(AutoplayOption, AnUnattendedGameClosesItsOwnAds) {
    // The save-me video and the interstitial after a run would hold a game nobody watches.
    const bool autoplayBefore = RunControls::autoplay;
    engine::AdsModule::autoCloseRequested = false;
    RegisterGameOptions();
    auto parsed = engine::CommandLine::Parse({"--headless", "--autoplay"});
    engine::CommandLine::ClearExtraOptions();
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(RunControls::autoplay);
    EXPECT_TRUE(engine::AdsModule::autoCloseRequested);
    RunControls::autoplay = autoplayBefore;
    engine::AdsModule::autoCloseRequested = false;
}

} // namespace
