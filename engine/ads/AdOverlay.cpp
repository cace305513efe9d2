/*
 * Shows one house ad at a time over the held application. Present stores the ad and callback and
 * restarts the clock, Update advances that clock and reads input, and Draw paints from it without
 * changing any state. Finish is the single way out: it works out the result, releases the hold and
 * calls back. The ad's picture is laid out on a 1600 x 900 stage with y down and mapped to pixels
 * by Stage, while the badge, button and progress bar are laid out directly in screen pixels. The
 * ad is kept by pointer, so it must outlive its showing.
 */
#include "engine/ads/AdOverlay.h"

#include "engine/ads/HouseAdCatalog.h"
#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float kStageWidth = 1600.0f;
constexpr float kStageHeight = 900.0f;
constexpr Color kInk{0.165f, 0.133f, 0.22f, 1.0f}; // #2A2238
constexpr Color kGold{1.0f, 0.788f, 0.235f, 1.0f}; // #FFC93C

/// Where the 1600 x 900 stage sits on the screen: as large as fits, centred.
struct Stage {
    float scale = 1.0f, left = 0.0f, bottom = 0.0f, screenW = 0.0f, screenH = 0.0f;
    /// Stage point (y down) to screen pixels (y up).
    Vector2 ToScreen(float x, float y) const {
        return {left + x * scale, bottom + (kStageHeight - y) * scale};
    }
    // Negative when the screen is wider than the stage: at 2000 x 900 the scale is 1 and left is
    // 200, so the screen spans stage x from -200 to 1800.
    float StageLeftEdge() const { return -left / scale; }
    float StageRightEdge() const { return (screenW - left) / scale; }
};

// The smaller ratio wins, so the whole stage fits and the spare space is split evenly: 1600 x 1200
// gives scale 1 and 150 pixels below and above.
Stage StageFor(float w, float h) {
    Stage s;
    s.screenW = w;
    s.screenH = h;
    s.scale = std::min(w / kStageWidth, h / kStageHeight);
    s.left = (w - kStageWidth * s.scale) * 0.5f;
    s.bottom = (h - kStageHeight * s.scale) * 0.5f;
    return s;
}

// Maps progress f from 0..1 to 0..1 along a sine curve; an unknown name is linear. At f = 0.5,
// "in" gives 0.29, "out" 0.71 and "inOut" 0.5.
float Ease(const std::string& ease, float f) {
    constexpr float kPi = 3.14159265f;
    if (ease == "in")
        return 1.0f - std::cos(f * kPi * 0.5f);
    if (ease == "out")
        return std::sin(f * kPi * 0.5f);
    if (ease == "inOut")
        return -(std::cos(kPi * f) - 1.0f) * 0.5f;
    return f;
}

struct Pose {
    float x, y, scale, rotation, alpha;
};

/// The layer's values at time t of its loop.
Pose Evaluate(const HouseAdLayer& layer, float t) {
    // Keys must be in ascending time. Before the first key its values hold, after the last key the
    // last ones do; between two keys the earlier key's ease applies. Linear keys x = 100 at 1 s
    // and x = 300 at 3 s give f = 0.25 and x = 150 at 1.5 s.
    Pose base{layer.x, layer.y, layer.scale, layer.rotation, layer.alpha};
    if (layer.keys.empty())
        return base;
    // A field the key leaves unset takes the layer's own value, not the previous key's.
    auto value = [&](const HouseAdKey& k, int field) {
        const std::optional<float>* v[] = {&k.x, &k.y, &k.scale, &k.rotation, &k.alpha};
        const float b[] = {base.x, base.y, base.scale, base.rotation, base.alpha};
        return v[field]->value_or(b[field]);
    };
    const HouseAdKey* a = &layer.keys.front();
    const HouseAdKey* b = a;
    float f = 0.0f;
    if (t >= layer.keys.back().t) {
        a = b = &layer.keys.back();
    } else if (t > a->t) {
        for (std::size_t i = 0; i + 1 < layer.keys.size(); ++i) {
            if (t >= layer.keys[i].t && t < layer.keys[i + 1].t) {
                a = &layer.keys[i];
                b = &layer.keys[i + 1];
                const float span = b->t - a->t;
                f = span > 0.0f ? Ease(a->ease, (t - a->t) / span) : 1.0f;
                break;
            }
        }
    }
    float out[5];
    for (int i = 0; i < 5; ++i)
        out[i] = value(*a, i) + (value(*b, i) - value(*a, i)) * f;
    return {out[0], out[1], out[2], out[3], out[4]};
}

