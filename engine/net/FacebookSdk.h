#pragma once

namespace engine {

/// The social network SDK's start-up, a layer with nothing behind it on this platform: Init only
/// records that it was asked for (the game starts it once, with no callbacks).
class FacebookSdk {
public:
    /// May be called more than once; later calls do nothing. Main thread only.
    static void Init();
    static bool isInitialized();
    /// Forgets the start-up (tests).
    static void Reset();
};

} // namespace engine
