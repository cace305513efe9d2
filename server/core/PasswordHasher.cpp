/*
 * Turns passwords into self-describing Argon2id texts and checks passwords against them; the
 * limits shape new hashes only, since Verify takes the cost from the hash itself.
 */
#include "server/core/PasswordHasher.h"

#include "server/core/Crypto.h"

#include <sodium.h>
#include <stdexcept>

namespace server {

PasswordHasher::Limits PasswordHasher::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHasher::Limits PasswordHasher::Minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::string PasswordHasher::Hash(std::string_view password) const {
    Crypto::Init();
    char out[crypto_pwhash_STRBYTES];
    // A fresh random salt goes into each text, so hashing one password twice gives two different
    // results.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), _limits.opsLimit, _limits.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool PasswordHasher::Verify(const std::string& hash, std::string_view password) {
    Crypto::Init();
    // False covers a wrong password and a text that is not a hash alike.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace server
