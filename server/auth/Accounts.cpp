/*
 * Keeps the player accounts and answers the sign-up, sign-in, lookup, update, delete and
 * token-refresh calls. Each handler parses a JSON body, checks it, works on the storage under its
 * lock and replies with JSON. A successful sign-up, link or sign-in goes through StartSession,
 * which issues a signed ID token and a refresh token. Later calls prove who they are through
 * Verify, which checks the token and then the account row. Password hashing and checking are done
 * outside the storage lock, so the handlers look at the account again once they hold it.
 */
#include "server/auth/Accounts.h"

#include "server/core/Crypto.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <httplib.h>

namespace server {

namespace {

constexpr size_t MIN_PASSWORD_LENGTH = 6;
constexpr size_t UID_LENGTH = 28;
// Each account call is registered under both prefixes, so a client may use the short path or the
// one that includes the host name.
constexpr const char* PREFIXES[] = {"/v1", "/identitytoolkit.googleapis.com/v1"};
constexpr const char* TOKEN_PATHS[] = {"/v1/token", "/securetoken.googleapis.com/v1/token"};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// A plain check of the address's shape (one @, a dot in the domain, no spaces).
bool LooksLikeEmail(const std::string& email) {
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos ||
        email.size() > 254)
        return false;
    const auto dot = email.find('.', at);
    if (dot == std::string::npos || dot == at + 1 || dot + 1 >= email.size())
        return false;
    return std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 127; });
}

