#pragma once

#include "engine/core/CommandLine.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Result.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// The frame loop and the process around it. Main thread only.
class Application {
public:
    /// The whole program: parses the command line, starts up, runs frames until the frame count
    /// is reached or Quit is called, writes the report and shuts down. Returns the exit code
    /// (2 for a bad command line, 1 for a failed start-up).
    static int Run(int argc, char** argv, std::string defaultScene);

    /// Starts up without running frames (tests): log level, settings, data folder, seed and
    /// clocks, modules, then the first scene if one is named.
    static Status Init(const AppOptions& options);
    /// One frame, in the order written at the top of Application.cpp.
    static void RunFrame();
    static void RunFrames(int count);

    /// Holds the game still under a full-screen activity (an ad's screen), the way a phone
    /// pauses a game while an ad's activity covers it: until the matching Release, frames pump
    /// platform events, run main-thread tasks, the modules' HeldFrame hook, drawing and the
    /// end-of-frame hooks, and nothing else (see the order at the top of Application.cpp). The
    /// game's clocks, time scale and callbacks do not move. Counted: each Hold needs a Release.
    /// Takes effect from the next frame. Main thread only.
    static void Hold();
    static void Release();
    static bool isHeld();
    /// Frames run by the loop, held ones included (Time::frameCount counts only the game's).
    static std::int64_t loopFrameCount();
    /// Destroys every scene, stops the modules and clears the engine's global state.
    static void Shutdown();

    /// Ends the loop after the current frame.
    static void Quit(int exitCode = 0);
    static bool isQuitting();

    /// Frames per second the window loop aims for; -1 means as fast as possible. Headless runs
    /// ignore it.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static bool isHeadless();
    static const AppOptions& options();

    /// Adds a back end; the application owns it. Add before Init.
    static void AddModule(std::unique_ptr<EngineModule> module);
    template <class T> static T* GetModule() {
        for (EngineModule* m : ModuleList())
            if (auto* t = dynamic_cast<T*>(m))
                return t;
        return nullptr;
    }
    /// Removes every module (tests).
    static void ClearModules();

    /// Writes Report::Build() to a file; false (with an error logged) if it cannot.
    static bool WriteReport(const std::string& file);

private:
    static std::vector<EngineModule*> ModuleList();
    static void RunHeldFrame();
};

} // namespace engine
