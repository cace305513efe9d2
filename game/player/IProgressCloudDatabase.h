#pragma once

#include "engine/io/Json.h"
#include "game/player/LeaderBordData.h"

#include <string>

namespace Player {

/// The cloud database writes that the progress manager makes itself (the high score and the
/// leaderboard entry); everything else reaches the cloud through the progress events. The cloud
/// database implements it; writes without a connection or with an empty id are skipped there.
class IProgressCloudDatabase {
public:
    virtual ~IProgressCloudDatabase() = default;

    /// Sets users/<userId>/<field> to a plain value.
    virtual void UpdateUserValue(const std::string& userId, const std::string& field,
                                 const engine::Json& value) = 0;
    /// Replaces leaderboard/<entry.UserId> with the entry.
    virtual void UpdateLeaderBoard(const LeaderBordData& newScoreLeaderboardData) = 0;
    /// Sets leaderboard/<UserId>/<fieldName> to a plain value.
    virtual void UpdateLeaderBordField(const std::string& UserId, const std::string& fieldName,
                                       const engine::Json& value) = 0;
};

} // namespace Player
