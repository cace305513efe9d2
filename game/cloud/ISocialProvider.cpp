/*
 * Rewrites an id on a copy, one character for one, so "G:12-a" becomes "G1121a" and an empty id
 * stays empty.
 */
#include "game/cloud/ISocialProvider.h"

namespace CustomSocialProviders {

std::string ISocialProvider::GenerateGoodIfFromGivenForEmail(std::string_view usedId) {
    static constexpr std::string_view REPLACED = ":-_[]()./\\{}\t\n$#@!%^&'\"+*~`=?|,;";
    std::string id(usedId);
    for (char& c : id)
        if (REPLACED.find(c) != std::string_view::npos)
            c = '1';
    return id;
}

} // namespace CustomSocialProviders
