#pragma once

#include "engine/ads/AdPresenter.h"
#include "engine/render/Rect.h"

#include <functional>

namespace engine {

struct HouseAd;

/// The full-screen ad screen: draws the house ad above every canvas, takes all input, and holds
/// the game still (Application::Hold) while it is up, so the run stays paused underneath. It
/// runs on the real frame time (HeldFrame), never on the game's scaled time. An interstitial
/// gets its close button after kInterstitialCloseDelay seconds; a rewarded video shows a
/// progress bar and a countdown, and earns its reward when it has played to its end (closing it
/// earlier gives none). Main thread only.
class AdOverlay final : public AdPresenter {
public:
    static constexpr float kInterstitialCloseDelay = 2.0f;

    bool Present(const HouseAd& ad, std::function<void(AdPresentationResult)> closed) override;
    /// A held frame: moves the ad on by `realSeconds` and handles the frame's input.
    void Update(float realSeconds);
    /// Draws the ad over the whole screen (nothing when none is up).
    void Draw();

    bool isShowing() const { return _ad != nullptr; }
    const HouseAd* current() const { return _ad; }
    /// Seconds the current ad has been up.
    float elapsed() const { return _elapsed; }
    bool closeAvailable() const;
    /// The close button in screen pixels (origin bottom left); empty while it is not there.
    Rect CloseButtonRect() const;
    /// Closes the ad as its close button does (nothing when none is up or it cannot close yet).
    void Close();
    /// Closes whatever is up at once, as closed early (shutdown).
    void Dismiss();

    /// --ads-auto-close: an ad closes itself after its minimum time, a rewarded video as watched
    /// to the end.
    void SetAutoClose(bool autoClose) { _autoClose = autoClose; }
    bool autoClose() const { return _autoClose; }

private:
    void Finish();
    /// Whether `seconds` have passed (frame steps summed in floats fall a hair short).
    bool Reached(float seconds) const { return _elapsed + 1e-4f >= seconds; }

    const HouseAd* _ad = nullptr;
    std::function<void(AdPresentationResult)> _closed;
    float _elapsed = 0.0f;
    bool _clicked = false;
    bool _autoClose = false;
};

} // namespace engine
