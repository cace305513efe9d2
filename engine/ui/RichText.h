#pragma once

#include "engine/core/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A stretch of text in one style.
struct TextRun {
    std::string text; // UTF-8; may hold '\n'
    bool bold = false;
    /// The colour a <color> tag gave it; none means the label's own colour.
    std::optional<Color> color;
    bool operator==(const TextRun&) const = default;
};

/// The rich-text subset of labels: <b>...</b>, <color=#RRGGBB> or <color=#RRGGBBAA> ...
/// </color> (nested colours return to the outer one), and <br> or a newline for line breaks.
/// Anything else in angle brackets, a closing tag with nothing open, and a colour tag with a bad
/// value are shown as they are written.
class RichText {
public:
    /// Splits text into runs; with richText false the whole text is one plain run.
    static std::vector<TextRun> Parse(std::string_view text, bool richText = true);
    /// The code points of UTF-8 text; a broken sequence gives U+FFFD and the decoding goes on.
    static void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);
};

} // namespace engine
