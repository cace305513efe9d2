/*
 * Turns the house ad JSON into a checked HouseAdCatalog, or into one error text that says where
 * the first problem is. Load reads the asset and hands its text to Parse, which builds the ads one
 * by one and passes their layers and texts to ReadLayer and ReadText. These read JSON objects
 * through Fields, which fills the targets it is given and keeps the first error, so reads can
 * follow one another and be checked later with ok(). An error ends the whole parse, so a caller
 * gets the full catalogue or none of it.
 */
#include "engine/ads/HouseAdCatalog.h"

#include "engine/io/AssetFile.h"
#include "engine/io/Json.h"
#include "engine/io/Paths.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace engine {
namespace {

using R = Result<HouseAdCatalog>;

/// Reads the fields of one JSON object, remembering the first error (which names the field).
class Fields {
public:
    // Holds the object by reference, so the parsed JSON must outlive this reader. `where` starts
    // its error text, as in "ads/ads.json: ad 'moon'.layers[0]".
    Fields(const Json& object, std::string where) : _o(object), _where(std::move(where)) {}

    const std::string& error() const { return _error; }
    bool ok() const { return _error.empty(); }
    // Later errors are dropped, so the order of the calls decides which problem is reported. An
    // empty `field` leaves out the dot and puts the error on the object as a whole.
    void Fail(const std::string& field, const std::string& why) {
        if (_error.empty())
            _error = _where + (field.empty() ? "" : "." + field) + ": " + why;
    }
    // Catches misspelt fields, which the readers below would take as absent and pass over.
    void Known(std::initializer_list<std::string_view> names) {
        for (auto it = _o.begin(); it != _o.end(); ++it) {
            bool found = false;
            for (std::string_view n : names)
                found = found || it.key() == n;
            if (!found)
                Fail(it.key(), "unknown field");
        }
    }
    // Null when the key is absent. A key with the JSON value null counts as present and then fails
    // the readers' type checks.
    const Json* Find(const char* key) const {
        auto it = _o.find(key);
        return it == _o.end() ? nullptr : &*it;
    }
    // An absent or bad field leaves `out` as it was, so the defaults in the structs stand. Bool,
    // Text and the plain Colour keep the same rule.
    void Number(const char* key, float& out) {
        if (const Json* j = Find(key)) {
            if (!j->is_number() || !std::isfinite(j->get<double>()))
                return Fail(key, std::string("expected a number, found ") + JsonTypeName(*j));
            out = j->get<float>();
        }
    }
    // Set only when the field is present, which lets a key tell an explicit 0 from a value it
    // leaves out. A bad value still stores 0 beside the error, so ok() must be checked before use.
    void Number(const char* key, std::optional<float>& out) {
        if (Find(key) != nullptr) {
            float v = 0.0f;
            Number(key, v);
            out = v;
        }
    }
    void Bool(const char* key, bool& out) {
        if (const Json* j = Find(key)) {
            if (!j->is_boolean())
                return Fail(key, "expected true or false");
            out = j->get<bool>();
        }
    }
    void Text(const char* key, std::string& out) {
        if (const Json* j = Find(key)) {
            if (!j->is_string())
                return Fail(key, std::string("expected a text, found ") + JsonTypeName(*j));
            out = j->get<std::string>();
        }
    }
    void Colour(const char* key, Color& out) {
        if (const Json* j = Find(key)) {
            std::optional<Color> c = j->is_string() ? Color::FromHex(j->get<std::string>()) : std::nullopt;
            if (!c)
                return Fail(key, "expected a colour such as \"#2A2238\"");
            out = *c;
        }
    }
    void Colour(const char* key, std::optional<Color>& out) {
        if (Find(key) != nullptr) {
            Color c;
            Colour(key, c);
            out = c;
        }
    }
    // Checks a path that was read already; `key` only names the field in the error. With the
    // error_code overload a file system failure counts as no image instead of throwing.
    void Image(const char* key, const std::string& path) {
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(Paths::Asset(path), ec))
            Fail(key, "no image '" + path + "' in the assets folder");
    }

private:
    const Json& _o;
    std::string _where;
    std::string _error;
};