// The start is inclusive and the end exclusive, so back-to-back items never overlap; an end of
// zero or less means no end.
bool Visible(float from, float to, float t) { return t >= from && (to <= 0.0f || t < to); }

// One buffer shared by LineWidth and DrawLine, which keeps its capacity between calls. Each clears
// it before decoding, so its contents must not be relied on across a call to either.
std::vector<char32_t>& Scratch() {
    static std::vector<char32_t> codes;
    return codes;
}

// Must walk glyphs and kerning exactly as DrawLine does, or centred text drifts off its centre.
// Codes without a glyph add no width.
float LineWidth(const std::string& text, int px, bool bold) {
    auto& codes = Scratch();
    codes.clear();
    RichText::DecodeUtf8(text, codes);
    float w = 0.0f;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (const Glyph* g = Font::GetGlyph(codes[i], px, bold)) {
            w += g->advance;
            if (i > 0)
                w += Font::Kerning(codes[i - 1], codes[i], px, bold);
        }
    }
    return w;
}

/// One line of text centred on `center` (screen pixels), `px` pixels high.
void DrawLine(const std::string& text, Vector2 center, int px, bool bold, Color color) {
    if (!Font::isLoaded())
        return;
    const float width = LineWidth(text, px, bold);
    const float height = Font::Height(px, bold);
    float x = center.x - width * 0.5f;
    const float top = center.y + height * 0.5f;
    auto& codes = Scratch();
    codes.clear();
    RichText::DecodeUtf8(text, codes);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Glyph* g = Font::GetGlyph(codes[i], px, bold);
        if (g == nullptr)
            continue;
        if (i > 0)
            x += Font::Kerning(codes[i - 1], codes[i], px, bold);
        // A glyph without an atlas still advances x. Only the drawn position is rounded to whole
        // pixels; x keeps its fraction so that rounding errors don't add up along the line.
        if (g->atlas != nullptr)
            Graphics::DrawTexture(
                *g->atlas, g->source,
                Rect{std::round(x), std::round(top - g->source.height), g->source.width, g->source.height},
                color);
        x += g->advance;
    }
}

/// A line with a rim of `rim` pixels in `outline` around it.
void DrawOutlined(const std::string& text, Vector2 c, int px, bool bold, Color color, Color outline,
                  float rim) {
    // Eight copies at 45 degree steps form the rim, and the text goes last to lie on top of them.
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785398f;
        DrawLine(text, {c.x + std::cos(a) * rim, c.y + std::sin(a) * rim}, px, bold, outline);
    }
    DrawLine(text, c, px, bold, color);
}

