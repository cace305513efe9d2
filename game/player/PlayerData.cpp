#include "game/player/PlayerData.h"

#include "engine/io/JsonUtility.h"

#include <algorithm>
#include <utility>

namespace ZorvGames::InnerPlayer {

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

bool PlayerData::CheckOwnedSkin(CharacterSkin skin) const {
    return OwnedSkins && std::find(OwnedSkins->begin(), OwnedSkins->end(), skin) != OwnedSkins->end();
}

} // namespace ZorvGames::InnerPlayer
