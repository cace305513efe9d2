#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

/// The small crypto helpers the services share, all over libsodium (initialised on first use).
class Crypto {
public:
    /// Base64url without padding, as JWTs use it.
    [[nodiscard]] static std::string Base64UrlEncode(std::string_view bytes);
    /// Empty when the text is not base64url.
    [[nodiscard]] static std::optional<std::string> Base64UrlDecode(std::string_view text);
    [[nodiscard]] static std::string RandomBytes(size_t count);
    /// A random text of the given length from [A-Za-z0-9] (account ids).
    [[nodiscard]] static std::string RandomId(size_t length);
    /// SHA-256 of the text, as lower-case hex (how refresh tokens are stored).
    [[nodiscard]] static std::string Sha256Hex(std::string_view text);
    /// HMAC-SHA-256 of the message under the key.
    [[nodiscard]] static std::string HmacSha256(std::string_view key, std::string_view message);
    /// Compares two texts in time that depends only on their length.
    [[nodiscard]] static bool ConstantTimeEquals(std::string_view a, std::string_view b);
    static void Init();
};

} // namespace server
