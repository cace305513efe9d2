/*
 * Checks how marked-up text becomes runs with a bold flag and a colour or none, and how UTF-8
 * bytes become code points. Neither step rejects bad input: a tag that is not understood stays as
 * text, and a broken byte becomes U+FFFD.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(RichText, ParsesTheSupportedTagsAndShowsTheRestAsText) {
    const Color orange = *Color::FromHex("#FFA400");
    const Color halfRed = *Color::FromHex("#FF000080");
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Nested colours behave as a stack, so closing the inner one brings back the outer. A refused
    // opening tag also leaves its closing tag as text, since nothing is open for it to close.
    const Case cases[] = {
        {"plain", {{"plain", false, {}}}},
        {"a <b>bold</b> word", {{"a ", false, {}}, {"bold", true, {}}, {" word", false, {}}}},
        {"Cogratulations! \n <color=#FFA400>50</color> coins",
         {{"Cogratulations! \n ", false, {}}, {"50", false, orange}, {" coins", false, {}}}},
        {"<color=#FF000080>x</color>", {{"x", false, halfRed}}},
        {"<b><color=#FFA400>in</color>out</b>", {{"in", true, orange}, {"out", true, {}}}},
        {"<color=#FFA400>a<color=#FF000080>b</color>c</color>",
         {{"a", false, orange}, {"b", false, halfRed}, {"c", false, orange}}},
        {"one<br>two", {{"one\ntwo", false, {}}}},
        {"<i>unknown</i>", {{"<i>unknown</i>", false, {}}}},
        {"stray </b> and </color>", {{"stray </b> and </color>", false, {}}}},
        {"<color=orange>bad</color>", {{"<color=orange>bad</color>", false, {}}}},
        {"<color=#12345>short", {{"<color=#12345>short", false, {}}}},
        {"3 < 4 <b", {{"3 < 4 <b", false, {}}}},
        {"<b>open to the end", {{"open to the end", true, {}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichText::Parse(c.text), c.runs) << c.text;
    EXPECT_EQ(RichText::Parse("<b>x</b>", false), (std::vector<TextRun>{{"<b>x</b>", false, {}}}));
}

TEST(RichText, DecodesUtf8AndReplacesBrokenSequences) {
    std::vector<char32_t> out;
    RichText::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB1", out);
    EXPECT_EQ(out, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F431}));
    out.clear();
    // The first byte lacks its continuation, so it alone is replaced and the '(' after it is kept.
    // The cut-off sequence at the end gives one U+FFFD for each of its two bytes.
    RichText::DecodeUtf8("\xC3(x\xE2\x82", out);
    EXPECT_EQ(out, (std::vector<char32_t>{0xFFFD, U'(', U'x', 0xFFFD, 0xFFFD}));
}

} // namespace
