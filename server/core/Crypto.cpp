/*
 * Wraps libsodium's encoding, random, hash, HMAC and compare calls so that callers pass and
 * receive strings, which may hold raw bytes rather than text. The random helpers run Init first;
 * the others call libsodium directly. Nothing is kept between calls except the outcome of Init.
 */
#include "server/core/Crypto.h"

#include <sodium.h>
#include <stdexcept>

namespace server {

void Crypto::Init() {
    // The static runs sodium_init once, even with several threads arriving together; a failure is
    // remembered, so each later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string Crypto::Base64UrlEncode(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

std::optional<std::string> Crypto::Base64UrlDecode(std::string_view text) {
    std::string out(text.size() * 3 / 4 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, libsodium reports success when it stops at a foreign character,
    // so the end must be compared too: "AQ=" stops at the padding and is refused.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string Crypto::RandomBytes(size_t count) {
    Init();
    std::string out(count, '\0');
    randombytes_buf(out.data(), count);
    return out;
}

std::string Crypto::RandomId(size_t length) {
    Init();
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out(length, '\0');
    // The bound is 62, leaving out the array's closing zero; randombytes_uniform favours no
    // letter, which a plain remainder would.
    for (auto& c : out)
        c = ALPHABET[randombytes_uniform(sizeof(ALPHABET) - 1)];
    return out;
}

std::string Crypto::Sha256Hex(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[sizeof(digest) * 2 + 1];
    sodium_bin2hex(hex, sizeof(hex), digest, sizeof(digest));
    return std::string(hex, sizeof(hex) - 1);
}

std::string Crypto::HmacSha256(std::string_view key, std::string_view message) {
    // The streaming calls take a key of any length; the result is 32 raw bytes, not hex.
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    std::string out(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Sizes go first, because sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace server
