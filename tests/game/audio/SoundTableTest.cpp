/*
 * Checks the sound tables of the scenes and the parsers behind them, SoundTable and MixerSettings.
 * The first two tests load the shipped tables: together they must define exactly the names listed
 * here, and the run scene's long sounds must carry the right loop, group and fade fields. The
 * other tests parse small texts that each break a rule and look for fragments of the error. A
 * table is parsed against a MixerSettings, since a sound's group must be one that the mixer
 * settings list.
 */
#include "game/audio/SoundTable.h"

#include "engine/audio/AudioClip.h"
#include "game/audio/MixerSettings.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SFXSounds.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace Zorv::Audio;
using PawBolt::Sounds::MusicSounds;
using PawBolt::Sounds::SFXSounds;

namespace {

class SoundTableTest : public testing_support::EngineTest {
protected:
    // Returns the set of names a scene's table defines. A table that does not load records a
    // failure and gives an empty set, so the caller's own checks then fail as well instead of
    // reading a missing value.
    std::set<std::string> Names(const std::string& scene) {
        auto table = SoundTable::Load(SoundTable::PathForScene(scene));
        EXPECT_TRUE(table.ok()) << table.error();
        std::set<std::string> names;
        if (table.ok())
            for (const auto& d : table.value())
                names.insert(d->soundIdConsts);
        return names;
    }
};

// The 19 sounds that the MainScene table has to define. They are built from the game's own
// constants, so a renamed constant without a matching table entry makes the test fail.
const std::set<std::string> kRunSounds = {std::string(MusicSounds::MainSceneBackgroundMusic),
                                          std::string(MusicSounds::MainSceneBackgroundMusic2),
                                          std::string(SFXSounds::TruckRiding),
                                          std::string(SFXSounds::SmallCrackerSound),
                                          std::string(SFXSounds::MediumCrackerSound),
                                          std::string(SFXSounds::LargeCrackerSound),
                                          std::string(SFXSounds::HugeCrackerSound),
                                          std::string(SFXSounds::CoinCollect),
                                          std::string(SFXSounds::BoostPicked),
                                          std::string(SFXSounds::BoostAdded),
                                          std::string(SFXSounds::BoostActive),
                                          std::string(SFXSounds::MagnetActivation),
                                          std::string(SFXSounds::MagnetActive),
                                          std::string(SFXSounds::ShieldPicked),
                                          std::string(SFXSounds::ObstacleDestroyed),
                                          std::string(SFXSounds::ZezudHitted),
                                          std::string(SFXSounds::ZezudFall),
                                          std::string(SFXSounds::ZezudJump),
                                          std::string(SFXSounds::ZezudSlide)};
const std::set<std::string> kMenuSounds = {std::string(MusicSounds::FrontendBackgroundMusic),
                                           std::string(SFXSounds::PopUp),
                                           std::string(SFXSounds::ZezudPurr),
                                           std::string(SFXSounds::MainMenuSwipe),
                                           std::string(SFXSounds::ButtonToggle),
                                           std::string(SFXSounds::CoinsBought)};
// Expected in both the Frontend and the MainScene tables, unlike the two sets above.
const std::set<std::string> kControlSounds = {std::string(SFXSounds::Click),
                                              std::string(SFXSounds::BackClick)};

// Returns null after recording the failure, so callers must assert on the pointer before they use
// it.
std::unique_ptr<MixerSettings> ShippedMixer() {
    auto m = MixerSettings::Load("data/mixer_settings.json");
    EXPECT_TRUE(m.ok()) << m.error();
    return m.ok() ? std::move(m.value()) : nullptr;
}

} // namespace

TEST_F(SoundTableTest, EverySceneDefinesTheSoundsItsCodePlays) {
    const std::set<std::string> startup = Names("Startup");
    const std::set<std::string> frontend = Names("Frontend");
    const std::set<std::string> run = Names("MainScene");
    EXPECT_TRUE(startup.contains(std::string(MusicSounds::FrontendBackgroundMusic)));
    for (const std::string& n : kMenuSounds)
        EXPECT_TRUE(frontend.contains(n)) << n;
    for (const std::string& n : kRunSounds)
        EXPECT_TRUE(run.contains(n)) << n;
    for (const std::string& n : kControlSounds) {
        EXPECT_TRUE(frontend.contains(n)) << n;
        EXPECT_TRUE(run.contains(n)) << n;
    }
    // Every name of the game is defined somewhere, and nothing else is.
    std::set<std::string> all = kRunSounds;
    all.insert(kMenuSounds.begin(), kMenuSounds.end());
    all.insert(kControlSounds.begin(), kControlSounds.end());
    // The three sets hold 19, 6 and 2 names. Inserting a name that is already there adds nothing,
    // so a total of 27 also shows that no name is in two of them.
    EXPECT_EQ(all.size(), 27u);
    std::set<std::string> defined = startup;
    defined.insert(frontend.begin(), frontend.end());
    defined.insert(run.begin(), run.end());
    // Equality works both ways: a name missing from the tables fails, and so does a table entry
    // that is in none of the sets.
    EXPECT_EQ(defined, all);
}

