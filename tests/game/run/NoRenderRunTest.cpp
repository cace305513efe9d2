#include "engine/audio/AudioClip.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "game/audio/SoundClips.h"
#include "game/run/RunControls.h"
#include "tests/game/menus/MenuSceneTest.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

/// The run scene as a --no-render run builds it: the render module there but drawing nothing,
/// the sound back end silent, the autopilot playing.
class NoRenderRunTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        RunControls::autoplay = true;
        RunControls::autoplayContinues = true;
        Zorv::Audio::SoundClips::Clear();
    }
    void TearDown() override {
        RunControls::autoplayContinues = false;
        Zorv::Audio::SoundClips::Clear();
        MenuSceneTest::TearDown();
    }
};

TEST_F(NoRenderRunTest, MakesNoPicturesAndReadsNoSamples) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene"));
    engine::Application::RunFrames(600); // the truck ride and the start of the run
    const engine::Texture::Memory memory = engine::Texture::MemoryInUse();
    EXPECT_GT(memory.textures, 20u);  // the scene's pictures are there, with their sizes...
    EXPECT_EQ(memory.rasterised, 0u); // ...but none was rasterised
    EXPECT_EQ(memory.rasterBytes, 0u);
    auto backdrop = engine::Texture::Load("art/backdrop/sky.svg");
    EXPECT_EQ(backdrop->width(), 2400);
    EXPECT_FALSE(backdrop->hasRaster());
    // The music plays (on the silent back end, which keeps its time) without being read.
    auto music = Zorv::Audio::SoundClips::Load("music_run_1");
    ASSERT_TRUE(music.ok()) << music.error();
    EXPECT_GT(music.value()->length(), 1.0);
    EXPECT_FALSE(music.value()->isDecoded());
}

TEST_F(NoRenderRunTest, ASecondRunUsesTheClipsAndPicturesOfTheFirst) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene"));
    engine::Application::RunFrames(60);
    auto firstClip = Zorv::Audio::SoundClips::Load("truck_riding");
    ASSERT_TRUE(firstClip.ok()) << firstClip.error();
    const std::weak_ptr<const engine::AudioClip> clip = firstClip.value();
    const std::weak_ptr<engine::Texture> picture = engine::Texture::Load("art/backdrop/sky.svg");
    firstClip = decltype(firstClip)::Fail("let go");
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene")); // the next run
    engine::Application::RunFrames(60);
    ASSERT_FALSE(clip.expired());
    EXPECT_EQ(Zorv::Audio::SoundClips::Load("truck_riding").value(), clip.lock());
    ASSERT_FALSE(picture.expired());
    EXPECT_EQ(engine::Texture::Load("art/backdrop/sky.svg"), picture.lock());
}

} // namespace
