/*
 * Chooses the sound back end at start-up and takes it down at the end. The command-line options
 * only store settings in file-level variables, which Init reads, so they must be handled before it
 * runs. Init looks for a capture file first, then for a headless run, and otherwise tries OpenAL
 * with the null back end as fallback. PollEvents and Animate pass the held state and the update on
 * to AudioSystem.
 */
#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioCapture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
bool g_deviceWhenHeadless = false;
// Empty means that no capture was asked for.
std::string g_captureFile;
bool g_captureLimiter = true;
} // namespace

void AudioModule::SetUseDeviceWhenHeadless(bool use) { g_deviceWhenHeadless = use; }
bool AudioModule::useDeviceWhenHeadless() { return g_deviceWhenHeadless; }

namespace {

// The floor keeps log10 away from zero: a level of 0 reports -200 dB, where the bare formula would
// give minus infinity.
double Dbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-10)); }

} // namespace

// Gives a JSON null unless the current back end is a NullAudioBackend with a capture attached.
Json AudioModule::CaptureReport() {
    auto* null = dynamic_cast<NullAudioBackend*>(&AudioSystem::backend());
    if (null == nullptr || null->capture() == nullptr)
        return nullptr;
    const AudioCapture& c = *null->capture();
    Json j = Json::object();
    j["file"] = c.file().string();
    j["seconds"] = static_cast<double>(c.framesWritten()) / c.sampleRate();
    j["peakDbfs"] = Dbfs(c.peak());
    j["clippedSamples"] = c.clippedSamples();
    j["limiter"] = c.limiterOn();
    // The limiter figures are left out altogether when it is off, so a reader of the report must
    // not expect these keys.
    if (c.limiterOn()) {
        j["peakBeforeLimiterDbfs"] = Dbfs(c.limiter().inputPeak());
        j["samplesAtFullScaleBeforeLimiter"] = c.limiter().inputOvers();
        j["limitedFrames"] = c.limiter().limitedFrames();
        // The sign is flipped to report a reduction as a positive number: a lowest gain of 0.5 is
        // about -6.02 dB and is reported as 6.02.
        j["largestReductionDb"] = -Dbfs(c.limiter().lowestGain());
    }
    return j;
}

void AudioModule::SetCaptureFile(std::string file, bool limiter) {
    g_captureFile = std::move(file);
    g_captureLimiter = limiter;
}
const std::string& AudioModule::captureFile() { return g_captureFile; }

Status AudioModule::Init(const AppOptions& options) {
    // A capture takes precedence over both the headless setting and the request for a sound
    // device.
    if (!g_captureFile.empty()) {
        AudioCaptureOptions capture;
        capture.file = g_captureFile;
        capture.limiter = g_captureLimiter;
        auto opened = AudioCapture::Open(capture);
        // A capture that cannot be opened fails Init, unlike a sound device that cannot be opened,
        // which only costs a warning.
        if (!opened.ok())
            return Status::Fail(opened.error());
        auto backend = std::make_unique<NullAudioBackend>();
        backend->SetCapture(std::move(opened.value()));
        Log::Info("audio: capturing the mix to " + g_captureFile +
                  (g_captureLimiter ? "" : " (limiter off)"));
        AudioSystem::SetBackend(std::move(backend));
        // The report is built when the provider is called, so its figures are those of that
        // moment.
        Report::SetProvider("audioCapture", [] { return CaptureReport(); });
        return Status::Ok();
    }
    if (options.headless && !g_deviceWhenHeadless) {
        AudioSystem::SetBackend(std::make_unique<NullAudioBackend>());
        return Status::Ok();
    }
    auto openal = OpenALAudioBackend::Open();
    if (openal.ok()) {
        Log::Info("audio: playing through OpenAL on '" + openal.value()->deviceName() + "'");
        AudioSystem::SetBackend(std::move(openal.value()));
    } else {
        Log::Warning("audio: " + openal.error() + "; the game runs without sound");
        AudioSystem::SetBackend(std::make_unique<NullAudioBackend>());
    }
    return Status::Ok();
}

void AudioModule::PollEvents() { AudioSystem::SetHeld(Application::isHeld()); }

void AudioModule::Animate() { AudioSystem::Update(); }

void AudioModule::Shutdown() {
    // Removed before the back end goes, because CaptureReport asks AudioSystem for it.
    Report::RemoveProvider("audioCapture");
    // The capture ends with the last frame: finish it before the scenes' voices go.
    if (auto* null = dynamic_cast<NullAudioBackend*>(&AudioSystem::backend());
        null != nullptr && null->capture())
        (void)null->FinishCapture();
    AudioSystem::SetBackend(nullptr);
}

void RegisterAudioOptions() {
    CommandLine::AddOption(
        {"--audio", "",
         "play sound through the sound device in a headless run too (default: silent when headless)",
         [](std::string_view) {
             AudioModule::SetUseDeviceWhenHeadless(true);
             return std::string();
         }});
    CommandLine::AddOption({"--audio-capture", "FILE.wav",
                            "mix the sound as it would play (48 kHz stereo, by the game clock) into a WAV "
                            "file, with a voice log FILE.voices.csv beside it; no sound device is used",
                            [](std::string_view file) {
                                if (file.empty())
                                    return std::string("needs a file name");
                                // Passes the current limiter setting back in, so
                                // --audio-no-limiter works whether it comes before or after this
                                // option.
                                AudioModule::SetCaptureFile(std::string(file), g_captureLimiter);
                                return std::string();
                            }});
    CommandLine::AddOption({"--audio-no-limiter", "",
                            "with --audio-capture, leave out the master limiter (to measure what it catches)",
                            [](std::string_view) {
                                // Has no effect on its own, since Init reads the flag only when
                                // there is a capture file.
                                g_captureLimiter = false;
                                return std::string();
                            }});
}

} // namespace engine
