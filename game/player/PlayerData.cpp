/*
 * Builds a player record, edits its skin and video fields, turns it into JSON and pulls outside
 * values back into range. Everything happens in memory; saving is left to the caller.
 * ProgressManager runs the repair right after loading or merging, since readable JSON can still
 * hold unusable numbers.
 */
#include "game/player/PlayerData.h"

#include "engine/io/JsonUtility.h"

#include <algorithm>
#include <utility>

namespace ZorvGames::InnerPlayer {

// UserId is declared before UserName, so it copies userId before the move takes the text away;
// swapping the fields could lose the id.
PlayerData::PlayerData(std::string userId, std::int64_t time)
    : UserId(userId), UserName(std::move(userId)), LastTime(time), RewardCoinsLastTime(time) {}

void PlayerData::SetAsCurrentSkin(CharacterSkin skin) { Settings.CurrentSkin = static_cast<int>(skin); }

void PlayerData::ResetRewardVideoCounts() { RewardVideoCount = MaxRewardVideoCounts; }

std::string PlayerData::ToJson() const { return engine::JsonUtility::ToJson(*this); }

bool PlayerData::AddNewSkin(CharacterSkin skin) {
    if (!OwnedSkins)
        OwnedSkins.emplace();
    OwnedSkins->push_back(skin);
    return true;
}

namespace {
bool IsSkin(int value) {
    return value >= static_cast<int>(CharacterSkin::MainCat) &&
           value <= static_cast<int>(CharacterSkin::WendyCat);
}
} // namespace

// An empty result means nothing was altered; after a load, ProgressManager keeps the stored text
// aside only when there are changes.
std::vector<std::string> PlayerData::RepairOutOfRange() {
    std::vector<std::string> changes;
    auto note = [&changes](const std::string& field, long long was, long long now) {
        changes.push_back(field + " " + std::to_string(was) + " is out of range; " + std::to_string(now) +
                          " is used");
    };
    const int tutorial = static_cast<int>(TutorialState);
    if (tutorial < static_cast<int>(TutorialState::Start) ||
        tutorial > static_cast<int>(TutorialState::End)) {
        note("TutorialState", tutorial, 0);
        TutorialState = TutorialState::Start;
    }
    if (!IsSkin(Settings.CurrentSkin)) {
        note("Settings.CurrentSkin", Settings.CurrentSkin, 0);
        Settings.CurrentSkin = static_cast<int>(CharacterSkin::MainCat);
    }
    if (OwnedSkins) {
        std::vector<CharacterSkin> kept;
        for (CharacterSkin skin : *OwnedSkins) {
            if (IsSkin(static_cast<int>(skin)))
                kept.push_back(skin);
            else
                changes.push_back("OwnedSkins holds " + std::to_string(static_cast<int>(skin)) +
                                  ", which is no skin; it is dropped");
        }
        // A list of only unknown skins, such as {9}, becomes {MainCat}; {1, 9} becomes {1}, and a
        // list that was already empty stays empty.
        if (kept.empty() && !OwnedSkins->empty())
            kept.push_back(CharacterSkin::MainCat);
        OwnedSkins = std::move(kept);
    }
    // Pointers let the loop write into the record itself; the note comes before the reset so that
    // it reports the old value.
    for (auto [name, field] : {std::pair<const char*, int*>{"Currencies.Coins", &Currencies.Coins},
                               {"HighScore", &HighScore},
                               {"Sessions", &Sessions}}) {
        if (*field < 0) {
            note(name, *field, 0);
            *field = 0;
        }
    }
    // A count of 5 becomes 3 and -2 becomes 0.
    if (RewardVideoCount < 0 || RewardVideoCount > MaxRewardVideoCounts) {
        const int now = std::clamp(RewardVideoCount, 0, MaxRewardVideoCounts);
        note("RewardVideoCount", RewardVideoCount, now);
        RewardVideoCount = now;
    }
    return changes;
}

// With the list absent, even MainCat counts as not owned.
bool PlayerData::CheckOwnedSkin(CharacterSkin skin) const {
    return OwnedSkins && std::find(OwnedSkins->begin(), OwnedSkins->end(), skin) != OwnedSkins->end();
}

} // namespace ZorvGames::InnerPlayer
