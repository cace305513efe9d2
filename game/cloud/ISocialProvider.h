#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CustomSocialProviders {

/// The platform game service that supplies the id and the name from which the player's cloud
/// account is made. The cloud login manager asks IsReady until it answers, then takes the id.
/// Main thread only.
class ISocialProvider {
public:
    virtual ~ISocialProvider() = default;

    /// Whether the sign-in to the game service has answered, with success or failure.
    [[nodiscard]] virtual bool IsReady() = 0;
    /// The signed-in user's id made safe for an e-mail address; none when not signed in.
    [[nodiscard]] virtual std::optional<std::string> RetrieveSocialUserId() = 0;
    /// The signed-in user's name; none when not signed in.
    [[nodiscard]] virtual std::optional<std::string> RetrieveSocialUserName() = 0;

    /// The id with each of the characters that cannot stand in an e-mail address's local part
    /// (":-_[]()./\{}", tab, line feed, "$#@!%^&'\"+*~`=?|,;") replaced by the digit 1; the length
    /// and every other character unchanged.
    static std::string GenerateGoodIfFromGivenForEmail(std::string_view usedId);
};

} // namespace CustomSocialProviders
