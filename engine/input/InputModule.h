#pragma once

#include "engine/core/EngineModule.h"

#include <vector>

union SDL_Event;

namespace engine {

/// Reads the platform's events at the start of each frame into Input: keyboard, mouse (as a
/// pointer), touches and game controllers; a request to close the window quits the application.
/// Headless runs read no controllers: their input comes from Input's injection calls.
class InputModule final : public EngineModule {
public:
    ~InputModule() override;
    const char* moduleName() const override { return "input"; }
    Status Init(const AppOptions& options) override;
    void PollEvents() override;
    void Shutdown() override;

    /// Turns one platform event into Input's queued events (public for tests that push real
    /// SDL events).
    static void Translate(const SDL_Event& event);

private:
    bool _started = false;
    unsigned _subsystems = 0;
    std::vector<void*> _controllers; // SDL_GameController
};

} // namespace engine
