/*
 * Gives the device a lasting random identifier. The id is read from the preference store first; a
 * new UUID is made, stored and saved only when nothing usable is there, so later calls find the
 * same value.
 */
#include "engine/net/SystemInfo.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

namespace engine {
namespace {

std::string NewUuid() {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

// Accepts 1 to 128 bytes of visible ASCII; a space, a control character or a non-ASCII byte makes
// the id unusable.
bool Usable(const std::string& id) {
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
        return c > ' ' && static_cast<unsigned char>(c) < 0x7F;
    });
}

} // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    const std::string key(DEVICE_ID_KEY);
    if (std::optional<std::string> stored = PlayerPrefs::TryGetString(key)) {
        if (Usable(*stored))
            return *stored;
        Log::Warning("SystemInfo: the stored device id (preference '" + key +
                     "') is empty or not printable text; a new one replaces it");
    }
    std::string id = NewUuid();
    PlayerPrefs::SetString(key, id);
    // If saving fails, the id is still returned.
    if (!PlayerPrefs::Save())
        Log::Warning(
            "SystemInfo: the new device id could not be stored; the next start may make another one");
    return id;
}

} // namespace engine
