#pragma once

#include "server/core/HttpJson.h"
#include "server/core/PasswordHasher.h"
#include "server/core/Storage.h"
#include "server/core/TokenSigner.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace server {

/// The accounts service: anonymous and e-mail-and-password accounts over the Identity Toolkit v1
/// REST calls (`accounts:signUp`, `accounts:signInWithPassword`, `accounts:lookup`,
/// `accounts:update`, `accounts:delete`) and the secure-token refresh, with the hosted service's
/// answer and error shapes. Served at "/v1/..." and at the emulator's layout
/// ("/identitytoolkit.googleapis.com/v1/...", "/securetoken.googleapis.com/v1/token").
///
/// Passwords are kept as Argon2id hashes; refresh tokens as SHA-256 hashes, deleted with their
/// account. ID tokens are checked on every call that carries one: signature, algorithm, expiry, and
/// that the account still exists.
class Accounts {
public:
    struct Options {
        PasswordHasher::Limits passwordLimits = PasswordHasher::Interactive();
        /// New accounts one client address may make per minute; 0 turns the limit off.
        int signUpsPerMinute = 30;
        /// Answer a failed password sign-in with EMAIL_NOT_FOUND or INVALID_PASSWORD (as the
        /// emulator and older projects do) instead of INVALID_LOGIN_CREDENTIALS, which does not
        /// tell whether the e-mail has an account.
        bool legacyLoginErrors = false;
        Clock clock;
    };

    Accounts(Storage& storage, const TokenSigner& tokens, Options options);
    void Register(httplib::Server& http);

    /// An ID token's claims when it is valid and its account still exists; otherwise the error
    /// code ("INVALID_ID_TOKEN", "TOKEN_EXPIRED", "USER_NOT_FOUND"). Takes the storage lock.
    [[nodiscard]] std::optional<IdTokenClaims> Verify(const std::string& idToken, std::string& error);

private:
    struct Account {
        std::string uid, email, passwordHash, displayName;
        int64_t createdAt = 0, lastLoginAt = 0, passwordUpdatedAt = 0, validSince = 0;
    };
    struct Session {
        std::string idToken, refreshToken;
    };

    void SignUp(const httplib::Request& request, httplib::Response& response);
    void SignInWithPassword(const httplib::Request& request, httplib::Response& response);
    void Lookup(const httplib::Request& request, httplib::Response& response);
    void Update(const httplib::Request& request, httplib::Response& response);
    void Delete(const httplib::Request& request, httplib::Response& response);
    void Refresh(const httplib::Request& request, httplib::Response& response);

    /// Links an e-mail and password to the token's account (signUp or update with an idToken).
    void Link(const nlohmann::json& body, httplib::Response& response, const char* kind);
    /// Checks the body's idToken under the lock; answers the error and returns nothing on failure.
    std::optional<Account> AccountOfToken(const nlohmann::json& body, httplib::Response& response);
    /// Reads the body and then its idToken's account; answers the error on failure.
    std::optional<Account> TokenCall(const httplib::Request& request, httplib::Response& response,
                                     nlohmann::json& body);
    /// Checks an e-mail and password pair for a new credential; answers the error on failure.
    bool CheckNewCredential(const nlohmann::json& body, httplib::Response& response, std::string& email,
                            std::string& password);
    [[nodiscard]] bool TakeSignUpAllowance(const std::string& address);

    std::optional<Account> FindByUid(const std::string& uid);
    std::optional<Account> FindByEmail(const std::string& email);
    /// A new ID token, and a refresh token stored hashed.
    Session StartSession(const Account& account, int64_t authTime);
    std::string IdTokenFor(const Account& account, int64_t authTime);
    [[nodiscard]] int64_t NowMs() const { return _options.clock(); }

    Storage& _storage;
    const TokenSigner& _tokens;
    Options _options;
    PasswordHasher _hasher;
    std::mutex _rateLock;
    /// Per client address: the allowance left and when it was last topped up (ms).
    std::map<std::string, std::pair<double, int64_t>> _signUpAllowance;
};

} // namespace server
