/*
 * Issues and checks three-part HS256 tokens for one project. Building a TokenSigner loads the
 * secret or creates it, with care for two processes starting together. Sign then turns claims into
 * JSON, encodes header and payload, and appends an HMAC over both; Check takes a token apart again
 * and gives up at the first test that fails. Sign and Check only read the secret and project id,
 * which stay as the constructor set them.
 */
#include "server/core/TokenSigner.h"

#include "server/core/Crypto.h"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

constexpr size_t SECRET_BYTES = 32;

// Throws rather than replacing an unreadable or wrongly sized file, because a new secret would
// void the tokens signed under the old one.
std::string ReadExistingSecret(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the token secret " + file.string());
    std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        throw std::runtime_error("cannot read the token secret " + file.string());
    if (secret.size() != SECRET_BYTES)
        throw std::runtime_error("the token secret " + file.string() + " is not " +
                                 std::to_string(SECRET_BYTES) +
                                 " bytes long; delete it to make a new one "
                                 "(every issued token then stops working)");
    return secret;
}

std::string ReadSecret(const std::filesystem::path& file) {
    if (std::filesystem::exists(file))
        return ReadExistingSecret(file);
    // Two servers may start over one new data folder at once (two copies of the game, each with its
    // embedded cloud): each writes its own temporary file and links it into place, which fails when
    // the other was first, so both end up with the one secret on disk, never a half-written file.
    std::string secret = Crypto::RandomBytes(SECRET_BYTES);
    // The random suffix, 12 characters from 9 bytes, keeps two processes from writing to one
    // temporary file.
    const auto temporary = file.string() + ".new-" + Crypto::Base64UrlEncode(Crypto::RandomBytes(9));
    {
        // The mode is narrowed while the file is still empty, and the end of the block closes the
        // file before it is linked.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        ::chmod(temporary.c_str(), 0600);
        out.write(secret.data(), static_cast<std::streamsize>(secret.size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary);
            throw std::runtime_error("cannot write the token secret " + temporary);
        }
    }
    // link does not replace an existing target, so success means this process's secret is the one
    // on disk.
    if (::link(temporary.c_str(), file.c_str()) == 0) {
        std::filesystem::remove(temporary);
        return secret;
    }
    // Saved at once, as later calls may overwrite errno.
    const int failure = errno;
    if (failure == EEXIST) {
        std::filesystem::remove(temporary);
        return ReadExistingSecret(file);
    }
    // A file system without hard links: a plain rename (the last of two racing starts wins).
    std::filesystem::rename(temporary, file);
    return secret;
}

} // namespace

TokenSigner::TokenSigner(const std::filesystem::path& secretFile, std::string projectId)
    : _secret(ReadSecret(secretFile)), _projectId(std::move(projectId)) {}

std::string TokenSigner::Sign(const IdTokenClaims& claims) const {
    const nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    nlohmann::json identities = nlohmann::json::object();
    // Without an email, identities stays {} and the payload has no email fields.
    if (!claims.email.empty())
        identities["email"] = nlohmann::json::array({claims.email});
    nlohmann::json payload = {
        {"iss", "https://securetoken.google.com/" + _projectId},
        {"aud", _projectId},
        {"auth_time", claims.authTime},
        {"user_id", claims.uid},
        {"sub", claims.uid},
        {"iat", claims.issuedAt},
        {"exp", claims.expiresAt},
        {"firebase", {{"identities", identities}, {"sign_in_provider", claims.signInProvider}}},
    };
    if (!claims.email.empty()) {
        payload["email"] = claims.email;
        payload["email_verified"] = false;
    }
    const std::string signingInput =
        Crypto::Base64UrlEncode(header.dump()) + "." + Crypto::Base64UrlEncode(payload.dump());
    // The HMAC covers the encoded text including the dot; its 32 bytes become 43 characters.
    return signingInput + "." + Crypto::Base64UrlEncode(Crypto::HmacSha256(_secret, signingInput));
}

// Claims are written only after the signature, project and subject checks pass, so Malformed and
// BadSignature leave the caller's struct as it was, while Expired fills it.
TokenCheck TokenSigner::Check(std::string_view token, int64_t now, IdTokenClaims& claims) const {
    const auto firstDot = token.find('.');
    // Exactly two dots are needed. In "a.b.c" they sit at 1 and 3, so the payload is substr(2, 1);
    // with no first dot the second search is skipped, since npos + 1 would wrap to 0.
    const auto secondDot = firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos)
        return TokenCheck::Malformed;
    const auto headerText = Crypto::Base64UrlDecode(token.substr(0, firstDot));
    const auto payloadText = Crypto::Base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1));
    const auto signature = Crypto::Base64UrlDecode(token.substr(secondDot + 1));
    if (!headerText || !payloadText || !signature)
        return TokenCheck::Malformed;
    const auto header = nlohmann::json::parse(*headerText, nullptr, false);
    const auto payload = nlohmann::json::parse(*payloadText, nullptr, false);
    if (!header.is_object() || !payload.is_object())
        return TokenCheck::Malformed;
    // Only our own algorithm: a token that names "none" (or RS256 with our secret as its key) is
    // refused whatever its signature says.
    const auto alg = header.find("alg");
    if (alg == header.end() || !alg->is_string() || *alg != "HS256")
        return TokenCheck::BadSignature;
    // Computed over the text as received, not over JSON written anew, so key order and spacing in
    // the payload do not matter.
    const std::string expected = Crypto::HmacSha256(_secret, token.substr(0, secondDot));
    if (!Crypto::ConstantTimeEquals(expected, *signature))
        return TokenCheck::BadSignature;

    const auto text = [&](const char* key) {
        const auto it = payload.find(key);
        return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // A missing or non-integer number reads as 0, so a token without exp counts as expired for a
    // now of 0 or later.
    const auto number = [&](const char* key) {
        const auto it = payload.find(key);
        return it != payload.end() && it->is_number_integer() ? it->get<int64_t>() : int64_t{0};
    };
    if (text("aud") != _projectId || text("sub").empty())
        return TokenCheck::Malformed;
    claims.uid = text("sub");
    claims.email = text("email");
    claims.authTime = number("auth_time");
    claims.issuedAt = number("iat");
    claims.expiresAt = number("exp");
    claims.signInProvider.clear();
    if (const auto fb = payload.find("firebase"); fb != payload.end() && fb->is_object()) {
        const auto provider = fb->find("sign_in_provider");
        if (provider != fb->end() && provider->is_string())
            claims.signInProvider = provider->get<std::string>();
    }
    // The second named by exp is already too late: with exp 1000, 999 is Valid and 1000 is
    // Expired.
    if (now >= claims.expiresAt)
        return TokenCheck::Expired;
    return TokenCheck::Valid;
}

} // namespace server
