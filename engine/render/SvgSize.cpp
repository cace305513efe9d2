#include "engine/render/SvgSize.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

constexpr float kDpi = 96.0f;
constexpr float kMaxSide = 1.0e6f;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Skips the prologue (XML declaration, processing instructions, comments, DOCTYPE) and returns
/// the root element's attribute text (from after its name up to its closing '>'), or an empty
/// view with `problem` set. `tagStart` is where its '<' is.
std::string_view RootTag(std::string_view doc, std::string& problem, std::size_t* tagStart = nullptr) {
    std::size_t pos = 0;
    while (true) {
        pos = doc.find('<', pos);
        if (pos == std::string_view::npos) {
            problem = "no root element";
            return {};
        }
        const std::string_view rest = doc.substr(pos);
        if (rest.starts_with("<?")) {
            pos = doc.find("?>", pos);
        } else if (rest.starts_with("<!--")) {
            pos = doc.find("-->", pos);
        } else if (rest.starts_with("<!")) {
            // DOCTYPE, possibly with an internal subset in brackets.
            const std::size_t bracket = doc.find('[', pos), close = doc.find('>', pos);
            pos = bracket != std::string_view::npos && bracket < close ? doc.find("]>", bracket) : close;
        } else {
            break;
        }
        if (pos == std::string_view::npos) {
            problem = "the prologue is not closed";
            return {};
        }
        ++pos;
    }
    std::size_t nameEnd = pos + 1;
    while (nameEnd < doc.size() && !IsSpace(doc[nameEnd]) && doc[nameEnd] != '>' && doc[nameEnd] != '/')
        ++nameEnd;
    const std::string_view name = doc.substr(pos + 1, nameEnd - pos - 1);
    if (name != "svg" && !name.ends_with(":svg")) {
        problem = "the root element is <" + std::string(name) + ">, not <svg>";
        return {};
    }
    if (tagStart != nullptr)
        *tagStart = pos;
    // The tag ends at its first '>', as the rasteriser reads it (even inside a quoted value).
    const std::size_t close = doc.find('>', nameEnd);
    if (close == std::string_view::npos) {
        problem = "the <svg> element is not closed";
        return {};
    }
    return doc.substr(nameEnd, close - nameEnd);
}

/// Calls visit(name, value, whole) for each attribute of the tag's attribute text, `whole` being
/// the attribute's text from its name to its closing quote; stops at the first malformed one.
template <class Visit> void ForEachAttribute(std::string_view tag, Visit&& visit) {
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/'))
            ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !IsSpace(tag[i]))
            ++i;
        const std::string_view attr = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=') {
            if (attr.empty())
                ++i;
            continue;
        }
        ++i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
            return;
        const char quote = tag[i++];
        const std::size_t valueStart = i;
        const std::size_t valueEnd = tag.find(quote, valueStart);
        if (valueEnd == std::string_view::npos)
            return;
        visit(attr, tag.substr(valueStart, valueEnd - valueStart),
              tag.substr(nameStart, valueEnd + 1 - nameStart));
        i = valueEnd + 1;
    }
}

/// The value of attribute `name` in the tag's attribute text; nullopt when absent.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    std::optional<std::string_view> found;
    ForEachAttribute(tag, [&](std::string_view attr, std::string_view value, std::string_view) {
        if (attr == name && !found)
            found = value;
    });
    return found;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

/// A number at the start of `s` (strtof syntax); advances `s` past it.
bool Number(std::string_view& s, float& out) {
    const std::string text(s.substr(0, 64));
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(out))
        return false;
    s.remove_prefix(static_cast<std::size_t>(end - text.c_str()));
    return true;
}

/// A length in pixels; 0 for a percentage (it is relative to a viewport the document does not
/// have, so the viewBox decides). Empty string on success, else the reason.
std::string Length(std::string_view value, float& pixels) {
    // Leading spaces are not read as a number by the rasteriser either.
    std::string_view s = value;
    float v = 0.0f;
    if (s.empty() || IsSpace(s.front()) || !Number(s, v))
        return "'" + std::string(value) + "' is not a number";
    const std::string_view unit = Trim(s);
    if (unit.empty() || unit == "px")
        pixels = v;
    else if (unit == "pt")
        pixels = v / 72.0f * kDpi;
    else if (unit == "pc")
        pixels = v / 6.0f * kDpi;
    else if (unit == "mm")
        pixels = v / 25.4f * kDpi;
    else if (unit == "cm")
        pixels = v / 2.54f * kDpi;
    else if (unit == "in")
        pixels = v * kDpi;
    else if (unit == "%")
        pixels = 0.0f;
    else
        return "'" + std::string(value) + "' has the unit '" + std::string(unit) +
               "' (a document size takes px, pt, pc, mm, cm, in or %)";
    if (pixels < 0.0f)
        return "'" + std::string(value) + "' is not above zero";
    if (pixels > kMaxSide)
        return "'" + std::string(value) + "' is too large";
    return {};
}

