// The capture mix: 12 voices (mono one-shots restarted as they end, at random pitches, two stereo
// loops) mixed into a WAV file through the master limiter for 3,000 frames; time per frame and
// heap allocations per frame once running (counted by replacing the global operator new).
#include "bench/support/CountingAllocator.h"
#include "bench/support/FrameTiming.h"
#include "engine/audio/AudioCapture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// Builds a sine of amplitude 0.2 as interleaved samples at 44,100 Hz. The integer division i /
// channels turns a sample index into a frame index, so in stereo samples 0 and 1 both belong to
// time 0 and the two channels are equal.
std::shared_ptr<const engine::AudioClip> Tone(double hz, double seconds, int channels) {
    // The frame count is cut to a whole number before it is multiplied by the channels, so the
    // buffer never ends in half a frame. Two seconds of stereo give 88,200 frames, or 176,400
    // floats.
    std::vector<float> s(static_cast<std::size_t>(seconds * 44100) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.2f *
               static_cast<float>(std::sin(hz * 6.283185307 * static_cast<double>(i / channels) / 44100.0));
    return engine::AudioClip::Create("tone", s, channels, 44100).value();
}

/// Restarts its voice whenever it has ended, at another pitch.
class Retrigger final : public engine::Component {
public:
    void Update() override {
        auto* source = gameObject().GetComponent<engine::AudioSource>();
        if (source != nullptr && !source->isPlaying()) {
            // The pitch climbs by 0.05 at each restart and drops to 0.7 after the first value
            // above 1.4. The sequence is fixed, so repeated runs ask for the same pitches.
            _pitch = _pitch > 1.4f ? 0.7f : _pitch + 0.05f;
            source->SetPitch(_pitch);
            source->Play();
        }
    }

private:
    float _pitch = 1.0f;
};

void BM_CaptureFrame(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "pawbolt-bench-capture.wav";
    auto oneShot = Tone(660.0, 0.3, 1);
    // 110 Hz over 2 s is exactly 220 cycles, so the end of the loop meets its beginning without a
    // jump.
    auto loop = Tone(110.0, 2.0, 2);
    // The builder captures the clips by reference, so it must only run while this function is
    // active; the scene is started and shut down below, before they go out of scope.
    engine::SceneManager::RegisterScene("CaptureBench", [&](engine::Scene&) {
        for (int i = 0; i < 12; ++i) {
            engine::GameObject* go = engine::GameObject::Create("voice");
            auto* source = go->AddComponent<engine::AudioSource>();
            // Voices 0 and 1 are the stereo loops. The other ten play the one-shot and get a
            // Retrigger, without which they would fall silent after their first play.
            source->SetClip(i < 2 ? loop : oneShot);
            source->SetLoop(i < 2);
            source->SetVolume(0.3f);
            source->SetSoundName("Voice");
            source->Play();
            if (i >= 2)
                go->AddComponent<Retrigger>();
        }
    });
    engine::Application::ClearModules();
    engine::Application::AddModule(std::make_unique<engine::AudioModule>());
    // The capture path is given before Init, so it is in place when the audio module starts.
    engine::AudioModule::SetCaptureFile(file.string());
    engine::AppOptions options;
    options.headless = true;
    options.scene = "CaptureBench";
    options.logLevel = engine::LogLevel::Error;
    if (!engine::Application::Init(options).ok()) {
        state.SkipWithError("engine did not start");
        return;
    }
    engine::Application::RunFrames(60);

    bench_support::MeasureFrames(state, 3000);
    engine::Application::Shutdown();
    engine::Application::ClearModules();
    // The path was set through a static call, not on the module object, so it is reset here
    // separately from the module list.
    engine::AudioModule::SetCaptureFile("");
    // Both files, the WAV and the voice log whose path is derived from it, are deleted only after
    // Shutdown has ended the capture.
    std::filesystem::remove(file);
    std::filesystem::remove(engine::AudioCapture::VoiceLogPath(file));
}

} // namespace

BENCHMARK(BM_CaptureFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
