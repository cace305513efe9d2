#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
bool g_deviceWhenHeadless = false;
}

void AudioModule::SetUseDeviceWhenHeadless(bool use) { g_deviceWhenHeadless = use; }
bool AudioModule::useDeviceWhenHeadless() { return g_deviceWhenHeadless; }

Status AudioModule::Init(const AppOptions& options) {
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

void AudioModule::Animate() { AudioSystem::Update(); }

void AudioModule::Shutdown() { AudioSystem::SetBackend(nullptr); }

void RegisterAudioOptions() {
    CommandLine::AddOption(
        {"--audio", "",
         "play sound through the sound device in a headless run too (default: silent when headless)",
         [](std::string_view) {
             AudioModule::SetUseDeviceWhenHeadless(true);
             return std::string();
         }});
}

} // namespace engine