std::string ViewBox(std::string_view value, float& width, float& height) {
    std::string_view s = value;
    float v[4] = {};
    for (int i = 0; i < 4; ++i) {
        while (!s.empty() && (IsSpace(s.front()) || s.front() == ','))
            s.remove_prefix(1);
        if (!Number(s, v[i]))
            return "viewBox '" + std::string(value) + "' does not hold four numbers";
    }
    if (!Trim(s).empty())
        return "viewBox '" + std::string(value) + "' has more than four numbers";
    if (v[2] <= 0.0f || v[3] <= 0.0f)
        return "viewBox '" + std::string(value) + "' has a width or height that is not above zero";
    if (v[2] > kMaxSide || v[3] > kMaxSide)
        return "viewBox '" + std::string(value) + "' is too large";
    width = v[2];
    height = v[3];
    return {};
}

} // namespace

Result<std::optional<SvgSize>> SvgSize::Read(std::string_view document) {
    using R = Result<std::optional<SvgSize>>;
    std::string problem;
    const std::string_view tag = RootTag(document, problem);
    if (!problem.empty())
        return R::Fail(problem);
    float width = 0.0f, height = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    if (const auto w = Attribute(tag, "width"))
        if (std::string e = Length(*w, width); !e.empty())
            return R::Fail("width " + e);
    if (const auto h = Attribute(tag, "height"))
        if (std::string e = Length(*h, height); !e.empty())
            return R::Fail("height " + e);
    if (const auto box = Attribute(tag, "viewBox"))
        if (std::string e = ViewBox(*box, viewWidth, viewHeight); !e.empty())
            return R::Fail(e);
    // Each side the root does not give in pixels is the viewBox's, as the rasteriser reads it.
    if (width <= 0.0f)
        width = viewWidth;
    if (height <= 0.0f)
        height = viewHeight;
    if (width <= 0.0f || height <= 0.0f)
        return R::Ok(std::nullopt);
    return R::Ok(
        SvgSize{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)), width, height});
}

int SvgSize::RasterHeight(int rasterWidth) const {
    // As the rasteriser sizes its picture: the scale that gives the width, the height rounded up.
    const float scale = static_cast<float>(rasterWidth) / exactWidth;
    return std::max(1, static_cast<int>(std::ceil(exactHeight * scale)));
}

namespace {

/// Whether every '%' of the document sits in a gradient or a gradient stop (relative to the
/// shape filled or the gradient itself, not to the viewport), and nothing else depends on the
/// viewport: a band of such a document draws exactly the rows of the whole.
bool BandsDrawTheSame(std::string_view doc, std::size_t rootEnd) {
    if (doc.find("userSpaceOnUse") != std::string_view::npos ||
        doc.find("<svg", rootEnd) != std::string_view::npos)
        return false;
    for (std::size_t pct = doc.find('%', rootEnd); pct != std::string_view::npos;
         pct = doc.find('%', pct + 1)) {
        const std::size_t open = doc.rfind('<', pct);
        if (open == std::string_view::npos || doc.find('>', open) < pct)
            return false;
        const std::string_view tag = doc.substr(open + 1);
        if (!tag.starts_with("linearGradient") && !tag.starts_with("radialGradient") &&
            !tag.starts_with("stop"))
            return false;
    }
    return true;
}

std::string Text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

} // namespace

std::optional<std::string> SvgSize::Band(std::string_view document, int rasterWidth, int rowBegin,
                                         int rowEnd) {
    const Result<std::optional<SvgSize>> read = Read(document);
    if (!read.ok() || !read.value() || rasterWidth <= 0 || rowBegin < 0 || rowEnd <= rowBegin)
        return std::nullopt;
    const SvgSize size = *read.value();
    std::string problem;
    std::size_t tagStart = 0;
    const std::string_view tag = RootTag(document, problem, &tagStart);
    const std::size_t tagEnd = static_cast<std::size_t>(tag.data() + tag.size() - document.data()); // at '>'
    if (Attribute(tag, "preserveAspectRatio") || !BandsDrawTheSame(document, tagEnd))
        return std::nullopt;
    float vx = 0.0f, vy = 0.0f, vw = size.exactWidth, vh = size.exactHeight;
    if (const auto box = Attribute(tag, "viewBox")) {
        std::string_view s = *box;
        float v[4] = {};
        for (float& n : v) {
            while (!s.empty() && (IsSpace(s.front()) || s.front() == ','))
                s.remove_prefix(1);
            if (!Number(s, n))
                return std::nullopt;
        }
        vx = v[0], vy = v[1], vw = v[2], vh = v[3];
        // A viewBox of another shape than the document is fitted with margins: not cut into bands.
        if (std::fabs(vw / vh - size.exactWidth / size.exactHeight) > 1e-4f * (vw / vh))
            return std::nullopt;
    }
    const double scale =
        static_cast<double>(rasterWidth) / size.exactWidth; // raster pixels per document pixel
    const double top = rowBegin / scale, height = (rowEnd - rowBegin) / scale;
    const double units = static_cast<double>(vh) / size.exactHeight; // viewBox units per document pixel
    std::string root = "<svg";
    ForEachAttribute(tag, [&](std::string_view attr, std::string_view, std::string_view whole) {
        if (attr != "width" && attr != "height" && attr != "viewBox")
            root += " " + std::string(whole);
    });
    root += " width=\"" + Text(size.exactWidth) + "\" height=\"" + Text(height) + "\" viewBox=\"" + Text(vx) +
            " " + Text(vy + top * units) + " " + Text(vw) + " " + Text(height * units) + "\"";
    std::string out(document.substr(0, tagStart));
    out += root;
    out += document.substr(tagEnd); // from the root's '>' (or "/>") on
    return out;
}

} // namespace engine