// For the run scene, a looping sound must refuse a second copy, have a fade curve and use a clip
// of at least one second. Sounds outside the list must not loop.
TEST_F(SoundTableTest, LongSoundsLoopOneCopyAtATimeAndFadeInTheirGroup) {
    auto table = SoundTable::Load(SoundTable::PathForScene("MainScene"));
    ASSERT_TRUE(table.ok()) << table.error();
    const std::set<std::string> loops = {"MainSceneBackground", "MainSceneBackground2", "TruckRiding",
                                         "BoostActive", "MagnetActive"};
    for (const auto& d : table.value()) {
        SCOPED_TRACE(d->soundIdConsts);
        // The prefix covers both background tracks; the rest of the scene's sounds belong to the
        // SFX group.
        const bool music = d->soundIdConsts.starts_with("MainSceneBackground");
        EXPECT_EQ(d->soundGroup, music ? "Music" : "SFX");
        EXPECT_EQ(d->loop, loops.contains(d->soundIdConsts));
        if (d->loop) {
            EXPECT_FALSE(d->AllowMultiple);
            EXPECT_NE(d->InterpolateType, Interpolator::CurveType::None);
            // front() has an element to return, because a table with an empty clip list does not
            // load.
            EXPECT_TRUE(d->clips.front()->length() >= 1.0);
        }
    }
}

TEST_F(SoundTableTest, BadEntriesAreErrorsNamingTheFileTheEntryAndTheFault) {
    auto mixer = ShippedMixer();
    ASSERT_TRUE(mixer);
    struct Case {
        const char* entry;
        // Fragments that must all occur in the one error text; the position and name of the entry
        // come first, then the fault.
        std::vector<const char*> expected;
    };
    // Each entry breaks one rule and is otherwise valid, so the message can be tied to that rule.
    // The cases cover a missing clip file, an unknown group, a clip name with path characters, an
    // unknown field, a wrong curve name, a value out of range, a reversed pitch range, a missing
    // name and an empty clip list.
    const std::vector<Case> cases = {
        {R"({"soundIdConsts": "Jump", "clips": ["no_such_clip"], "soundGroup": "SFX"})",
         {"CurrentSceneSounds[0] (Jump)", "clip 'no_such_clip'", "no_such_clip.wav does not exist"}},
        {R"({"soundIdConsts": "Tune", "clips": ["jump"], "soundGroup": "Musik"})",
         {"CurrentSceneSounds[0] (Tune)", "soundGroup 'Musik' is not a configured mixer group",
          "Master, Music, SFX"}},
        {R"({"soundIdConsts": "Tune", "clips": ["../data/mixer"], "soundGroup": "Music"})",
         {"(Tune)", "only letters, digits"}},
        {R"({"soundIdConsts": "Jump", "clips": ["jump"], "soundGroup": "SFX", "AllowMultiples": true})",
         {"(Jump)", "'AllowMultiples' is not a field"}},
        {R"({"soundIdConsts": "Jump", "clips": ["jump"], "soundGroup": "SFX", "InterpolateType": "Smooth"})",
         {"(Jump)", "'InterpolateType' must be None, Linear"}},
        {R"({"soundIdConsts": "Jump", "clips": ["jump"], "soundGroup": "SFX", "volumeDecibels": 3})",
         {"(Jump)", "'volumeDecibels' must be a number from -80 to 0"}},
        {R"({"soundIdConsts": "Jump", "clips": ["jump"], "soundGroup": "SFX", "pitchMin": 2, "pitchMax": -2})",
         {"(Jump)", "'pitchMin' must not be above 'pitchMax'"}},
        {R"({"clips": ["jump"], "soundGroup": "SFX"})",
         {"CurrentSceneSounds[0]", "'soundIdConsts' is required"}},
        {R"({"soundIdConsts": "Jump", "clips": [], "soundGroup": "SFX"})", {"(Jump)", "'clips' must list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The entry is alone in its list, which is why the expected position is index 0.
        const std::string text = std::string(R"({"CurrentSceneSounds": [)") + c.entry + "]}";
        // The path is passed along with the text and serves to name the source in errors.
        auto table = SoundTable::Parse(text, "data/sounds_Test.json", *mixer);
        ASSERT_FALSE(table.ok());
        EXPECT_NE(table.error().find("data/sounds_Test.json"), std::string::npos) << table.error();
        for (const char* e : c.expected)
            EXPECT_NE(table.error().find(e), std::string::npos) << table.error();
    }

    // Every bad entry is reported at once, a repeated name included.
    auto two = SoundTable::Parse(R"({"CurrentSceneSounds": [
        {"soundIdConsts": "A", "clips": ["jump"], "soundGroup": "SFX"},
        {"soundIdConsts": "A", "clips": ["jump"], "soundGroup": "SFX"},
        {"soundIdConsts": "B", "clips": ["gone"], "soundGroup": "SFX"}]})",
                                 "t.json", *mixer);
    ASSERT_FALSE(two.ok());
    EXPECT_NE(two.error().find("CurrentSceneSounds[1] (A): a second definition named 'A'"),
              std::string::npos);
    EXPECT_NE(two.error().find("CurrentSceneSounds[2] (B): clip 'gone'"), std::string::npos);

    // The accepted case. The curve may be given as a number as well as a name, and 4 stands for
    // SmoothStep.
    auto good =
        SoundTable::Parse(R"({"CurrentSceneSounds": [{"soundIdConsts": "Jump", "clips": ["jump", "slide"],
        "soundGroup": "SFX", "InterpolateType": 4, "volumeDecibels": -9, "loop": true}]})",
                          "t.json", *mixer);
    ASSERT_TRUE(good.ok()) << good.error();
    const AudioSerializedProperty& d = *good.value().front();
    EXPECT_EQ(d.clips.size(), 2u);
    EXPECT_EQ(d.InterpolateType, Interpolator::CurveType::SmoothStep);
    EXPECT_FLOAT_EQ(d.volumeDecibels, -9.0f);
    // This field and AllowMultiple are left out of the text, so their defaults are checked: a
    // start fade time of 1 and a single copy at a time.
    EXPECT_FLOAT_EQ(d.StartSoundInterpolateTime, 1.0f);
    EXPECT_TRUE(d.loop);
    EXPECT_FALSE(d.AllowMultiple);
}

