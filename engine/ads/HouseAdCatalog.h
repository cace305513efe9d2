#pragma once

#include "engine/core/Color.h"
#include "engine/core/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One key of a layer's motion: the values it has at time t (seconds into the layer's loop);
/// a value a key leaves out keeps the layer's own. Between keys the values move with the earlier
/// key's easing ("linear", "in", "out" or "inOut", sine-shaped).
struct HouseAdKey {
    float t = 0.0f;
    std::optional<float> x, y, scale, rotation, alpha;
    std::string ease = "linear";
};

/// A picture of a house ad: an image (or a flip-book of images) on the 1600 x 900 stage, or a
/// plain rectangle.
struct HouseAdLayer {
    /// Images inside the assets folder; more than one plays as a flip-book at `fps`.
    std::vector<std::string> frames;
    float fps = 12.0f;
    /// A filled rectangle instead of an image (width and height give its size).
    std::optional<Color> rect;
    /// Centre on the stage (stage units, origin top left, y down).
    float x = 800.0f, y = 450.0f;
    /// Drawn size in stage units; 0 takes the other side from the image's proportions.
    float width = 0.0f, height = 0.0f;
    float scale = 1.0f, rotation = 0.0f, alpha = 1.0f;
    bool flipX = false;
    /// Stage units per second leftwards; the layer then repeats side by side across the whole
    /// screen width, so a backdrop row scrolls past.
    float scroll = 0.0f;
    /// Seconds of the keys' loop; 0 takes the creative's length.
    float loop = 0.0f;
    std::vector<HouseAdKey> keys;
    /// Shown from `from` to `to` seconds of the creative (to 0: to the end).
    float from = 0.0f, to = 0.0f;
};

/// A line of text on the stage, in the interface's font.
struct HouseAdText {
    std::string text;
    float x = 800.0f, y = 450.0f;
    /// Height of the letters in stage units.
    float size = 48.0f;
    bool bold = true;
    Color color = Color::white();
    /// A 3-unit rim around each letter, so the line reads on any picture.
    std::optional<Color> outline;
    /// A plate behind the line.
    std::optional<Color> plate;
    float from = 0.0f, to = 0.0f;
};

/// A full-screen house ad: an interstitial or a rewarded "video" (an animated piece of 5 to 15 s).
struct HouseAd {
    enum class Kind { Interstitial, Rewarded };
    std::string id;
    Kind kind = Kind::Interstitial;
    /// The length of a rewarded video; for an interstitial, the length of its animation loop.
    float seconds = 8.0f;
    /// Top and bottom colours of the background, which fills the whole screen.
    Color top = Color::white(), bottom = Color::white();
    std::vector<HouseAdLayer> layers;
    std::vector<HouseAdText> texts;
};

/// The house ads the local ad network serves: assets/ads/ads.json (docs/ads.md).
struct HouseAdCatalog {
    std::vector<HouseAd> ads;

    /// The ads of a kind, in file order.
    std::vector<const HouseAd*> OfKind(HouseAd::Kind kind) const;

    /// Reads and checks a catalogue: at least one ad of each kind, known fields of the right
    /// types, rewarded videos of 5 to 15 s, images that exist in the assets folder. An error
    /// names the source, the ad and the field.
    static Result<HouseAdCatalog> Parse(std::string_view text, const std::string& source);
    static Result<HouseAdCatalog> Load(const std::string& relativePath = "ads/ads.json");
};

} // namespace engine
