#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace server {

/// What an ID token says about its holder.
struct IdTokenClaims {
    std::string uid;
    std::string email;          ///< empty for an anonymous account
    std::string signInProvider; ///< "anonymous" or "password"
    int64_t authTime = 0;       ///< Unix seconds of the sign-in the token descends from
    int64_t issuedAt = 0;       ///< Unix seconds
    int64_t expiresAt = 0;      ///< Unix seconds
};

/// The outcome of checking a token; Valid only with a good signature, the HS256 header and time left.
enum class TokenCheck { Valid, Malformed, BadSignature, Expired };

/// Signs and checks ID tokens: JWTs with HS256 under a 256-bit secret that is made at first start
/// and kept in the data folder (readable by its owner only). The header must name HS256 exactly,
/// so "alg": "none" and every other algorithm are refused before the signature is looked at.
class TokenSigner {
public:
    static constexpr int64_t ID_TOKEN_SECONDS = 3600;

    /// Reads the secret from the file, or makes and writes it. Throws std::runtime_error naming the
    /// file when it cannot be read or written, or holds something that is not a secret.
    TokenSigner(const std::filesystem::path& secretFile, std::string projectId);

    [[nodiscard]] std::string Sign(const IdTokenClaims& claims) const;
    /// Fills `claims` when the token is well formed and signed by us; Valid also needs now < exp.
    [[nodiscard]] TokenCheck Check(std::string_view token, int64_t now, IdTokenClaims& claims) const;
    [[nodiscard]] const std::string& ProjectId() const { return _projectId; }

private:
    std::string _secret;
    std::string _projectId;
};

} // namespace server
