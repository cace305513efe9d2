#pragma once

#include "engine/io/Json.h"
#include "game/cloud/FirebaseExtensions.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZorvGames::PlayerSystem::Firebase {

/// Where the account calls go. Against pawbolt-server (or the emulator) both bases are
/// "http://HOST:PORT/identitytoolkit.googleapis.com" and "http://HOST:PORT/securetoken.googleapis.com";
/// against a hosted project "https://identitytoolkit.googleapis.com" and
/// "https://securetoken.googleapis.com" with the project's API key.
struct AccountServiceSettings {
    std::string accountsBase;
    std::string tokenBase;
    std::string apiKey;
};

/// An e-mail-and-password credential.
struct Credential {
    std::string email;
    std::string password;
};

/// A signed-in cloud account: its id and the tokens that prove it.
struct FirebaseUser {
    std::string UserId;
    std::string Email; ///< empty for an anonymous account
    std::string idToken;
    std::string refreshToken;
    /// Real time (engine seconds since start-up) after which idToken must be refreshed.
    double refreshAt = 0;
};

/// The cloud account wrapper of the cloud login manager: anonymous sign-in, sign-in and linking with
/// the e-mail credential derived from the platform id, over the accounts service's REST calls.
/// Results come back on the main thread as plain callbacks. Main thread only.
class FirebaseAuthentication {
public:
    using Callback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::optional<std::string>&)>;
    /// The accounts service refuses shorter passwords.
    static constexpr std::size_t MIN_PASSWORD_LENGTH = 6;
    /// An ID token is refreshed when it has less than this many seconds left.
    static constexpr double REFRESH_MARGIN_SECONDS = 300;

    /// `EMAIL` is the account e-mail suffix ("@" and the domain). `isConnected` answers the
    /// connection state (the cloud login manager's IsInternetConnected).
    FirebaseAuthentication(std::string EMAIL, AccountServiceSettings settings,
                           std::function<bool()> isConnected);
    ~FirebaseAuthentication();
    FirebaseAuthentication(const FirebaseAuthentication&) = delete;
    FirebaseAuthentication& operator=(const FirebaseAuthentication&) = delete;

    /// When connected: takes the service and forgets the held account; otherwise nothing.
    void Init();
    /// Whether the service has been taken (Init on first use).
    bool Auth();
    /// The held account; when none is held, the service's current account is taken and held.
    const FirebaseUser* User();

    /// e-mail = the id in lower case + EMAIL; password = the id with its case unchanged. An id
    /// shorter than MIN_PASSWORD_LENGTH is repeated until it is long enough ("abc" -> "abcabc"), so
    /// every id gives the same usable password on every device.
    Credential GetCredential(const std::string& userId) const;

    void SignInAnonymous(Callback onComplete, ErrorCallback onError);
    void SignInByUserId(const std::string& userId, Callback onComplete, ErrorCallback onError);
    void LinkByUserId(const std::string& userId, Callback onComplete, ErrorCallback onError);
    /// With no held account nothing happens and neither callback runs. An ID token about to
    /// expire is refreshed first; a refresh that fails ends in onError with its reason.
    void LinkWithCredential(const Credential& credential, const std::string& operation, Callback onComplete,
                            ErrorCallback onError);

    /// "Guest_" and the id's first six characters (the whole id when shorter).
    static std::string GetGuestName(const std::string& userId);

    /// Whether the held account is an anonymous one that no credential reaches yet: a sign-in
    /// that failed at the link carries on with it instead of making another account.
    bool HoldsUnlinkedAccount();
    /// Forgets the held account and its tokens (the service refused them, or the account is gone).
    void ForgetUser();
    /// Whether an error text from the service says that the held account is gone or that its
    /// tokens are no longer taken ("USER_NOT_FOUND", "INVALID_ID_TOKEN", ...).
    static bool IsAccountRefused(const std::optional<std::string>& error);

    /// Calls back with a usable ID token of the current account, refreshing it first when it is
    /// about to expire; with an empty text when there is no account or the refresh failed.
    void GetIdToken(std::function<void(const std::string&)> onToken);
    /// Exchanges the refresh token for a new ID token now.
    void RefreshIdToken(std::function<void(bool)> onDone);

private:
    using Success = std::function<void(const engine::Json&)>;
    /// `expected`: failures that are an answer, not a fault (logged as information).
    void Call(const std::string& url, engine::Json body, const std::string& operation, Success onSuccess,
              ErrorCallback onError, FirebaseExtensions::ExpectedFailure expected = {});
    /// Exchanges the refresh token for a new ID token; onError gets the service's reason.
    void Refresh(Callback onRefreshed, ErrorCallback onError);
    void OnSignIn(const std::optional<FirebaseUser>& user, const std::string& usedIdForCredentials,
                  const Callback& onComplete);
    /// The service's current account changed.
    void SetCurrent(std::optional<FirebaseUser> user);
    void AuthStateChanged();
    static FirebaseUser UserFrom(const engine::Json& answer);

    const std::string EMAIL;
    AccountServiceSettings _settings;
    std::function<bool()> _isConnected;
    bool _auth = false;
    std::optional<FirebaseUser> _current; ///< the service's current account
    std::optional<FirebaseUser> _user;    ///< the held account
    /// Answers that arrive after this object is gone call nobody.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ZorvGames::PlayerSystem::Firebase
