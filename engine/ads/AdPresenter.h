#pragma once

#include <functional>

namespace engine {

struct HouseAd;

/// How a shown ad ended.
struct AdPresentationResult {
    /// A rewarded video played to its end.
    bool watchedToEnd = false;
    /// The player tapped the ad itself (not its close button).
    bool clicked = false;
};

/// The screen an ad network shows its ads on (the full-screen ad overlay).
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    /// Main thread. Puts the ad on screen; false when it cannot (another ad is up). `closed` is
    /// called on the main thread once, when the player (or --ads-auto-close) closes it.
    virtual bool Present(const HouseAd& ad, std::function<void(AdPresentationResult)> closed) = 0;
};

} // namespace engine
