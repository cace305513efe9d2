#pragma once

// Shared set-up of the sound tests: a headless engine with the audio module (null back end, so
// voices keep time by the engine clock) and definitions made in code.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "game/audio/AudioSerializedProperty.h"
#include "tests/engine/audio/AudioModuleTest.h"
#include "tests/support/EngineTest.h"

#include <memory>
#include <string>
#include <vector>

namespace audio_test {

/// A silent clip of `seconds` (the null back end only needs its length).
inline std::shared_ptr<const engine::AudioClip> Clip(float seconds, const std::string& name = "clip") {
    const std::vector<float> samples(static_cast<std::size_t>(seconds * 1000.0f), 0.0f);
    return engine::AudioClip::Create(name, samples, 1, 1000).value();
}

struct DefOptions {
    std::string name;
    float seconds = 2.0f;
    bool allowMultiple = true;
    Zorv::Audio::Interpolator::CurveType curve = Zorv::Audio::Interpolator::CurveType::None;
    float volumeDecibels = 0.0f;
    std::string group = "SFX";
    float fadeIn = 1.0f;
    float fadeOut = 1.0f;
    bool loop = false;
};

inline std::shared_ptr<Zorv::Audio::AudioSerializedProperty> Def(const DefOptions& s) {
    auto d = std::make_shared<Zorv::Audio::AudioSerializedProperty>();
    d->soundIdConsts = s.name;
    d->clips = {Clip(s.seconds, s.name)};
    d->AllowMultiple = s.allowMultiple;
    d->InterpolateType = s.curve;
    d->volumeDecibels = s.volumeDecibels;
    d->soundGroup = s.group;
    d->StartSoundInterpolateTime = s.fadeIn;
    d->StopSoundInterpolateTime = s.fadeOut;
    d->loop = s.loop;
    return d;
}

/// An engine test with the audio module added.
using AudioEngineTest = AudioModuleTest;

} // namespace audio_test