// A missing key and a value that is not a string both give empty text, so a numeric password is
// answered as a missing one.
std::string Text(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// "2026-12-24T20:14:57.185Z" for milliseconds since 1970.
std::string IsoTime(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    // gmtime_r fills a buffer of the caller's own; plain gmtime shares one between threads, and
    // requests run on several. For 1500 ms the result is "1970-01-01T00:00:01.500Z".
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

// On false the error reply is already written, so the caller only has to return. On true the body
// is an object, which the handlers rely on when they look up keys.
bool ParseBody(const httplib::Request& request, httplib::Response& response, nlohmann::json& body) {
    body = HttpJson::Body(request);
    if (body.is_discarded() || !body.is_object()) {
        HttpJson::GoogleError(response, 400, "INVALID_ARGUMENT : the request body is not a JSON object");
        return false;
    }
    return true;
}

} // namespace

Accounts::Accounts(Storage& storage, const TokenSigner& tokens, Options options)
    : _storage(storage), _tokens(tokens), _options(std::move(options)), _hasher(_options.passwordLimits) {
    // Times are in milliseconds, except valid_since, which is in seconds so that it compares
    // directly with a token's issue time. An anonymous account has NULL for email and
    // password_hash.
    _storage.Exec("CREATE TABLE IF NOT EXISTS accounts (uid TEXT PRIMARY KEY, email TEXT UNIQUE, "
                  "password_hash TEXT, display_name TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, "
                  "last_login_at INTEGER NOT NULL, password_updated_at INTEGER NOT NULL DEFAULT 0, "
                  "valid_since INTEGER NOT NULL)");
    // Only a hash of each refresh token is stored. An account may have several rows, one for each
    // session. SQLite carries out the cascade only on a connection with foreign keys turned on.
    _storage.Exec(
        "CREATE TABLE IF NOT EXISTS refresh_tokens (token_hash TEXT PRIMARY KEY, "
        "uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE, created_at INTEGER NOT NULL)");
    // Lets the cascade find an account's tokens without reading the whole table.
    _storage.Exec("CREATE INDEX IF NOT EXISTS refresh_tokens_uid ON refresh_tokens (uid)");
}

// The handlers capture this, so the Accounts object must outlive the HTTP server's use of them.
// Five calls under two prefixes make ten routes, and the two token paths are added after them.
void Accounts::Register(httplib::Server& http) {
    using Handler = void (Accounts::*)(const httplib::Request&, httplib::Response&);
    const std::pair<const char*, Handler> calls[] = {
        {"/accounts:signUp", &Accounts::SignUp},
        {"/accounts:signInWithPassword", &Accounts::SignInWithPassword},
        {"/accounts:lookup", &Accounts::Lookup},
        {"/accounts:update", &Accounts::Update},
        {"/accounts:delete", &Accounts::Delete},
    };
    for (const char* prefix : PREFIXES) {
        for (const auto& [name, handler] : calls) {
            http.Post(
                std::string(prefix) + name,
                [this, handler](const httplib::Request& q, httplib::Response& r) { (this->*handler)(q, r); });
        }
    }
    for (const char* path : TOKEN_PATHS)
        http.Post(path, [this](const httplib::Request& q, httplib::Response& r) { Refresh(q, r); });
}

// Takes no lock itself: the caller must hold the storage lock, here and in FindByEmail. NULL
// columns are read as empty text, so an empty email marks an anonymous account.
std::optional<Accounts::Account> Accounts::FindByUid(const std::string& uid) {
    auto select =
        _storage.Prepare("SELECT uid, IFNULL(email, ''), IFNULL(password_hash, ''), display_name, "
                         "created_at, last_login_at, password_updated_at, valid_since FROM accounts "
                         "WHERE uid = ?");
    select.Bind(1, uid);
    if (!select.Step())
        return std::nullopt;
    return Account{select.Text(0), select.Text(1), select.Text(2), select.Text(3),
                   select.Int(4),  select.Int(5),  select.Int(6),  select.Int(7)};
}

// Expects the email already lowered, because the comparison is exact.
std::optional<Accounts::Account> Accounts::FindByEmail(const std::string& email) {
    auto select = _storage.Prepare("SELECT uid FROM accounts WHERE email = ?");
    select.Bind(1, email);
    if (!select.Step())
        return std::nullopt;
    return FindByUid(select.Text(0));
}

// authTime is in seconds, like the issue time and the expiry written beside it. The provider
// follows from the email: none means "anonymous".
std::string Accounts::IdTokenFor(const Account& account, int64_t authTime) {
    const int64_t now = NowMs() / 1000;
    return _tokens.Sign({account.uid, account.email, account.email.empty() ? "anonymous" : "password",
                         authTime, now, now + TokenSigner::ID_TOKEN_SECONDS});
}

// Called with the storage lock held and inside the caller's transaction, so that the refresh token
// is committed together with the account change that led to it.
Accounts::Session Accounts::StartSession(const Account& account, int64_t authTime) {
    Session session;
    session.idToken = IdTokenFor(account, authTime);
    session.refreshToken = Crypto::Base64UrlEncode(Crypto::RandomBytes(32));
    auto insert =
        _storage.Prepare("INSERT INTO refresh_tokens (token_hash, uid, created_at) VALUES (?, ?, ?)");
    // The readable token exists only in the reply to the client; Refresh hashes what it is sent
    // and looks for that hash.
    insert.Bind(1, Crypto::Sha256Hex(session.refreshToken)).Bind(2, account.uid).Bind(3, NowMs());
    insert.Run();
    return session;
}

// Each address has an allowance that refills steadily up to the limit, and a sign-up costs 1. With
// a limit of 30, a new address can make 30 sign-ups at once and then gains one every 2 seconds.
bool Accounts::TakeSignUpAllowance(const std::string& address) {
    if (_options.signUpsPerMinute <= 0)
        return true;
    // A lock of its own, so that counting sign-ups does not wait for the database.
    std::lock_guard lock(_rateLock);
    const int64_t now = NowMs();
    const double capacity = _options.signUpsPerMinute;
    // A new address starts with a full allowance; try_emplace leaves a known one unchanged.
    auto [it, fresh] = _signUpAllowance.try_emplace(address, capacity, now);
    auto& [allowance, stamp] = it->second;
    allowance = std::min(capacity, allowance + static_cast<double>(now - stamp) * capacity / 60000.0);
    // Moves forward on a refusal too, without losing anything, since the fraction gained is kept:
    // at 30 a minute, a try after 1 second has 0.5 and is refused, and one a second later has 1.0
    // and passes.
    stamp = now;
    if (allowance < 1.0)
        return false;
    allowance -= 1.0;
    // Forget addresses that have been quiet long enough to be full again.
    if (_signUpAllowance.size() > 10000)
        std::erase_if(_signUpAllowance, [&](const auto& entry) { return now - entry.second.second > 60000; });
    return true;
}

// Checks the token by itself first, so a bad or expired one costs no database access. Only then is
// the account read, which is how the tokens of a deleted account stop working before they expire.
std::optional<IdTokenClaims> Accounts::Verify(const std::string& idToken, std::string& error) {
    IdTokenClaims claims;
    const TokenCheck check = _tokens.Check(idToken, NowMs() / 1000, claims);
    if (check == TokenCheck::Expired) {
        error = "TOKEN_EXPIRED";
        return std::nullopt;
    }
    if (check != TokenCheck::Valid) {
        error = "INVALID_ID_TOKEN";
        return std::nullopt;
    }
    std::lock_guard lock(_storage.Lock());
    const auto account = FindByUid(claims.uid);
    // A token from before the account's last credential change (or of a deleted account) is dead.
    if (!account) {
        error = "USER_NOT_FOUND";
        return std::nullopt;
    }
    // Both sides are in whole seconds, and equal must pass: a new account's first token is usually
    // issued in the same second as its valid_since.
    if (claims.issuedAt < account->validSince) {
        error = "TOKEN_EXPIRED";
        return std::nullopt;
    }
    return claims;
}

// For handlers that need nothing from the body before the token is checked. The body is handed
// back through the parameter; nullopt means the error reply is already written.
std::optional<Accounts::Account> Accounts::TokenCall(const httplib::Request& request,
                                                     httplib::Response& response, nlohmann::json& body) {
    if (!ParseBody(request, response, body))
        return std::nullopt;
    return AccountOfToken(body, response);
}

std::optional<Accounts::Account> Accounts::AccountOfToken(const nlohmann::json& body,
                                                          httplib::Response& response) {
    const std::string idToken = Text(body, "idToken");
    if (idToken.empty()) {
        HttpJson::GoogleError(response, 400, "MISSING_ID_TOKEN");
        return std::nullopt;
    }
    std::string error;
    const auto claims = Verify(idToken, error);
    if (!claims) {
        HttpJson::GoogleError(response, 400, error);
        return std::nullopt;
    }
    // Verify has released its lock by now, so the account may have been deleted in between; hence
    // the second test for it.
    std::lock_guard lock(_storage.Lock());
    auto account = FindByUid(claims->uid);
    if (!account)
        HttpJson::GoogleError(response, 400, "USER_NOT_FOUND");
    return account;
}

// Fills email (lowered) and password for the caller and writes the error reply itself on false.
// The email is judged first, so a request with both wrong hears about the email. A password of
// length 5 is refused and one of 6 passes.
bool Accounts::CheckNewCredential(const nlohmann::json& body, httplib::Response& response, std::string& email,
                                  std::string& password) {
    email = Lower(Text(body, "email"));
    password = Text(body, "password");
    if (!LooksLikeEmail(email)) {
        HttpJson::GoogleError(response, 400, "INVALID_EMAIL");
        return false;
    }
    if (password.empty()) {
        HttpJson::GoogleError(response, 400, "MISSING_PASSWORD");
        return false;
    }
    if (password.size() < MIN_PASSWORD_LENGTH) {
        HttpJson::GoogleError(response, 400, "WEAK_PASSWORD : Password should be at least 6 characters");
        return false;
    }
    return true;
}

void Accounts::SignUp(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json body;
    if (!ParseBody(request, response, body))
        return;
    // A sign-up that carries a token adds an email and password to that existing account instead
    // of making a new one. It returns before the sign-up limit is counted.
    if (body.contains("idToken")) {
        Link(body, response, "identitytoolkit#SignupNewUserResponse");
        return;
    }
    // Either field alone asks for an email account, so a body with only a password is refused for
    // its email rather than given an anonymous account.
    const bool withEmail = body.contains("email") || body.contains("password");
    std::string email, password, hash;
    if (withEmail) {
        if (!CheckNewCredential(body, response, email, password))
            return;
    }
    // Comes after the credential check, so a malformed request uses up no allowance, and before
    // the hashing, so a refused one does not cost that work.
    if (!TakeSignUpAllowance(request.remote_addr)) {
        HttpJson::GoogleError(response, 400, "TOO_MANY_ATTEMPTS_TRY_LATER");
        return;
    }
    if (withEmail)
        hash = _hasher.Hash(password); // slow on purpose: outside the storage lock

    std::lock_guard lock(_storage.Lock());
    // Tested under the same lock as the insert. Two sign-ups for one email can both be hashing at
    // once; the second to get the lock finds the first one's row here.
    if (withEmail && FindByEmail(email)) {
        HttpJson::GoogleError(response, 400, "EMAIL_EXISTS");
        return;
    }
    const int64_t now = NowMs();
    // The last value, validSince, is in seconds and the other times are in milliseconds. An
    // anonymous account has 0 as its password time.
    Account account{Crypto::RandomId(UID_LENGTH), email,     hash, Text(body, "displayName"), now, now,
                    withEmail ? now : 0,          now / 1000};
    Transaction transaction(_storage);
    auto insert =
        _storage.Prepare("INSERT INTO accounts (uid, email, password_hash, display_name, created_at, "
                         "last_login_at, password_updated_at, valid_since) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, account.uid);
    // NULL rather than empty text, because a UNIQUE column in SQLite accepts many NULLs but only
    // one empty string, and so only one anonymous account.
    if (withEmail)
        insert.Bind(2, account.email).Bind(3, account.passwordHash);
    else
        insert.BindNull(2).BindNull(3);
    insert.Bind(4, account.displayName).Bind(5, now).Bind(6, now).Bind(7, account.passwordUpdatedAt);
    insert.Bind(8, account.validSince);
    insert.Run();
    const Session session = StartSession(account, now / 1000);
    transaction.Commit();
    nlohmann::json answer = {{"kind", "identitytoolkit#SignupNewUserResponse"},
                             {"idToken", session.idToken},
                             {"refreshToken", session.refreshToken},
                             {"expiresIn", std::to_string(TokenSigner::ID_TOKEN_SECONDS)},
                             {"localId", account.uid}};
    if (withEmail)
        answer["email"] = account.email;
    if (!account.displayName.empty())
        answer["displayName"] = account.displayName;
    HttpJson::Reply(response, 200, answer);
}

// Gives an account its email and password, for both SignUp and Update; kind names the response
// type that the caller's client expects. The uid stays the same, so whatever is stored under it
// still belongs to the player.
void Accounts::Link(const nlohmann::json& body, httplib::Response& response, const char* kind) {
    auto account = AccountOfToken(body, response);
    if (!account)
        return;
    std::string email, password;
    if (!CheckNewCredential(body, response, email, password))
        return;
    // Hashed before the lock is taken, as in SignUp, so other requests can change the accounts
    // meanwhile. That is why the email's owner and the account's row are looked up after it.
    const std::string hash = _hasher.Hash(password);

    std::lock_guard lock(_storage.Lock());
    // The same email on the caller's own account means it is already linked; on another account it
    // means the address is taken.
    if (const auto owner = FindByEmail(email)) {
        HttpJson::GoogleError(response, 400,
                              owner->uid == account->uid ? "PROVIDER_ALREADY_LINKED" : "EMAIL_EXISTS");
        return;
    }
    if (!account->email.empty()) {
        HttpJson::GoogleError(response, 400, "PROVIDER_ALREADY_LINKED");
        return;
    }
    if (!FindByUid(account->uid)) { // deleted while the hash was made
        HttpJson::GoogleError(response, 400, "USER_NOT_FOUND");
        return;
    }
    const int64_t now = NowMs();
    Transaction transaction(_storage);
    auto update =
        _storage.Prepare("UPDATE accounts SET email = ?, password_hash = ?, password_updated_at = ?, "
                         "last_login_at = ? WHERE uid = ?");
    update.Bind(1, email).Bind(2, hash).Bind(3, now).Bind(4, now).Bind(5, account->uid);
    update.Run();
    // The copy must carry the email before StartSession, which reads it to write the email and the
    // "password" provider into the new ID token.
    account->email = email;
    const Session session = StartSession(*account, now / 1000);
    transaction.Commit();
    nlohmann::json answer = {{"kind", kind},
                             {"localId", account->uid},
                             {"email", email},
                             {"idToken", session.idToken},
                             {"refreshToken", session.refreshToken},
                             {"expiresIn", std::to_string(TokenSigner::ID_TOKEN_SECONDS)}};
    // Only the answer to an update call has these extra fields; the sign-up answer goes without
    // them.
    if (std::string(kind) == "identitytoolkit#SetAccountInfoResponse") {
        answer["emailVerified"] = false;
        answer["providerUserInfo"] = nlohmann::json::array(
            {{{"providerId", "password"}, {"email", email}, {"federatedId", email}, {"rawId", email}}});
    }
    HttpJson::Reply(response, 200, answer);
}

void Accounts::SignInWithPassword(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json body;
    if (!ParseBody(request, response, body))
        return;
    const std::string email = Lower(Text(body, "email"));
    const std::string password = Text(body, "password");
    if (!LooksLikeEmail(email)) {
        HttpJson::GoogleError(response, 400, "INVALID_EMAIL");
        return;
    }
    if (password.empty()) {
        HttpJson::GoogleError(response, 400, "MISSING_PASSWORD");
        return;
    }
    std::optional<Account> account;
    {
        // The lock covers only the lookup, so the slow password check does not hold up other
        // requests.
        std::lock_guard lock(_storage.Lock());
        account = FindByEmail(email);
    }
    const bool passwordHolds = account && PasswordHasher::Verify(account->passwordHash, password);
    if (!passwordHolds) {
        // An unknown address and a wrong password get the same message, unless the legacy option
        // asks for separate ones.
        const char* legacy = account ? "INVALID_PASSWORD" : "EMAIL_NOT_FOUND";
        HttpJson::GoogleError(response, 400,
                              _options.legacyLoginErrors ? legacy : "INVALID_LOGIN_CREDENTIALS");
        return;
    }
    std::lock_guard lock(_storage.Lock());
    // The account may have been deleted while the password was checked. Without this test the new
    // refresh token would refer to a row that is gone.
    if (!FindByUid(account->uid)) {
        HttpJson::GoogleError(response, 400,
                              _options.legacyLoginErrors ? "EMAIL_NOT_FOUND" : "INVALID_LOGIN_CREDENTIALS");
        return;
    }
    const int64_t now = NowMs();
    // The login time and the new refresh token are committed together.
    Transaction transaction(_storage);
    auto touch = _storage.Prepare("UPDATE accounts SET last_login_at = ? WHERE uid = ?");
    touch.Bind(1, now).Bind(2, account->uid);
    touch.Run();
    const Session session = StartSession(*account, now / 1000);
    transaction.Commit();
    nlohmann::json answer = {{"kind", "identitytoolkit#VerifyPasswordResponse"},
                             {"localId", account->uid},
                             {"email", account->email},
                             {"idToken", session.idToken},
                             {"registered", true},
                             {"refreshToken", session.refreshToken},
                             {"expiresIn", std::to_string(TokenSigner::ID_TOKEN_SECONDS)}};
    if (!account->displayName.empty())
        answer["displayName"] = account->displayName;
    HttpJson::Reply(response, 200, answer);
}

void Accounts::Lookup(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json body;
    const auto account = TokenCall(request, response, body);
    if (!account)
        return;
    // The times are sent as text, in different units: validSince is in seconds, lastLoginAt and
    // createdAt in milliseconds.
    nlohmann::json user = {{"localId", account->uid},
                           {"emailVerified", false},
                           {"validSince", std::to_string(account->validSince)},
                           {"lastLoginAt", std::to_string(account->lastLoginAt)},
                           {"createdAt", std::to_string(account->createdAt)},
                           {"lastRefreshAt", IsoTime(account->lastLoginAt)},
                           {"providerUserInfo", nlohmann::json::array()}};
    if (!account->displayName.empty())
        user["displayName"] = account->displayName;
    // An anonymous account has no email fields and an empty provider list.
    if (!account->email.empty()) {
        user["email"] = account->email;
        user["passwordUpdatedAt"] = account->passwordUpdatedAt;
        user["providerUserInfo"].push_back({{"providerId", "password"},
                                            {"email", account->email},
                                            {"federatedId", account->email},
                                            {"rawId", account->email}});
    }
    HttpJson::Reply(response, 200, {{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", {user}}});
}

void Accounts::Update(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json body;
    if (!ParseBody(request, response, body))
        return;
    // Either field sends the whole request to Link, which demands both; a displayName in the same
    // body is then not read.
    if (body.contains("email") || body.contains("password")) {
        Link(body, response, "identitytoolkit#SetAccountInfoResponse");
        return;
    }
    const auto account = AccountOfToken(body, response);
    if (!account)
        return;
    std::string name = account->displayName;
    // Without the key the stored name stays and is sent back. With it, empty text clears the name,
    // and so does a value that is not a string, because Text turns that into empty text.
    if (body.contains("displayName")) {
        name = Text(body, "displayName");
        std::lock_guard lock(_storage.Lock());
        auto update = _storage.Prepare("UPDATE accounts SET display_name = ? WHERE uid = ?");
        update.Bind(1, name).Bind(2, account->uid);
        update.Run();
    }
    nlohmann::json answer = {
        {"kind", "identitytoolkit#SetAccountInfoResponse"}, {"localId", account->uid}, {"displayName", name}};
    if (!account->email.empty())
        answer["email"] = account->email;
    HttpJson::Reply(response, 200, answer);
}

// ID tokens already handed out still carry a good signature afterwards, but Verify no longer finds
// the account and answers USER_NOT_FOUND.
void Accounts::Delete(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json body;
    const auto account = TokenCall(request, response, body);
    if (!account)
        return;
    std::lock_guard lock(_storage.Lock());
    Transaction transaction(_storage);
    auto remove = _storage.Prepare("DELETE FROM accounts WHERE uid = ?");
    remove.Bind(1, account->uid);
    remove.Run(); // its refresh tokens go with it (ON DELETE CASCADE)
    transaction.Commit();
    HttpJson::Reply(response, 200, {{"kind", "identitytoolkit#DeleteAccountResponse"}});
}

// Trades a refresh token for a new ID token. The refresh token is not replaced: the same one is
// sent back and its row stays, so the client can go on using it.
void Accounts::Refresh(const httplib::Request& request, httplib::Response& response) {
    nlohmann::json body;
    if (!ParseBody(request, response, body))
        return;
    const std::string grant = Text(body, "grant_type");
    const std::string refreshToken = Text(body, "refresh_token");
    if (grant != "refresh_token") {
        HttpJson::GoogleError(response, 400, grant.empty() ? "MISSING_GRANT_TYPE" : "INVALID_GRANT_TYPE");
        return;
    }
    if (refreshToken.empty()) {
        HttpJson::GoogleError(response, 400, "MISSING_REFRESH_TOKEN");
        return;
    }
    std::lock_guard lock(_storage.Lock());
    auto select = _storage.Prepare("SELECT uid FROM refresh_tokens WHERE token_hash = ?");
    // The table holds hashes, so the token sent is hashed in the same way as in StartSession
    // before the search.
    select.Bind(1, Crypto::Sha256Hex(refreshToken));
    if (!select.Step()) {
        HttpJson::GoogleError(response, 400, "INVALID_REFRESH_TOKEN");
        return;
    }
    const auto account = FindByUid(select.Text(0));
    if (!account) {
        HttpJson::GoogleError(response, 400, "USER_NOT_FOUND");
        return;
    }
    // The login time is taken from the account, from milliseconds to seconds, because a refresh is
    // not a new login; only the issue time and the expiry move forward.
    const std::string idToken = IdTokenFor(*account, account->lastLoginAt / 1000);
    // The same ID token is sent under both names, access_token and id_token.
    HttpJson::Reply(response, 200,
                    {{"access_token", idToken},
                     {"expires_in", std::to_string(TokenSigner::ID_TOKEN_SECONDS)},
                     {"token_type", "Bearer"},
                     {"refresh_token", refreshToken},
                     {"id_token", idToken},
                     {"user_id", account->uid},
                     {"project_id", _tokens.ProjectId()}});
}

} // namespace server
