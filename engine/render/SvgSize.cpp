#include "engine/render/SvgSize.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

constexpr float kDpi = 96.0f;
constexpr float kMaxSide = 1.0e6f;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Skips the prologue (XML declaration, processing instructions, comments, DOCTYPE) and returns
/// the text from the root element's name up to its closing '>', or an empty view.
std::string_view RootTag(std::string_view doc, std::string& problem) {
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
    // The tag ends at the first '>' outside a quoted value.
    char quote = 0;
    for (std::size_t i = nameEnd; i < doc.size(); ++i) {
        const char c = doc[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return doc.substr(nameEnd, i - nameEnd);
        }
    }
    problem = "the <svg> element is not closed";
    return {};
}

/// The value of attribute `name` in the tag's attribute text; nullopt when absent.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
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
            return std::nullopt;
        const char quote = tag[i++];
        const std::size_t valueStart = i;
        const std::size_t valueEnd = tag.find(quote, valueStart);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        if (attr == name)
            return tag.substr(valueStart, valueEnd - valueStart);
        i = valueEnd + 1;
    }
    return std::nullopt;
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
    std::string_view s = Trim(value);
    float v = 0.0f;
    if (!Number(s, v))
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
    return R::Ok(SvgSize{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))});
}

} // namespace engine
