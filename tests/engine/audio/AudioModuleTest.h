#pragma once

#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "tests/support/EngineTest.h"

#include <memory>

namespace audio_test {

/// A headless engine with the audio module, so voices run on the null back end.
class AudioModuleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Application::AddModule(std::make_unique<engine::AudioModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
    }
};

} // namespace audio_test
