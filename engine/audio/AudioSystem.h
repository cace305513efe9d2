#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>

namespace engine {

class AudioSource;

/// The back end that every AudioSource sounds through, and the list of live sources. Until a back
/// end is set (AudioModule does it at start-up) the null back end is used. Main thread only.
class AudioSystem {
public:
    static AudioBackend& backend();
    /// Replaces the back end; null goes back to a fresh null back end. Every live source loses
    /// its voice (it stops) and makes a new one on the new back end when next played.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static const char* backendName();

    /// Once per frame: hands changed gains (volume or mixer group volumes) to the back end.
    static void Update();

    /// While the game is held under a full-screen ad (Application::Hold), its sounds stop too:
    /// true pauses every playing source, false resumes exactly the ones it paused. Sources the
    /// game had paused itself stay paused; sources destroyed meanwhile are forgotten.
    static void SetHeld(bool held);
    static bool isHeld();

    /// Live AudioSource components (tests and diagnostics).
    static std::size_t sourceCount();

private:
    friend class AudioSource;
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
};

} // namespace engine
