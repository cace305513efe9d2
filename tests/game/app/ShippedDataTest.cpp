// Every designer file the game ships loads under the strict rules (unknown keys refused, numbers
// in range): tightening a loader must never turn away a file the game relies on.
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ArmatureData.h"
#include "engine/io/Paths.h"
#include "game/audio/MixerSettings.h"
#include "game/audio/SoundTable.h"
#include "game/scenes/MainSceneBuilder.h"
#include "game/world/DifficultyInfoHolder.h"
#include "game/world/PatternLibrary.h"
#include "tests/support/EngineTest.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {
class ShippedDataTest : public testing_support::EngineTest {};

/// assets-relative names of the files in assets/<folder> with the given ending.
std::vector<std::string> Files(const std::string& folder, const std::string& ending = ".json") {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(engine::Paths::Asset(folder)))
        if (entry.path().extension() == ending)
            out.push_back(folder + "/" + entry.path().filename().string());
    return out;
}
} // namespace

TEST_F(ShippedDataTest, EveryShippedDesignerFileLoads) {
    const auto animators = Files("animators");
    ASSERT_GE(animators.size(), 8u);
    for (const std::string& file : animators) {
        auto loaded = engine::AnimatorController::Load(file);
        EXPECT_TRUE(loaded.ok()) << loaded.error();
    }
    for (const std::string& file : Files("armatures")) {
        auto loaded = engine::ArmatureData::Load(file);
        EXPECT_TRUE(loaded.ok()) << loaded.error();
    }
    auto table = DifficultyInfoHolder::Load();
    EXPECT_TRUE(table.ok()) << table.error();
    auto mixer = Zorv::Audio::MixerSettings::Load(Zorv::Audio::MixerSettings::DefaultPath());
    EXPECT_TRUE(mixer.ok()) << mixer.error();
    for (const char* scene : {"Startup", "Frontend", "MainScene"}) {
        auto sounds = Zorv::Audio::SoundTable::Load(Zorv::Audio::SoundTable::PathForScene(scene));
        EXPECT_TRUE(sounds.ok()) << sounds.error();
    }
    auto patterns = LoadTrackPatterns();
    EXPECT_TRUE(patterns.ok()) << patterns.error();
}
