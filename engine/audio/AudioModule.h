#pragma once

#include "engine/core/EngineModule.h"

namespace engine {

/// Chooses and runs the audio back end: OpenAL when a sound device opens, the null back end in
/// headless runs (unless --audio) and when no device opens. Add it with Application::AddModule
/// before Init. After LateUpdate each frame it hands changed gains to the back end.
class AudioModule final : public EngineModule {
public:
    const char* moduleName() const override { return "audio"; }
    Status Init(const AppOptions& options) override;
    void Animate() override;
    void Shutdown() override;

    /// Open a sound device in headless runs too (--audio).
    static void SetUseDeviceWhenHeadless(bool use);
    static bool useDeviceWhenHeadless();
};

/// Adds the command-line option --audio (sound in a headless run). Call before Application::Run.
void RegisterAudioOptions();

} // namespace engine
