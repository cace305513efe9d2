#include "server/core/TokenSigner.h"

#include "server/core/Crypto.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/stat.h>

namespace server {

namespace {

constexpr size_t SECRET_BYTES = 32;

std::string ReadSecret(const std::filesystem::path& file) {
    if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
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
    std::string secret = Crypto::RandomBytes(SECRET_BYTES);
    const auto temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        ::chmod(temporary.c_str(), 0600);
        out.write(secret.data(), static_cast<std::streamsize>(secret.size()));
        if (!out)
            throw std::runtime_error("cannot write the token secret " + temporary);
    }
    std::filesystem::rename(temporary, file);
    return secret;
}

} // namespace

TokenSigner::TokenSigner(const std::filesystem::path& secretFile, std::string projectId)
    : _secret(ReadSecret(secretFile)), _projectId(std::move(projectId)) {}

std::string TokenSigner::Sign(const IdTokenClaims& claims) const {
    const nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    nlohmann::json identities = nlohmann::json::object();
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
    return signingInput + "." + Crypto::Base64UrlEncode(Crypto::HmacSha256(_secret, signingInput));
}

TokenCheck TokenSigner::Check(std::string_view token, int64_t now, IdTokenClaims& claims) const {
    const auto firstDot = token.find('.');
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
    const std::string expected = Crypto::HmacSha256(_secret, token.substr(0, secondDot));
    if (!Crypto::ConstantTimeEquals(expected, *signature))
        return TokenCheck::BadSignature;

    const auto text = [&](const char* key) {
        const auto it = payload.find(key);
        return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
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
    if (now >= claims.expiresAt)
        return TokenCheck::Expired;
    return TokenCheck::Valid;
}

} // namespace server
