#pragma once

#include "engine/core/EngineModule.h"
#include "engine/io/Json.h"

#include <string>

namespace engine {

/// Chooses and runs the audio back end: OpenAL when a sound device opens, the null back end in
/// headless runs (unless --audio), when no device opens and when the mix is captured to a file
/// (--audio-capture; the capture is finished when the module shuts down). Add it with Application::AddModule
/// before Init. After LateUpdate each frame it hands changed gains to the back end.
class AudioModule final : public EngineModule {
public:
    const char* moduleName() const override { return "audio"; }
    Status Init(const AppOptions& options) override;
    /// Follows Application::Hold: the game's sounds pause while it is held and resume after.
    void PollEvents() override;
    void Animate() override;
    void Shutdown() override;

    /// Open a sound device in headless runs too (--audio).
    static void SetUseDeviceWhenHeadless(bool use);
    static bool useDeviceWhenHeadless();
    /// Capture the mix to a WAV file (--audio-capture): the null back end mixes every voice and
    /// writes it; empty turns capturing off. Takes effect at the next Init.
    static void SetCaptureFile(std::string file, bool limiter = true);
    static const std::string& captureFile();
    /// What the capture holds so far (file, seconds, peak, clipped samples, what the limiter
    /// did); null without a capture. The run report (--report) carries it as "audioCapture".
    static Json CaptureReport();
};

/// Adds the command-line options --audio (sound in a headless run), --audio-capture FILE.wav and
/// --audio-no-limiter. Call before Application::Run.
void RegisterAudioOptions();

} // namespace engine
