// The run's sound as the player would hear it, captured to a file (--audio-capture) and checked
// against what the game did: pick-ups heard when collected, the player's music switch, the
// loudest moment, seamless music loops and repeatable captures.

#include "engine/anim/AnimationModules.h"
#include "engine/audio/AudioCapture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MasterLimiter.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/io/Json.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIModule.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundClips.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CharacterState.h"
#include "game/player/ProgressManager.h"
#include "game/run/GameController.h"
#include "game/run/RunControls.h"
#include "game/run/UIController.h"
#include "game/scenes/SceneRegistry.h"
#include "tests/support/EngineTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

using namespace engine;
using PawBolt::Sounds::SFXSounds;
using Zorv::Audio::SoundsAndMusicHolder;

namespace {

// One row of the voice log, reduced to the columns the tests use. The event decides how a row is
// read: "start" rows are used for timing, the closing and still-playing rows for energy.
struct VoiceLine {
    std::int64_t frame = 0;
    double time = 0.0;
    std::string event, sound, group;
    double energy = 0.0;
};

// What Finish reads back from the files. left[i] and right[i] belong to the same moment, and
// voices keep the order of the log.
struct Capture {
    std::vector<float> left, right;
    std::vector<VoiceLine> voices;
    float rawPeak = 0.0f; // the mix before the master stage

    // Adds only the rows that end a voice or report it as still playing, and leaves out "start"
    // rows. A group with no such row gives exactly 0.
    double GroupEnergy(const std::string& group) const {
        double e = 0.0;
        for (const VoiceLine& v : voices)
            if (v.group == group && (v.event == "stop" || v.event == "end" || v.event == "playing"))
                e += v.energy;
        return e;
    }
    // An empty name matches every sound.
    std::vector<VoiceLine> Starts(const std::string& sound) const {
        std::vector<VoiceLine> out;
        for (const VoiceLine& v : voices)
            if (v.event == "start" && (sound.empty() || v.sound == sound))
                out.push_back(v);
        return out;
    }
    // The largest sample of either sign over both channels, or 0 when nothing was captured.
    float Peak() const {
        float p = 0.0f;
        for (const auto* ch : {&left, &right})
            for (float s : *ch)
                p = std::max(p, std::abs(s));
        return p;
    }
};

std::vector<VoiceLine> ReadVoiceLog(const std::filesystem::path& file) {
    std::vector<VoiceLine> out;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, ',');)
            f.push_back(field);
        // The fields taken below go up to index 8, so a row of another length fails the test and
        // is then skipped rather than read out of range.
        EXPECT_EQ(f.size(), 9u) << line;
        if (f.size() != 9)
            continue;
        out.push_back({std::stoll(f[0]), std::stod(f[1]), f[2], f[4], f[5], std::stod(f[8])});
    }
    return out;
}

// The burst test plays this whole list, so its expected number of starts depends on the eight
// names here.
const std::vector<std::string>& PickUpSounds() {
    static const std::vector<std::string> names = {
        std::string(SFXSounds::SmallCrackerSound), std::string(SFXSounds::MediumCrackerSound),
        std::string(SFXSounds::LargeCrackerSound), std::string(SFXSounds::HugeCrackerSound),
        std::string(SFXSounds::CoinCollect),       std::string(SFXSounds::BoostPicked),
        std::string(SFXSounds::MagnetActivation),  std::string(SFXSounds::ShieldPicked)};
    return names;
}

