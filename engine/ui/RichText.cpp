/*
 * Splits tagged label text into styled runs and decodes UTF-8 into code points. Parse gathers
 * characters and flushes them as a run before each style change; a tag it cannot use falls back to
 * plain characters, so malformed markup is not an error.
 */
#include "engine/ui/RichText.h"

namespace engine {
namespace {

struct Parser {
    std::vector<TextRun> runs;
    std::string current;
    int bold = 0;
    std::vector<Color> colors;

    // Must run before bold or colors change, as the gathered text takes the style in force now.
    // With nothing gathered it adds no run.
    void Flush() {
        if (current.empty())
            return;
        TextRun run;
        run.text = std::move(current);
        run.bold = bold > 0;
        if (!colors.empty())
            run.color = colors.back();
        // Neighbouring runs of the same style join.
        if (!runs.empty() && runs.back().bold == run.bold && runs.back().color == run.color)
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
        // A moved-from string has unspecified contents, so it is emptied before more text is
        // gathered.
        current.clear();
    }
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, bool richText) {
    Parser p;
    if (!richText) {
        p.current = std::string(text);
        p.Flush();
        return p.runs;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest[0] != '<') {
            p.current += rest[0];
            ++i;
            continue;
        }
        if (StartsWith(rest, "<b>")) {
            p.Flush();
            ++p.bold;
            i += 3;
        } else if (StartsWith(rest, "</b>") && p.bold > 0) {
            p.Flush();
            --p.bold;
            i += 4;
        } else if (StartsWith(rest, "</color>") && !p.colors.empty()) {
            p.Flush();
            p.colors.pop_back();
            i += 8;
        } else if (StartsWith(rest, "<br>")) {
            p.current += '\n';
            i += 4;
        } else if (StartsWith(rest, "<color=")) {
            // With the value #FF0000 the closing bracket is at 14, so value is the 7 characters
            // from 7 and i moves on by 15. Without a bracket value stays empty and the tag is
            // shown as text.
            const std::size_t close = rest.find('>');
            const std::string_view value = close != std::string_view::npos ? rest.substr(7, close - 7) : "";
            const std::optional<Color> c =
                !value.empty() && value[0] == '#' ? Color::FromHex(value) : std::nullopt;
            if (!c) {
                p.current += '<';
                ++i;
                continue;
            }
            p.Flush();
            p.colors.push_back(*c);
            i += close + 1;
        } else {
            p.current += '<';
            ++i;
        }
    }
    p.Flush();
    return p.runs;
}

// Appends to out without clearing it. For E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC, the euro
// sign.
void RichText::DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end counts as broken: with two extra bytes, i + 2 must be
        // below the size.
        bool ok = i + static_cast<std::size_t>(extra) < s.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the lead byte alone, so a valid character right after it is still
            // decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

} // namespace engine
