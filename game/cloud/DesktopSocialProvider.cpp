/*
 * Supplies a player id and a display name on a machine without a game service. The id comes from
 * --player-id or from the preference store, where a new random one is put when none usable is
 * found. The name is the first one left non-empty by TrimName among the setting, the environment
 * variables and the user database.
 */
#include "game/cloud/DesktopSocialProvider.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"

#include <cstdlib>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace CustomSocialProviders {

std::string DesktopSocialProvider::requestedId;

namespace {

// Holds a stored id to the same limits as CheckIdOption, 1 to 128 bytes from 0x21 to 0x7e, since
// the preference may have been edited or damaged.
bool IsStoredIdUsable(const std::string& id) {
    if (id.empty() || id.size() > DesktopSocialProvider::MAX_REQUESTED_ID_LENGTH)
        return false;
    for (const unsigned char c : id)
        if (c <= ' ' || c >= 0x7f)
            return false;
    return true;
}

std::string NewId() {
    static constexpr std::string_view ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // Both ends of this distribution are included, so the upper one is the last index, 35 for 36
    // characters.
    std::uniform_int_distribution<std::size_t> pick(0, ALPHABET.size() - 1);
    std::string id;
    for (std::size_t i = 0; i < DesktopSocialProvider::ID_LENGTH; ++i)
        id += ALPHABET[pick(device)];
    return id;
}

} // namespace

std::optional<std::string> DesktopSocialProvider::CheckIdOption(std::string_view value) {
    if (value.empty())
        return std::string("needs an id, not an empty text");
    if (value.size() > MAX_REQUESTED_ID_LENGTH)
        return "needs an id of at most " + std::to_string(MAX_REQUESTED_ID_LENGTH) + " characters";
    for (const unsigned char c : value)
        if (c <= ' ' || c >= 0x7f)
            return "needs an id of printable ASCII characters without spaces, not '" + std::string(value) +
                   "'";
    return std::nullopt;
}

std::optional<std::string> DesktopSocialProvider::RetrieveSocialUserId() {
    // A requested id is returned without touching the preferences, so the installation's own id is
    // back in the next run without the option.
    if (!requestedId.empty())
        return GenerateGoodIfFromGivenForEmail(requestedId);
    std::string id = engine::PlayerPrefs::GetString(PLAYER_ID_KEY);
    if (!IsStoredIdUsable(id)) {
        if (!id.empty())
            engine::Log::Warning("[Social] the stored player id is not usable; a new one is made");
        // Replacing the id makes this installation a different player to the cloud, so it happens
        // only when the stored one is empty or unusable.
        id = NewId();
        engine::PlayerPrefs::SetString(PLAYER_ID_KEY, id);
        if (!engine::PlayerPrefs::Save())
            engine::Log::Warning("[Social] the new player id could not be saved yet; it is saved with the "
                                 "next save of the preferences");
    }
    return GenerateGoodIfFromGivenForEmail(id);
}

std::string DesktopSocialProvider::TrimName(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    if (name.size() <= MAX_NAME_BYTES)
        return std::string(name);
    // The text is longer than the limit here, so name[end] can be read. If bytes 31 and 32 form
    // one two-byte character, end steps from 32 to 31 and the whole character is dropped.
    std::size_t end = MAX_NAME_BYTES;
    // Back to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return std::string(name.substr(0, end));
}

std::optional<std::string> DesktopSocialProvider::RetrieveSocialUserName() {
    std::string name = TrimName(engine::Settings::GetString("cloud.playerName"));
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        if (!name.empty())
            break;
        if (const char* value = std::getenv(variable))
            name = TrimName(value);
    }
    if (name.empty()) {
        // The account's name in the system's user database, where the variables are not set.
        if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
            name = TrimName(entry->pw_name);
    }
    // No source gave a name, and the caller is told so instead of getting an empty text.
    if (name.empty())
        return std::nullopt;
    return name;
}

} // namespace CustomSocialProviders