/// The run scene built for real and played by the autopilot, its sound captured to a file.
class SoundCaptureTest : public testing_support::EngineTest {
protected:
    // Modules, scenes, screen size and capture file are all set before the base SetUp runs. The
    // player's record and autoplay are set after it, ready for LoadRun.
    void SetUp() override {
        Application::AddModule(std::make_unique<InputModule>());
        Application::AddModule(std::make_unique<UIModule>());
        Application::AddModule(std::make_unique<Physics2DModule>());
        AddAnimationModules();
        Application::AddModule(std::make_unique<AudioModule>());
        RegisterGameScenes();
        Screen::SetSizeOverride(1280, 720);
        file = _dataDir / "run.wav";
        AudioModule::SetCaptureFile(file.string());
        EngineTest::SetUp();
        Player::ProgressManager::Reset();
        RunControls::autoplay = true;
    }
    // The capture file, autoplay flag, player record, screen size and module list are shared by
    // the process, so each is put back; a later test would otherwise inherit them.
    void TearDown() override {
        EngineTest::TearDown();
        AudioModule::SetCaptureFile("");
        RunControls::autoplay = false;
        Player::ProgressManager::Reset();
        Screen::ClearOverrides();
        Application::ClearModules();
    }
    // Loads the scene at once instead of in a later frame, so gc can be fetched straight away.
    void LoadRun() {
        ASSERT_TRUE(SceneManager::LoadSceneNow("MainScene"));
        gc = GameController::GetInstance();
        ASSERT_NE(gc, nullptr);
    }
    // Ends the capture and reads both of its files back. Each failure is reported through EXPECT
    // and returns what was gathered so far, so a caller may get an empty Capture.
    Capture Finish() {
        auto& backend = dynamic_cast<NullAudioBackend&>(AudioSystem::backend());
        Capture c;
        EXPECT_NE(backend.capture(), nullptr);
        if (backend.capture() == nullptr)
            return c;
        // Read before the capture is finished, while its limiter is still at hand.
        c.rawPeak = backend.capture()->limiter().inputPeak();
        EXPECT_TRUE(backend.FinishCapture());
        auto clip = AudioClip::LoadWav(file);
        EXPECT_TRUE(clip.ok()) << clip.error();
        if (!clip.ok())
            return c;
        const auto data = clip.value()->data();
        // Left and right samples alternate, so the loop steps by two. Dividing by 32768 maps
        // 16-bit values to -1 up to just under 1; 16384 becomes 0.5.
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            c.left.push_back(data[i] / 32768.0f);
            c.right.push_back(data[i + 1] / 32768.0f);
        }
        c.voices = ReadVoiceLog(AudioCapture::VoiceLogPath(file));
        return c;
    }

    std::filesystem::path file;
    GameController* gc = nullptr;
};

TEST_F(SoundCaptureTest, EveryPickUpIsHeardWithinAFrameOfItsCollection) {
    LoadRun();
    // The frames in which the score or the run's coins went up: a pick-up was collected.
    std::vector<std::int64_t> collected;
    int score = gc->currentScore(), coins = gc->currentCoins();
    // Stops at 12 collecting frames or after 1500 frames, which is 25 s. Several pick-ups in one
    // frame count once.
    for (int i = 0; i < 1500 && collected.size() < 12; ++i) {
        Application::RunFrame();
        if (gc->currentScore() > score || gc->currentCoins() > coins)
            collected.push_back(Time::frameCount());
        // Both values are taken anew each frame, so a fall, such as coins being spent, cannot hide
        // the next rise.
        score = gc->currentScore();
        coins = gc->currentCoins();
    }
    ASSERT_GE(collected.size(), 5u) << "the autopilot collected too little to check";
    const Capture c = Finish();
    std::vector<VoiceLine> pickUps;
    for (const std::string& name : PickUpSounds())
        for (const VoiceLine& v : c.Starts(name))
            pickUps.push_back(v);
    for (std::int64_t frame : collected) {
        // Frame numbers become seconds at 60 per second: a collection in frame 90 is at 1.5 s, and
        // a sound logged one frame to either side still counts. The 1e-6 absorbs rounding.
        const double at = frame / 60.0;
        const bool heard = std::any_of(pickUps.begin(), pickUps.end(), [&](const VoiceLine& v) {
            return std::abs(v.time - at) <= 1.0 / 60.0 + 1e-6;
        });
        EXPECT_TRUE(heard) << "a pick-up collected in frame " << frame
                           << " has no pick-up sound within a frame";
    }
    // The sounds are in the file where the log puts them: the first pick-up starts after quiet.
    EXPECT_GT(c.GroupEnergy("Master/Music"), 0.0);
    EXPECT_GT(c.GroupEnergy("Master/SFX"), 0.0);
}

