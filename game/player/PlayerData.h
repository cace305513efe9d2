#pragma once

#include "game/player/CharacterSkin.h"
#include "game/player/Currencies.h"
#include "game/player/PlayerLocalSettings.h"
#include "game/player/TutorialState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZorvGames::InnerPlayer {

/// The player's progress: the one record that is saved locally and mirrored to the cloud node of
/// the account, in the same compact JSON text. The key order of that text is the field order
/// below; changing it changes every stored and cloud copy.
class PlayerData {
public:
    /// Free-coin videos allowed per period.
    static constexpr int MaxRewardVideoCounts = 3;

    /// A new record with an empty id and time 0 (what the JSON reader starts from).
    PlayerData() : PlayerData(std::string(), 0) {}
    /// A new record: UserId and UserName take the id, LastTime and RewardCoinsLastTime the time
    /// (100 ns ticks since 1970-01-01 UTC).
    PlayerData(std::string userId, std::int64_t time);

    /// The cloud account id; while it is empty the record is not saved locally.
    std::string UserId;
    std::string UserName;
    /// The last local save, in 100 ns ticks since 1970-01-01 00:00 UTC.
    std::int64_t LastTime = 0;
    /// Whole Unix seconds (UTC) until which the free-coin videos are used up.
    std::int64_t RewardCoinsLastTime = 0;
    int RewardVideoCount = MaxRewardVideoCounts;
    InnerPlayer::Currencies Currencies;
    PlayerLocalSettings Settings;
    InnerPlayer::TutorialState TutorialState = InnerPlayer::TutorialState::Start;
    /// Absent when a stored or cloud text gives null; AddNewSkin creates it again.
    std::optional<std::vector<CharacterSkin>> OwnedSkins = std::vector<CharacterSkin>{CharacterSkin::MainCat};
    int HighScore = 0;
    /// Set at creation and kept in the stored form; nothing reads it.
    bool NeedToClearPlayerData = true;
    /// Runs started.
    int Sessions = 0;

    void SetAsCurrentSkin(CharacterSkin skin);
    void ResetRewardVideoCounts();
    /// The compact JSON text, keys in field order.
    std::string ToJson() const;
    /// Appends the skin (creating the list if it is absent) and returns true. Callers check
    /// ownership first; duplicates are not refused.
    bool AddNewSkin(CharacterSkin skin);
    [[nodiscard]] bool CheckOwnedSkin(CharacterSkin skin) const;
    /// Puts values no game could have written back into range, field by field, and returns one
    /// text per change naming the field and the value: a TutorialState or CurrentSkin outside
    /// its enumeration becomes Start or MainCat, unknown OwnedSkins are dropped (MainCat stays
    /// when none is left), negative Coins, HighScore and Sessions become 0 and RewardVideoCount
    /// is kept within 0..MaxRewardVideoCounts. Everything else in the record stays as it was.
    std::vector<std::string> RepairOutOfRange();

    template <class V> void VisitFields(V& v) {
        v("UserId", UserId);
        v("UserName", UserName);
        v("LastTime", LastTime);
        v("RewardCoinsLastTime", RewardCoinsLastTime);
        v("RewardVideoCount", RewardVideoCount);
        v("Currencies", Currencies);
        v("Settings", Settings);
        v("TutorialState", TutorialState);
        v("OwnedSkins", OwnedSkins);
        v("HighScore", HighScore);
        v("NeedToClearPlayerData", NeedToClearPlayerData);
        v("Sessions", Sessions);
    }
};

} // namespace ZorvGames::InnerPlayer