// Fills `layer` in place and returns an empty string on success. After an error the layer may be
// half filled, and Parse then gives up the whole catalogue.
std::string ReadLayer(const Json& j, const std::string& where, HouseAdLayer& layer) {
    if (!j.is_object())
        return where + ": expected an object";
    Fields f(j, where);
    f.Known({"image", "frames", "fps", "rect", "x", "y", "width", "height", "scale", "rotation", "alpha",
             "flipX", "scroll", "loop", "keys", "from", "to"});
    // A single image becomes a flip-book of one frame. If `frames` is given too, its images are
    // added after this one.
    if (f.Find("image") != nullptr) {
        std::string path;
        f.Text("image", path);
        f.Image("image", path);
        layer.frames = {path};
    }
    if (const Json* frames = f.Find("frames")) {
        if (!frames->is_array() || frames->empty())
            f.Fail("frames", "expected a list of images");
        else
            for (std::size_t i = 0; i < frames->size() && f.ok(); ++i) {
                const Json& item = (*frames)[i];
                const std::string key = "frames[" + std::to_string(i) + "]";
                if (!item.is_string())
                    f.Fail(key, "expected an image path");
                else {
                    f.Image(key.c_str(), item.get<std::string>());
                    layer.frames.push_back(item.get<std::string>());
                }
            }
    }
    f.Colour("rect", layer.rect);
    if (f.ok() && layer.frames.empty() && !layer.rect)
        f.Fail("", "needs an image, frames or a rect");
    f.Number("fps", layer.fps);
    f.Number("x", layer.x);
    f.Number("y", layer.y);
    f.Number("width", layer.width);
    f.Number("height", layer.height);
    f.Number("scale", layer.scale);
    f.Number("rotation", layer.rotation);
    f.Number("alpha", layer.alpha);
    f.Bool("flipX", layer.flipX);
    f.Number("scroll", layer.scroll);
    f.Number("loop", layer.loop);
    f.Number("from", layer.from);
    f.Number("to", layer.to);
    // One side is enough for an image, as the other follows from its proportions: width 200 with
    // height 0 passes here. The same sizes on a rect fail the next check, since a plain rectangle
    // has no proportions to go by.
    if (f.ok() && layer.width <= 0.0f && layer.height <= 0.0f)
        f.Fail("height", "a layer needs a width or a height above 0");
    if (f.ok() && layer.rect && (layer.width <= 0.0f || layer.height <= 0.0f))
        f.Fail("rect", "a rect needs both a width and a height");
    if (f.ok() && !(layer.fps > 0.0f))
        f.Fail("fps", "must be above 0");
    // Read last, and only while the layer's own fields are good, because a key error returns at
    // once and would hide an earlier error held in `f`.
    if (const Json* keys = f.Find("keys"); keys != nullptr && f.ok()) {
        if (!keys->is_array())
            f.Fail("keys", "expected a list");
        else
            for (std::size_t i = 0; i < keys->size() && f.ok(); ++i) {
                const Json& kj = (*keys)[i];
                const std::string kw = where + ".keys[" + std::to_string(i) + "]";
                if (!kj.is_object())
                    return kw + ": expected an object";
                Fields k(kj, kw);
                k.Known({"t", "x", "y", "scale", "rotation", "alpha", "ease"});
                HouseAdKey key;
                k.Number("t", key.t);
                k.Number("x", key.x);
                k.Number("y", key.y);
                k.Number("scale", key.scale);
                k.Number("rotation", key.rotation);
                k.Number("alpha", key.alpha);
                k.Text("ease", key.ease);
                if (k.ok() && key.ease != "linear" && key.ease != "in" && key.ease != "out" &&
                    key.ease != "inOut")
                    k.Fail("ease", "must be linear, in, out or inOut, not '" + key.ease + "'");
                // Equal times pass: keys at 0, 1, 1 are accepted, while 0, 1, 0.5 fails at
                // keys[2].
                if (k.ok() && !layer.keys.empty() && key.t < layer.keys.back().t)
                    k.Fail("t", "keys must be in time order");
                if (!k.ok())
                    return k.error();
                layer.keys.push_back(std::move(key));
            }
    }
    return f.error();
}

std::string ReadText(const Json& j, const std::string& where, HouseAdText& text) {
    if (!j.is_object())
        return where + ": expected an object";
    Fields f(j, where);
    f.Known({"text", "x", "y", "size", "bold", "color", "outline", "plate", "from", "to"});
    f.Text("text", text.text);
    f.Number("x", text.x);
    f.Number("y", text.y);
    f.Number("size", text.size);
    f.Bool("bold", text.bold);
    f.Colour("color", text.color);
    f.Colour("outline", text.outline);
    f.Colour("plate", text.plate);
    f.Number("from", text.from);
    f.Number("to", text.to);
    if (f.ok() && text.text.empty())
        f.Fail("text", "is missing or empty");
    if (f.ok() && !(text.size >= 8.0f))
        f.Fail("size", "must be 8 or more");
    return f.error();
}

} // namespace