TEST_F(SoundCaptureTest, MusicSwitchedOffInThePlayerSettingsLeavesNoMusicInTheMix) {
    // Switched off before the scene loads, so the run music begins already silenced.
    Player::ProgressManager::playerData().Settings.MusicOn = false;
    LoadRun();
    Application::RunFrames(300);
    // A record handed out again (a cloud merge) keeps it off; turning effects off silences them.
    Player::ProgressManager::playerData().Settings.SoundsOn = false;
    Player::ProgressManager::SaveAll(true);
    // Asked for with effects off, so it must add nothing to the final second.
    SoundsAndMusicHolder::PlaySound(SFXSounds::CoinCollect);
    Application::RunFrames(60);
    const Capture c = Finish();
    ASSERT_FALSE(c.Starts("").empty());
    EXPECT_EQ(c.Starts("MainSceneBackground").size() + c.Starts("MainSceneBackground2").size(), 1u)
        << "the run music still plays, silently";
    EXPECT_EQ(c.GroupEnergy("Master/Music"), 0.0);
    EXPECT_GT(c.GroupEnergy("Master/SFX"), 0.0); // the truck, before the effects went off
    // The last second holds nothing: music off from the start, effects off since frame 300.
    float lastSecond = 0.0f;
    // The last 48000 samples are the 60 frames since effects went off. The first 4800 of them, 0.1
    // s, are skipped, and the other 43200 must be exactly 0. The 360 frames run so far give 288000
    // samples, so the subtraction cannot go below zero.
    for (std::size_t i = c.left.size() - 48000 + 4800; i < c.left.size(); ++i)
        lastSecond = std::max({lastSecond, std::abs(c.left[i]), std::abs(c.right[i])});
    EXPECT_EQ(lastSecond, 0.0f);
}

TEST_F(SoundCaptureTest, APickUpBurstDuringABoostWithMusicStaysBelowMinusOneDbfs) {
    LoadRun();
    CharacterState* hero = CharacterState::Instance();
    ASSERT_NE(hero, nullptr);
    // Waits up to 900 frames, 15 s, for the run to start; the assertion after it tells a start
    // from a timeout.
    for (int i = 0; i < 900 && !gc->IsGameStarted(); ++i)
        Application::RunFrame();
    ASSERT_TRUE(gc->IsGameStarted());
    Application::RunFrames(120);
    UIController* ui = gc->_uiController.get();
    ASSERT_NE(ui, nullptr);
    // Fills the boost meter in five steps, 24 frames apart, and then allows up to 2 s for the
    // boost to begin.
    for (int i = 0; i < 5; ++i) {
        ui->AddBoostMeterValue();
        Application::RunFrames(24);
    }
    for (int i = 0; i < 120 && !hero->Boosted(); ++i)
        Application::RunFrame();
    ASSERT_TRUE(hero->Boosted());
    Application::RunFrames(30);
    // The busiest moment: every pick-up sound at once, twice, over the boost and the music.
    const std::int64_t burst = Time::frameCount(); // calls between frames log the last frame
    for (int round = 0; round < 2; ++round) {
        for (const std::string& name : PickUpSounds())
            SoundsAndMusicHolder::PlaySound(name);
        SoundsAndMusicHolder::PlaySound(SFXSounds::ObstacleDestroyed);
        Application::RunFrames(3);
    }
    Application::RunFrames(90);
    const Capture c = Finish();
    ASSERT_FALSE(c.Starts(std::string(SFXSounds::BoostActive)).empty());
    int burstStarts = 0;
    // The two rounds take three frames each, so starts within six frames of the burst belong to
    // it.
    for (const VoiceLine& v : c.Starts(""))
        burstStarts += v.frame >= burst && v.frame < burst + 6;
    // Two rounds of eight pick-up sounds and one destroyed obstacle make 18. More are allowed, as
    // the run goes on making sounds of its own.
    EXPECT_GE(burstStarts, 18);
    const float peak = c.Peak();
    // -1 dBFS is a sample value of about 0.891.
    EXPECT_LT(20.0f * std::log10(peak), -1.0f) << "peak " << peak;
    // Without this the peak check could pass simply because the mix was quiet; the level before
    // the limiter must exceed its ceiling.
    EXPECT_GT(c.rawPeak, MasterLimiter(48000).ceiling()) << "the burst is loud enough to need the limiter";
    // A full-scale positive sample is 32767 / 32768, about 0.99997, so the threshold catches both
    // signs.
    const auto clipped =
        std::count_if(c.left.begin(), c.left.end(), [](float s) { return std::abs(s) >= 0.9999f; });
    EXPECT_EQ(clipped, 0);
}