void DrawLayer(const HouseAdLayer& layer, const Stage& stage, float t, float adSeconds) {
    // Only the pose follows the layer's loop; picture frames and scrolling run on the ad's time t.
    // With a loop of 2 s, t = 5 gives the pose at 1 s.
    const float loop = layer.loop > 0.0f ? layer.loop : adSeconds;
    const Pose pose = Evaluate(layer, std::fmod(t, loop));
    if (pose.alpha <= 0.0f)
        return;
    std::shared_ptr<Texture> texture;
    if (!layer.frames.empty()) {
        // Cycles through the pictures: at 8 fps with three of them, t = 1 s gives 8 % 3, the last
        // one.
        const auto frame = static_cast<std::size_t>(std::floor(t * layer.fps)) % layer.frames.size();
        texture = Texture::Load(layer.frames[frame]);
    }
    float w = layer.width, h = layer.height;
    // A side of zero or less is derived from the texture's proportions: a 400 x 200 picture with
    // only height 100 set becomes 200 wide.
    if (texture && texture->width() > 0 && texture->height() > 0) {
        const float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
        if (w <= 0.0f)
            w = h * aspect;
        if (h <= 0.0f)
            h = w / aspect;
    }
    // Scaled before the row is laid out, since the copies are spaced by the final width.
    w *= pose.scale;
    h *= pose.scale;
    // A scrolling row repeats side by side across the whole screen, not only the stage.
    float x = pose.x;
    int copies = 1;
    if (layer.scroll != 0.0f && w > 0.0f) {
        // x is the centre of the first copy. It is moved by whole widths until its left edge is at
        // or just beyond the screen's left edge. With w = 500, pose.x = 800, scroll = 100, t = 2
        // and left = 0, x goes from 600 to 100, so the copy starts at -150; reaching 1600 takes
        // four copies, plus one spare. A negative scroll moves the row right, and the same step
        // handles it.
        const float left = stage.StageLeftEdge();
        const float shift = std::fmod(layer.scroll * t, w);
        x = pose.x - shift;
        x -= std::ceil((x - w * 0.5f - left) / w) * w;
        copies = static_cast<int>(std::ceil((stage.StageRightEdge() - (x - w * 0.5f)) / w)) + 1;
    }
    for (int i = 0; i < copies; ++i) {
        const Vector2 c = stage.ToScreen(x + static_cast<float>(i) * w, pose.y);
        const Vector2 size{w * stage.scale, h * stage.scale};
        // A colour rectangle takes precedence over a picture and ignores the pose's rotation.
        if (layer.rect) {
            Color col = *layer.rect;
            col.a *= pose.alpha;
            Graphics::FillRect(Rect{c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y}, col);
        } else if (texture) {
            const Rect source{0.0f, 0.0f, static_cast<float>(texture->width()),
                              static_cast<float>(texture->height())};
            // The rotation changes sign because the stage's y axis points down and the screen's
            // up.
            Graphics::DrawTexture(*texture, source, c, size, -pose.rotation, Color{1, 1, 1, pose.alpha},
                                  layer.flipX);
        }
    }
}

void DrawText(const HouseAdText& text, const Stage& stage, float t) {
    // Never below 8 pixels, however small the screen; size 40 at scale 0.8 gives 32.
    const int px = std::max(8, static_cast<int>(std::lround(text.size * stage.scale)));
    const Vector2 c = stage.ToScreen(text.x, text.y);
    if (text.plate) {
        // Half a text height of padding on either side.
        const float w = LineWidth(text.text, px, text.bold) + static_cast<float>(px);
        const float h = Font::Height(px, text.bold) * 1.25f;
        Graphics::FillRect(Rect{c.x - w * 0.5f, c.y - h * 0.5f, w, h}, *text.plate);
    }
    (void)t;
    if (text.outline)
        DrawOutlined(text.text, c, px, text.bold, text.color, *text.outline,
                     std::max(1.5f, 3.0f * stage.scale));
    else
        DrawLine(text.text, c, px, text.bold, text.color);
}

} // namespace

// Returns false while another ad is up; the new callback is then dropped uncalled, so the caller
// must handle the refusal itself. Each accepted ad takes one Hold, matched by the Release in
// Finish.
bool AdOverlay::Present(const HouseAd& ad, std::function<void(AdPresentationResult)> closed) {
    if (_ad != nullptr)
        return false;
    _ad = &ad;
    _closed = std::move(closed);
    _elapsed = 0.0f;
    _clicked = false;
    Application::Hold();
    return true;
}

// The button, the Escape key and Close all obey this; Dismiss does not.
bool AdOverlay::closeAvailable() const {
    if (_ad == nullptr)
        return false;
    // A rewarded video may be closed at any time (giving up its reward).
    return _ad->kind == HouseAd::Kind::Rewarded || Reached(kInterstitialCloseDelay);
}

