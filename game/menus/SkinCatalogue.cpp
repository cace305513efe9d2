/*
 * Turns the JSON list of skin cards into checked entries. Load reads the text and hands it to
 * Parse, which stops at the first problem and returns an error instead of a partial list. Names
 * are tied to CharacterSkin values through their position in kNames, which SkinName uses in the
 * other direction.
 */
#include "game/menus/SkinCatalogue.h"

#include "engine/io/AssetFile.h"
#include "engine/io/Json.h"

#include <array>

using ZorvGames::InnerPlayer::CharacterSkin;

namespace {
// The order has to match the values of CharacterSkin, because positions here are cast to and from
// that enum.
constexpr std::array<const char*, 4> kNames = {"MainCat", "Catpire", "HeroCat", "WendyCat"};
} // namespace

const char* SkinCatalogue::SkinName(CharacterSkin skin) {
    const auto i = static_cast<std::size_t>(skin);
    // A value outside the table falls back to MainCat; a negative one becomes a huge index and
    // takes the same path.
    return i < kNames.size() ? kNames[i] : "MainCat";
}

engine::Result<SkinCatalogue> SkinCatalogue::Load(const std::string& relativePath) {
    auto text = engine::ReadAssetText(relativePath);
    if (!text.ok())
        return engine::Result<SkinCatalogue>::Fail(text.error());
    return Parse(text.value(), relativePath);
}

engine::Result<SkinCatalogue> SkinCatalogue::Parse(std::string_view text, const std::string& source) {
    using R = engine::Result<SkinCatalogue>;
    auto parsed = engine::ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const engine::Json& root = parsed.value();
    if (!root.is_object() || !root.contains("skins") || !root["skins"].is_array())
        return R::Fail(source + ": needs a list \"skins\"");
    SkinCatalogue out;
    std::array<bool, kNames.size()> seen{};
    const engine::Json& list = root["skins"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const engine::Json& e = list[i];
        const std::string where = source + ": skins[" + std::to_string(i) + "]";
        if (!e.is_object())
            return R::Fail(where + ": is not an object");
        if (!e.contains("Skin") || !e["Skin"].is_string())
            return R::Fail(where + ": \"Skin\" must be a skin name (MainCat, Catpire, HeroCat or WendyCat)");
        const std::string name = e["Skin"].get<std::string>();
        // The table size stands for "not found": "HeroCat" gives 2, an unknown name leaves 4.
        std::size_t index = kNames.size();
        for (std::size_t k = 0; k < kNames.size(); ++k)
            if (name == kNames[k])
                index = k;
        if (index == kNames.size())
            return R::Fail(where + ": \"Skin\" '" + name +
                           "' is not a skin (MainCat, Catpire, HeroCat or WendyCat)");
        if (seen[index])
            return R::Fail(where + ": \"Skin\" '" + name + "' is listed twice");
        seen[index] = true;
        // The type is tested before the value is read, and the range is checked as long long, so
        // the later cast to int cannot cut off a large price.
        if (!e.contains("Price") || !e["Price"].is_number_integer() || e["Price"].get<long long>() < 0 ||
            e["Price"].get<long long>() > 1000000000)
            return R::Fail(where + ": \"Price\" must be a whole number of coins from 0");
        if (!e.contains("Title") || !e["Title"].is_string() || e["Title"].get<std::string>().empty())
            return R::Fail(where + ": \"Title\" must be a text");
        Entry entry;
        entry.Skin = static_cast<CharacterSkin>(index);
        entry.Price = static_cast<int>(e["Price"].get<long long>());
        entry.Title = e["Title"].get<std::string>();
        out.skins.push_back(std::move(entry));
    }
    // Each skin may appear once, so a valid list has two to four entries.
    if (out.skins.size() < 2)
        return R::Fail(source + ": \"skins\" needs at least two cards for the carousel");
    return R::Ok(std::move(out));
}