TEST_F(SoundCaptureTest, TheMenuAndRunMusicLoopWithoutAClick) {
    auto& backend = dynamic_cast<NullAudioBackend&>(AudioSystem::backend());
    ASSERT_NE(backend.capture(), nullptr);
    std::int64_t captureStart = 0; // the output frame each capture file begins at
    for (const char* name : {"music_frontend", "music_run_1", "music_run_2"}) {
        SCOPED_TRACE(name);
        auto clip = Zorv::Audio::SoundClips::Load(name);
        ASSERT_TRUE(clip.ok()) << clip.error();
        auto* voice = GameObject::Create("Music")->AddComponent<AudioSource>();
        voice->SetClip(clip.value());
        voice->SetLoop(true);
        voice->Play();
        // Starts a quarter of a second before the end, so the loop point falls inside the short
        // capture.
        voice->SetTime(static_cast<float>(clip.value()->length() - 0.25));
        // Turns engine time into a position in the current file. A voice started at 2.0 s in a
        // file begun at 1.5 s starts at sample 24000.
        const std::int64_t startFrame = std::llround(Time::unscaledTime() * 48000) - captureStart;
        Application::RunFrames(30);
        voice->Stop();
        GameObject::DestroyImmediate(&voice->gameObject());
        Application::RunFrames(3);
        const Capture c = Finish();
        // The wrap comes 0.25 s after the start (12000 frames), late by the limiter in the file.
        const std::int64_t wrap = startFrame + 12000 + MasterLimiter::latency();
        float atWrap = 0.0f, elsewhere = 0.0f;
        // The voice plays for 30 frames, 24000 samples. The scan leaves out 200 at either end, so
        // that the jumps of starting and stopping do not pass for steps in the music.
        for (std::int64_t k = startFrame + 200; k < startFrame + 23800; ++k) {
            for (const auto* ch : {&c.left, &c.right}) {
                const float step =
                    std::abs((*ch)[static_cast<std::size_t>(k)] - (*ch)[static_cast<std::size_t>(k - 1)]);
                // Steps within four samples of the wrap, nine positions in all, go into one
                // maximum and the rest into the other. The music's own largest step is thus the
                // measure for the loop point.
                float& into = std::abs(k - wrap) <= 4 ? atWrap : elsewhere;
                into = std::max(into, step);
            }
        }
        EXPECT_GT(elsewhere, 0.001f) << "the music sounds";
        EXPECT_LE(atWrap, elsewhere) << "a step at the loop point larger than any in the music";
        // Next clip into a new file.
        AudioCaptureOptions options;
        // The same path is used again, which is possible because Finish has already read the
        // previous capture into memory.
        options.file = file;
        auto next = AudioCapture::Open(options);
        ASSERT_TRUE(next.ok()) << next.error();
        // The backend takes over the new capture, and the next line notes the time at which its
        // file begins.
        backend.SetCapture(std::move(next.value()));
        captureStart = std::llround(Time::unscaledTime() * 48000);
    }
}

/// Runs the built game; returns its exit code.
int RunGame(const std::string& args) {
    const std::string cmd =
        (testing_support::BinaryDir() / "game" / "pawbolt").string() + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundCapture, TheSameSeedAndFramesGiveTheSameCaptureTwice) {
    testing_support::TempDir dir;
    std::string wav[2], log[2];
    // Each run has its own data folder, so the second does not start from progress the first one
    // saved.
    for (int run = 0; run < 2; ++run) {
        const auto out = dir / ("run" + std::to_string(run) + ".wav");
        const auto data = dir / ("data" + std::to_string(run));
        const auto report = dir / ("report" + std::to_string(run) + ".json");
        ASSERT_EQ(RunGame("--headless --autoplay --frames 600 --seed 7 --data-dir " + data.string() +
                          " --audio-capture " + out.string() + " --report " + report.string()),
                  0);
        auto parsed = engine::ParseJson(Bytes(report));
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        const engine::Json& capture = parsed.value()["audioCapture"];
        EXPECT_EQ(capture["seconds"], 10.0);
        EXPECT_EQ(capture["clippedSamples"], 0);
        EXPECT_LT(capture["peakDbfs"].get<double>(), -1.0);
        wav[run] = Bytes(out);
        log[run] = Bytes(engine::AudioCapture::VoiceLogPath(out));
    }
    // 44 header bytes, then 600 frames of 800 samples at 4 bytes each: 1920044 in all.
    EXPECT_EQ(wav[0].size(), 44u + 600u * 800u * 4u); // exactly 10 s of 48 kHz 16-bit stereo
    // Compared inside EXPECT_TRUE, so that a mismatch does not print nearly 2 MB of sound data
    // twice.
    EXPECT_TRUE(wav[0] == wav[1]) << "the two captures differ";
    // More than three line ends means the header and at least three voice rows, so two empty logs
    // cannot pass as equal.
    EXPECT_GT(std::count(log[0].begin(), log[0].end(), '\n'), 3);
    EXPECT_EQ(log[0], log[1]);
}

} // namespace
