/*
 * Checks that the run music is drawn evenly from two tunes and that the last draw is remembered in
 * a static member.
 */
#include "game/audio/MusicSounds.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

using PawBolt::Sounds::MusicSounds;

TEST(MusicSounds, RunMusicIsEitherTuneWithEqualChanceAndIsRemembered) {
    engine::Random::InitState(20240607u);
    std::map<std::string, int> counts;
    for (int i = 0; i < 400; ++i) {
        const std::string chosen(MusicSounds::GetRandomMainSceneBacgroundMusic());
        EXPECT_EQ(MusicSounds::CurrentMainSceneBackgroundMusic, chosen);
        ++counts[chosen];
    }
    ASSERT_EQ(counts.size(), 2u);
    // 400 fair draws give 200 +- 10 of each; 140 is six standard deviations away.
    EXPECT_GT(counts["MainSceneBackground"], 140);
    EXPECT_GT(counts["MainSceneBackground2"], 140);
    // The remembered tune outlives this test, so it is emptied for later ones in the same process.
    MusicSounds::CurrentMainSceneBackgroundMusic.clear();
}