// An empty rectangle means there is no button, which Update and Draw recognise by its zero width.
// Otherwise it is the top right corner of the safe area, at least 44 pixels a side: 61 on a screen
// 720 high, 44 on one 400 high.
Rect AdOverlay::CloseButtonRect() const {
    if (!closeAvailable())
        return {};
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const Rect safe = Screen::safeArea();
    const float size = std::max(44.0f, h * 0.085f);
    const float margin = h * 0.03f;
    return Rect{std::min(w, safe.xMax()) - margin - size, std::min(h, safe.yMax()) - margin - size, size,
                size};
}

// Every Finish that has code after it is followed by a return: _ad is null by then, or the
// callback has already presented another ad that this input must not reach.
void AdOverlay::Update(float realSeconds) {
    if (_ad == nullptr)
        return;
    _elapsed += realSeconds;
    const bool rewarded = _ad->kind == HouseAd::Kind::Rewarded;
    if (_autoClose && Reached(rewarded ? _ad->seconds : kInterstitialCloseDelay)) {
        Finish();
        return;
    }
    // The ad takes every press: the close button closes it, a tap elsewhere on an interstitial
    // counts as a click on the ad.
    const Rect close = CloseButtonRect();
    for (const PointerInput& p : Input::pointerInputs()) {
        // Acting on the release alone counts a tap once.
        if (p.type != PointerInput::Type::Up)
            continue;
        // Until an interstitial's button appears, a tap in its corner counts as a click like any
        // other.
        if (close.width > 0.0f && close.Contains(p.position)) {
            Finish();
            return;
        }
        if (!rewarded)
            _clicked = true;
    }
    if (Input::GetKeyDown(KeyCode::Escape) && closeAvailable())
        Finish();
}

void AdOverlay::Close() {
    if (closeAvailable())
        Finish();
}

// Ends the ad without waiting for the close delay; the callback still runs, and a video cut short
// reports watchedToEnd as false.
void AdOverlay::Dismiss() {
    if (_ad != nullptr)
        Finish();
}

// Needs a current ad, which the callers check. The result is read first, while _ad still points to
// it.
void AdOverlay::Finish() {
    AdPresentationResult result;
    result.watchedToEnd = _ad->kind == HouseAd::Kind::Rewarded && Reached(_ad->seconds);
    result.clicked = _clicked;
    // Cleared and released before the callback, so that the callback can present the next ad and
    // take a fresh hold.
    _ad = nullptr;
    Application::Release();
    // Moved to a local first, because a Present inside the callback assigns _closed while this
    // function is still running.
    if (auto closed = std::move(_closed))
        closed(result);
}