// The settings name a mixer, list its groups with one maximum volume each, and assign three of
// those groups a role. Each case breaks one link between these parts.
TEST_F(SoundTableTest, MixerSettingsAreCheckedAgainstTheMixer) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Holds the fields shared by all cases without the outer braces, which are added when a case's
    // own fields are joined on.
    const char* base = R"("mixer": "data/mixer.json", "_masterGroup": "Master", "_effectsGroup": "SFX",
        "_MainmusicGroup": "Music")";
    // In order: a listed group the mixer lacks, two volumes for three groups, an effects group
    // missing from the list, and a maximum under the floor. A maximum of -70 would give a span of
    // -70 + 60 = -10 dB, so a louder amplitude would map to a lower level.
    const Case cases[] = {
        {R"("_allCurrentGroups": ["Master", "Music", "SFX", "Voice"], "_MixerVolumes": [0, 0, 0, 0])",
         "group 'Voice' is not in the mixer data/mixer.json"},
        {R"("_allCurrentGroups": ["Master", "Music", "SFX"], "_MixerVolumes": [0, 0])",
         "'_MixerVolumes' must give one maximum volume"},
        {R"("_allCurrentGroups": ["Master", "Music"], "_MixerVolumes": [0, 0])",
         "group 'SFX' is not one of '_allCurrentGroups'"},
        {R"("_allCurrentGroups": ["Master", "Music", "SFX"], "_MixerVolumes": [0, -70, 0])",
         "_MixerVolumes[1] (Music) must be above -60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = MixerSettings::Parse(std::string("{") + base + ", " + c.text + "}", "settings.json");
        ASSERT_FALSE(m.ok());
        EXPECT_NE(m.error().find("settings.json"), std::string::npos) << m.error();
        EXPECT_NE(m.error().find(c.expected), std::string::npos) << m.error();
    }
    // The other fields are absent here, yet the error must still mention the mixer path that
    // leaves the assets folder.
    auto outside = MixerSettings::Parse(R"({"mixer": "../../etc/mixer.json"})", "settings.json");
    ASSERT_FALSE(outside.ok());
    EXPECT_NE(outside.error().find("inside the assets folder"), std::string::npos) << outside.error();
}
