#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

/// Argon2id password hashes through libsodium's crypto_pwhash_str: the stored text carries its own
/// salt and cost, so a server started with other limits still checks older hashes.
class PasswordHasher {
public:
    /// How much work one hash costs.
    struct Limits {
        unsigned long long opsLimit;
        size_t memLimit; ///< bytes
    };
    /// libsodium's interactive limits: what a login server should use.
    [[nodiscard]] static Limits Interactive();
    /// The library's minimum: for tests only, never for stored accounts.
    [[nodiscard]] static Limits Minimal();

    explicit PasswordHasher(Limits limits) : _limits(limits) {}
    /// Throws std::runtime_error when the system is out of memory for the hash.
    [[nodiscard]] std::string Hash(std::string_view password) const;
    [[nodiscard]] static bool Verify(const std::string& hash, std::string_view password);

private:
    Limits _limits;
};

} // namespace server
