/*
 * Checks volume mixing: dB levels set by name on a mixer's groups must turn into the gain a voice
 * plays at. The tests that need a real mixer load the game's own mixer file through GameMixer, so
 * a change to that data can fail them. Two tests need a running engine with the null back end,
 * because they follow a level from the mixer through a source's group and volume, in one of them
 * as far as the back end's voice. The last test writes broken mixer files into a temporary
 * directory and matches the error texts.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/io/Paths.h"
#include "tests/engine/audio/AudioModuleTest.h"
#include "tests/support/EngineTest.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Loads a separate mixer on each call, so levels set by one test stay out of the next. A failed
// load is recorded as a test failure and returned as null, which is why callers assert the pointer
// before using it.
std::unique_ptr<AudioMixer> GameMixer() {
    auto mixer = AudioMixer::Load(testing_support::SourceDir() / "assets/data/mixer.json");
    EXPECT_TRUE(mixer.ok()) << mixer.error();
    return mixer.ok() ? std::move(mixer.value()) : nullptr;
}

// Inverse of DecibelsToGain for gains above zero: Db(0.5) is about -6.02. A gain of zero would
// give minus infinity, so silent results are compared as gains instead.
float Db(float gain) { return 20.0f * std::log10(gain); }

TEST(AudioMixer, TheGameMixerHasMasterWithMusicAndSfxBelowIt) {
    auto mixer = GameMixer();
    ASSERT_TRUE(mixer);
    ASSERT_EQ(mixer->groups().size(), 3u);
    const auto music = mixer->FindMatchingGroups("Music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]->path(), "Master/Music");
    EXPECT_EQ(music[0]->parent()->name(), "Master");
    EXPECT_EQ(mixer->FindMatchingGroups("SFX").at(0)->path(), "Master/SFX");
    EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 1u);
    EXPECT_TRUE(mixer->FindMatchingGroups("usic").empty()); // whole names only
    // Starts at a value other than the expected 0, so a GetFloat that returned true without
    // writing would be noticed.
    float db = 1.0f;
    ASSERT_TRUE(mixer->GetFloat("volumeMusic", db));
    EXPECT_FLOAT_EQ(db, 0.0f);
}

TEST(AudioMixer, DecibelsMapToGainsAndClamp) {
    EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(0.0f), 1.0f);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-20.0f), 0.1f, 1e-6);
    EXPECT_NEAR(AudioMixer::DecibelsToGain(-6.0206f), 0.5f, 1e-4);
    // The bottom of the range is true silence: the plain formula would give 0.0001 for -80 dB, but
    // zero is expected here and for anything lower.
    EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(-80.0f), 0.0f);
    EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(-200.0f), 0.0f);

    auto mixer = GameMixer();
    ASSERT_TRUE(mixer);
    float db = 0.0f;
    // An out-of-range level is accepted and stored at the nearest limit: -300 reads back as -80,
    // and 55 further down as 20.
    EXPECT_TRUE(mixer->SetFloat("volumeSFX", -300.0f));
    ASSERT_TRUE(mixer->GetFloat("volumeSFX", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
    EXPECT_TRUE(mixer->SetFloat("volumeSFX", 55.0f));
    ASSERT_TRUE(mixer->GetFloat("volumeSFX", db));
    EXPECT_FLOAT_EQ(db, 20.0f);

    // Refused calls return false instead of clamping: a name that differs only in case, a level
    // that is not a number, and a name the mixer doesn't have. The capture has to exist before the
    // first refused call to see its warning.
    LogCapture log;
    EXPECT_FALSE(mixer->SetFloat("volumeSfx", 0.0f));
    EXPECT_FALSE(mixer->SetFloat("volumeSFX", NAN));
    EXPECT_FALSE(mixer->GetFloat("pitchSFX", db));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "volumeSfx"));
}

class AudioMixerGainTest : public audio_test::AudioModuleTest {};

TEST_F(AudioMixerGainTest, AVoiceGainIsItsVolumeTimesItsGroupChain) {
    auto mixer = GameMixer();
    ASSERT_TRUE(mixer);
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    auto* loose = GameObject::Create("Loose")->AddComponent<AudioSource>();
    music->SetClip(AudioClip::Create("tone", std::vector<float>(1000, 0.1f), 1, 1000).value());
    music->SetOutputAudioMixerGroup(mixer->FindMatchingGroups("Music").at(0));
    music->SetVolume(0.5f);
    loose->SetVolume(0.5f);
    // Nothing has been set on the mixer yet, so the group chain adds 0 dB and only the volume of
    // 0.5 remains.
    EXPECT_FLOAT_EQ(music->effectiveGain(), 0.5f);

    struct Case {
        float master, group, gainDb;
    };
    // Levels along the chain add up in dB, on top of the -6.02 dB of volume 0.5. With master at -6
    // and group at -10 the voice ends near -22.02 dB; +3 and -3 cancel out, leaving the volume
    // alone.
    const Case cases[] = {
        {0.0f, 0.0f, Db(0.5f)},
        {-6.0f, 0.0f, Db(0.5f) - 6.0f},
        {-6.0f, -10.0f, Db(0.5f) - 16.0f},
        {3.0f, -3.0f, Db(0.5f)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mixer->SetFloat("volumeMaster", c.master));
        ASSERT_TRUE(mixer->SetFloat("volumeMusic", c.group));
        // Comparing in dB keeps the tolerance equally strict for quiet and loud cases.
        EXPECT_NEAR(Db(music->effectiveGain()), c.gainDb, 1e-3)
            << c.master << " dB master, " << c.group << " dB group";
    }
    EXPECT_FLOAT_EQ(loose->effectiveGain(), 0.5f); // no group: the volume alone

    ASSERT_TRUE(mixer->SetFloat("volumeMaster", 0.0f));
    ASSERT_TRUE(mixer->SetFloat("volumeMusic", -80.0f));
    EXPECT_FLOAT_EQ(music->effectiveGain(), 0.0f);
    // Master is still at 0 dB and SFX is silent, so only the -20 dB of Music counts: 0.5 * 0.1 =
    // 0.05.
    ASSERT_TRUE(mixer->SetFloat("volumeSFX", -80.0f)); // a sibling group changes nothing
    ASSERT_TRUE(mixer->SetFloat("volumeMusic", -20.0f));
    EXPECT_NEAR(music->effectiveGain(), 0.05f, 1e-6);
}

TEST_F(AudioMixerGainTest, AMixerChangeReachesAPlayingVoiceByTheNextFrame) {
    auto mixer = GameMixer();
    ASSERT_TRUE(mixer);
    auto* voice = GameObject::Create("Music")->AddComponent<AudioSource>();
    // 5000 samples at 1000 per second make a 5 s clip, far longer than the single frame run below,
    // so the voice cannot end before its gain is read.
    voice->SetClip(AudioClip::Create("tone", std::vector<float>(5000, 0.1f), 1, 1000).value());
    voice->SetOutputAudioMixerGroup(mixer->FindMatchingGroups("Music").at(0));
    voice->Play();
    // The cast to a reference throws if another back end is active, so the test fails here and
    // doesn't read gains from the wrong type.
    auto& backend = dynamic_cast<NullAudioBackend&>(AudioSystem::backend());
    const VoiceId id = 1; // the first voice of a fresh back end
    EXPECT_FLOAT_EQ(backend.Gain(id), 1.0f);
    ASSERT_TRUE(mixer->SetFloat("volumeMaster", -20.0f));
    // The new mixer level is looked for only after a frame, whereas the volume change below must
    // reach the back end without one: 0.1 * 0.5 = 0.05.
    Application::RunFrame();
    EXPECT_NEAR(backend.Gain(id), 0.1f, 1e-6);
    voice->SetVolume(0.5f);
    EXPECT_NEAR(backend.Gain(id), 0.05f, 1e-6);
}

TEST(AudioMixer, BadMixerFilesAreErrorsNamingTheFileTheEntryAndTheReason) {
    testing_support::TempDir dir;
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each reason is only a fragment of the expected message, searched for inside it, so wording
    // around it may change freely. Entries are counted from zero, so groups[1] is the second one
    // in the text.
    const Case cases[] = {
        {"[1, 2]", "the top level must be an object"},
        {R"({"groups": []})", "'groups' must be a non-empty array"},
        {R"({"groups": [{"path": "Master"}]})", "groups[0]: 'name' must be a non-empty string"},
        {R"({"groups": [{"name": "Master", "path": "Master"}, {"name": "Music", "path": "Master/Musik"}]})",
         "groups[1] (Music): path 'Master/Musik' must end with the group's name"},
        {R"({"groups": [{"name": "Master", "path": "Master"}, {"name": "SFX", "path": "Main/SFX"}]})",
         "groups[1] (SFX): its parent group 'Main' is not listed before it"},
        {R"({"groups": [{"name": "Master", "path": "Master"}, {"name": "Other", "path": "Other"}]})",
         "groups[1] (Other): only the first group may be the root"},
        {R"({"groups": [{"name": "Master", "path": "Master"}, {"name": "Master", "path": "Master/Master"}]})",
         "a second group named 'Master'"},
        {R"({"groups": [{"name": "Master", "path": "Master", "volume": "loud"}]})",
         "'volume' must be a number"},
        {R"({"groups": [{"name": "Master", "path": "Master", "volume": 40}]})", "outside -80..20 dB"},
        {R"({"groups": [)", "mixer file"},
        // Misspelt keys used to be passed over, the value falling back to its default.
        {R"({"groups": [{"name": "Master", "path": "Master", "volumeDb": -6}]})",
         "groups[0] (Master): unknown key \"volumeDb\""},
        {R"({"nmae": "Main", "groups": [{"name": "Master", "path": "Master"}]})", "unknown key \"nmae\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto file = dir / ("mixer" + std::to_string(n++) + ".json");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load reads it.
        std::ofstream(file) << c.text;
        auto mixer = AudioMixer::Load(file);
        ASSERT_FALSE(mixer.ok()) << c.text;
        // Every case has its own numbered file, so a match proves the message names the file just
        // loaded.
        EXPECT_NE(mixer.error().find(file.string()), std::string::npos) << mixer.error();
        EXPECT_NE(mixer.error().find(c.reason), std::string::npos) << mixer.error();
    }
    auto missing = AudioMixer::Load(dir / "none.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("none.json"), std::string::npos);
}

} // namespace