// The pointers lead into `ads`, so they hold only while that list lives unchanged.
std::vector<const HouseAd*> HouseAdCatalog::OfKind(HouseAd::Kind kind) const {
    std::vector<const HouseAd*> out;
    for (const HouseAd& ad : ads)
        if (ad.kind == kind)
            out.push_back(&ad);
    return out;
}

Result<HouseAdCatalog> HouseAdCatalog::Parse(std::string_view text, const std::string& source) {
    Result<Json> parsed = ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const Json& root = parsed.value();
    const Json* list = root.is_object() && root.contains("ads") ? &root["ads"] : nullptr;
    if (list == nullptr || !list->is_array())
        return R::Fail(source + ": expected an object with a list \"ads\"");
    HouseAdCatalog catalog;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& aj = (*list)[i];
        std::string where = source + ": ads[" + std::to_string(i) + "]";
        if (!aj.is_object())
            return R::Fail(where + ": expected an object");
        HouseAd ad;
        // The id is read ahead by a reader of its own, so that the errors of the second one can
        // name the ad: "ads[3]" becomes "ad 'moon'". An id that is not text stays empty and is
        // stopped by the id check below.
        Fields f(aj, where);
        f.Text("id", ad.id);
        if (!ad.id.empty())
            where = source + ": ad '" + ad.id + "'";
        Fields g(aj, where);
        g.Known({"id", "kind", "seconds", "top", "bottom", "layers", "texts"});
        std::string kind;
        g.Text("kind", kind);
        // A missing kind fails here too, as the empty string matches neither name.
        if (g.ok() && kind != "interstitial" && kind != "rewarded")
            g.Fail("kind", "must be \"interstitial\" or \"rewarded\", not '" + kind + "'");
        ad.kind = kind == "rewarded" ? HouseAd::Kind::Rewarded : HouseAd::Kind::Interstitial;
        g.Number("seconds", ad.seconds);
        g.Colour("top", ad.top);
        // Copied before `bottom` is read, so an ad that gives only `top` gets a plain background
        // in that colour.
        ad.bottom = ad.top;
        g.Colour("bottom", ad.bottom);
        if (g.ok() && ad.id.empty())
            g.Fail("id", "is missing");
        // Both ends are allowed: 5 and 15 pass, 4.9 and 15.5 fail. An interstitial has no upper
        // limit and meets only the next check.
        if (g.ok() && ad.kind == HouseAd::Kind::Rewarded && (ad.seconds < 5.0f || ad.seconds > 15.0f))
            g.Fail("seconds", "a rewarded video lasts 5 to 15 s, not " + std::to_string(ad.seconds));
        if (g.ok() && !(ad.seconds > 0.0f))
            g.Fail("seconds", "must be above 0");
        if (!g.ok())
            return R::Fail(g.error());
        for (const auto& [key, isLayer] : {std::pair<const char*, bool>{"layers", true}, {"texts", false}}) {
            const Json* items = g.Find(key);
            if (items == nullptr)
                continue;
            if (!items->is_array())
                return R::Fail(where + "." + key + ": expected a list");
            for (std::size_t k = 0; k < items->size(); ++k) {
                const std::string w = where + "." + key + "[" + std::to_string(k) + "]";
                std::string error;
                // The reader fills a default element already in the list. A rejected one stays
                // there, but its ad is never returned.
                if (isLayer)
                    error = ReadLayer((*items)[k], w, ad.layers.emplace_back());
                else
                    error = ReadText((*items)[k], w, ad.texts.emplace_back());
                if (!error.empty())
                    return R::Fail(error);
            }
        }
        // Looks only at the ads accepted so far, so the second of two equal ids is the one
        // reported.
        for (const HouseAd& other : catalog.ads)
            if (other.id == ad.id)
                return R::Fail(where + ": the id is used twice");
        catalog.ads.push_back(std::move(ad));
    }
    // An empty list also ends here. LocalAdNetwork picks an ad by kind, so each kind needs one to
    // show.
    if (catalog.OfKind(HouseAd::Kind::Interstitial).empty() ||
        catalog.OfKind(HouseAd::Kind::Rewarded).empty())
        return R::Fail(source + ": needs at least one interstitial and one rewarded ad");
    return R::Ok(std::move(catalog));
}

Result<HouseAdCatalog> HouseAdCatalog::Load(const std::string& relativePath) {
    Result<std::string> text = ReadAssetText(relativePath);
    if (!text.ok())
        return R::Fail(text.error());
    return Parse(text.value(), relativePath);
}

} // namespace engine