// Paints back to front: background, layers in list order, texts, then controls. A video's time
// stops a millisecond short of its length, since at the full length a layer without its own loop
// would wrap to its first pose and anything ending at that second would vanish. The ad's length
// must be above zero for the remainders taken here.
void AdOverlay::Draw() {
    if (_ad == nullptr || !Graphics::isActive())
        return;
    const HouseAd& ad = *_ad;
    const float w = static_cast<float>(Graphics::targetWidth()),
                h = static_cast<float>(Graphics::targetHeight());
    const Stage stage = StageFor(w, h);
    const bool rewarded = ad.kind == HouseAd::Kind::Rewarded;
    // A video stops on its last picture; an interstitial's animation loops.
    const float t = rewarded ? std::min(_elapsed, ad.seconds - 0.001f) : std::fmod(_elapsed, ad.seconds);

    constexpr int kBands = 48;
    // The gradient runs from the bottom up, each band coloured for its middle. Rounding outwards
    // makes neighbours overlap instead of leaving gaps: at height 1000 the first band covers 0 to
    // 21 and the second starts at 20.
    for (int i = 0; i < kBands; ++i) {
        const float y0 = h * static_cast<float>(i) / kBands, y1 = h * static_cast<float>(i + 1) / kBands;
        const Color c = Color::Lerp(ad.bottom, ad.top, (static_cast<float>(i) + 0.5f) / kBands);
        Graphics::FillRect(Rect{0.0f, std::floor(y0), w, std::ceil(y1) - std::floor(y0)}, c);
    }
    for (const HouseAdLayer& layer : ad.layers)
        if (Visible(layer.from, layer.to, t))
            DrawLayer(layer, stage, t, ad.seconds);
    for (const HouseAdText& text : ad.texts)
        if (Visible(text.from, text.to, t))
            DrawText(text, stage, t);

    // The ad's own controls, in screen pixels inside the safe area.
    const Rect safe = Screen::safeArea().Intersection(Rect{0, 0, w, h});
    // Control sizes are written for a screen 720 high and grow with it, by 1.5 at 1080.
    const float unit = h / 720.0f;
    const int small = static_cast<int>(std::lround(20.0f * unit));
    const Color plate{kInk.r, kInk.g, kInk.b, 0.78f};
    {
        const std::string badge = rewarded ? "Ad · Rewarded video" : "Ad";
        const float bw = LineWidth(badge, small, true) + 24.0f * unit;
        // A rectangle's y is its bottom edge, so the plate's height is subtracted as well as the
        // margin.
        const Rect r{safe.xMin() + 18.0f * unit, safe.yMax() - 18.0f * unit - 34.0f * unit, bw, 34.0f * unit};
        Graphics::FillRect(r, plate);
        DrawLine(badge, r.center(), small, true, Color::white());
    }
    // The same rectangle Update tests, so the button is drawn where it responds.
    const Rect close = CloseButtonRect();
    if (close.width > 0.0f) {
        Graphics::FillRect(close, plate);
        DrawLine("\u00D7", close.center(), static_cast<int>(close.height * 0.8f), true, Color::white());
    } else if (!rewarded) {
        // The seconds until the close button comes.
        const float size = std::max(44.0f, h * 0.085f);
        const Rect r{safe.xMax() - h * 0.03f - size, safe.yMax() - h * 0.03f - size, size, size};
        Graphics::FillRect(r, plate);
        // Rounded up, so 2.3 s left shows 3; the lower limit keeps 0 off the screen.
        const int left = static_cast<int>(std::ceil(kInterstitialCloseDelay - _elapsed));
        DrawLine(std::to_string(std::max(left, 1)), r.center(), static_cast<int>(size * 0.5f), true,
                 Color::white());
    }
    if (rewarded) {
        // Reached is also what Finish uses for watchedToEnd, so the full bar and the promise of a
        // reward agree with the result.
        const float progress = Reached(ad.seconds) ? 1.0f : std::clamp(_elapsed / ad.seconds, 0.0f, 1.0f);
        const float margin = 40.0f * unit;
        const Rect track{safe.xMin() + margin, safe.yMin() + 26.0f * unit, safe.width - 2.0f * margin,
                         14.0f * unit};
        Graphics::FillRect(
            Rect{track.x - 4 * unit, track.y - 4 * unit, track.width + 8 * unit, track.height + 8 * unit},
            plate);
        Graphics::FillRect(Rect{track.x, track.y, track.width * progress, track.height}, kGold);
        const int left = static_cast<int>(std::ceil(ad.seconds - _elapsed));
        const std::string label = progress >= 1.0f ? "Reward earned! Close the video to collect it."
                                                   : "Reward in " + std::to_string(std::max(left, 1)) + " s";
        const int px = static_cast<int>(std::lround(24.0f * unit));
        const float lw = LineWidth(label, px, true) + 28.0f * unit;
        // Sits above the bar, centred in the safe area, and is measured anew as the text changes.
        const Rect lr{safe.center().x - lw * 0.5f, track.yMax() + 14.0f * unit, lw, 40.0f * unit};
        Graphics::FillRect(lr, plate);
        DrawLine(label, lr.center(), px, true, progress >= 1.0f ? kGold : Color::white());
    }
}

} // namespace engine
