/*
 * Signs the player in to the accounts service over HTTP, as a guest or with a credential made from
 * a player id, links a guest account to such a credential and renews tokens. Each request goes
 * through Call, and a good answer passes through UserFrom and SetCurrent. _current is the account
 * of the latest answer and _user the one handed out by User(); AuthStateChanged brings them
 * together. Answers arrive later through callbacks, so the weak pointer to _alive tells them
 * whether this object still exists.
 */
#include "game/cloud/FirebaseAuthentication.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "game/cloud/FirebaseExtensions.h"

#include <algorithm>
#include <cctype>

namespace ZorvGames::PlayerSystem::Firebase {

FirebaseAuthentication::FirebaseAuthentication(std::string EMAIL, AccountServiceSettings settings,
                                               std::function<bool()> isConnected)
    : EMAIL(std::move(EMAIL)), _settings(std::move(settings)), _isConnected(std::move(isConnected)) {}

FirebaseAuthentication::~FirebaseAuthentication() = default;

// Does nothing without a connection, which leaves _auth false so that the next Auth() tries again.
// Only _user is dropped; User() can fill it again from _current.
void FirebaseAuthentication::Init() {
    if (!_isConnected())
        return;
    _auth = true;
    _user.reset();
}

// Asks about the connection only until Init has succeeded once. A connection lost after that shows
// up as a failed request, not as false here.
bool FirebaseAuthentication::Auth() {
    if (!_auth)
        Init();
    return _auth;
}

// The pointer leads into _user: a later sign-in or refresh changes what it shows, and ForgetUser
// ends its use. Do not keep it across a request.
const FirebaseUser* FirebaseAuthentication::User() {
    if (!_user && Auth() && _current)
        _user = _current;
    return _user ? &*_user : nullptr;
}

// The same id must give the same credential in every version, because accounts made earlier can be
// opened only with it. The email part is in lower case while the password keeps the id's case:
// "aB3" gives "ab3" plus EMAIL, and a password of "aB3" repeated as needed.
Credential FirebaseAuthentication::GetCredential(const std::string& userId) const {
    std::string lower = userId;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string password = userId;
    // Whole copies are added until the minimum is reached, so the result can be longer than it.
    // The test for an empty id prevents an endless loop, as adding nothing would never lengthen
    // the password.
    while (!userId.empty() && password.size() < MIN_PASSWORD_LENGTH)
        password += userId;
    return {lower + EMAIL, password};
}

std::string FirebaseAuthentication::GetGuestName(const std::string& userId) {
    // An id shorter than six characters is taken whole, and an empty one gives just "Guest_".
    return "Guest_" + userId.substr(0, 6);
}

namespace {

/// The text under the first of the keys that holds one; empty when none does.
std::string TextOf(const engine::Json& answer, std::initializer_list<const char*> keys) {
    // A key that holds something other than text is passed over, but an empty text under an
    // earlier key is returned and the later keys are not tried.
    for (const char* key : keys)
        if (answer.contains(key) && answer[key].is_string())
            return answer[key].get<std::string>();
    return std::string();
}

} // namespace

// Reads both spellings, camel case from the accounts answers and snake case from the token answer,
// so the sign-ins, the link and the refresh share it. Missing texts stay empty; Call has already
// made sure of an id and an id token.
FirebaseUser FirebaseAuthentication::UserFrom(const engine::Json& answer) {
    FirebaseUser user;
    user.UserId = TextOf(answer, {"localId", "user_id"});
    user.Email = TextOf(answer, {"email"});
    user.idToken = TextOf(answer, {"idToken", "id_token"});
    user.refreshToken = TextOf(answer, {"refreshToken", "refresh_token"});
    // Seconds as a text in the accounts answers, as a number or a text in the token answer.
    double seconds = 3600;
    for (const char* key : {"expiresIn", "expires_in"}) {
        if (!answer.contains(key))
            continue;
        if (answer[key].is_number())
            seconds = answer[key].get<double>();
        else if (answer[key].is_string())
            try {
                // A text that is no number leaves the 3600 seconds set above.
                seconds = std::stod(answer[key].get<std::string>());
            } catch (const std::exception&) {
            }
        break;
    }
    // Written as a negation so that NaN, which std::stod can return, is caught as well. Below, at
    // most half the lifetime is taken off: a token of 100 seconds is due for refresh no sooner
    // than 50 seconds from now.
    if (!(seconds > 0) || seconds > 86400)
        seconds = 3600; // a nonsensical lifetime: the services' own hour
    // A short-lived token is refreshed halfway through its life.
    user.refreshAt =
        engine::Time::realtimeSinceStartup() + seconds - std::min(REFRESH_MARGIN_SECONDS, seconds / 2);
    return user;
}

// Posts the body and passes on only an answer that describes an account. Without a connection
// onError runs before this method returns, so callers must be ready for an immediate callback.
void FirebaseAuthentication::Call(const std::string& url, engine::Json body, const std::string& operation,
                                  Success onSuccess, ErrorCallback onError,
                                  FirebaseExtensions::ExpectedFailure expected) {
    if (!Auth()) {
        engine::Log::Error(operation + " : no connection to the accounts service");
        if (onError)
            onError(std::string("No Internet"));
        return;
    }
    // The API key goes in the query (the services' own form); the log never gets the address.
    auto request = engine::WebRequest::Post(url + "?key=" + _settings.apiKey, engine::DumpJson(body),
                                            "application/json");
    // The callbacks hold this weak pointer because onSuccess uses the object through a captured
    // this. Once the object is gone neither onSuccess nor onError runs.
    std::weak_ptr<bool> alive = _alive;
    // The caller gets the service's error code ("EMAIL_EXISTS", "INVALID_LOGIN_CREDENTIALS", ...),
    // or the network's reason.
    FirebaseExtensions::Await<engine::Json>(
        FirebaseExtensions::JsonRequest(request), operation,
        [alive, operation, onSuccess, onError](const engine::Json& answer) {
            if (alive.expired())
                return;
            // Both the id token and the user id are required, so an incomplete answer cannot
            // replace the account in _current.
            const bool isAccount = answer.is_object() && !TextOf(answer, {"idToken", "id_token"}).empty() &&
                                   !TextOf(answer, {"localId", "user_id"}).empty();
            if (!isAccount) {
                const std::string message = "the accounts service answered something that is not an account";
                engine::Log::Error(operation + " : " + message);
                if (onError)
                    onError(message);
                return;
            }
            onSuccess(answer);
        },
        [alive, onError](const std::optional<std::string>& error) {
            if (!alive.expired() && onError)
                onError(error);
        },
        std::move(expected));
}

void FirebaseAuthentication::SignInAnonymous(Callback onComplete, ErrorCallback onError) {
    engine::Log::Info(" Try Sign In Anonymously ");
    Call(
        _settings.accountsBase + "/v1/accounts:signUp", {{"returnSecureToken", true}}, "SignIn Anonymous",
        [this, onComplete](const engine::Json& answer) {
            SetCurrent(UserFrom(answer));
            OnSignIn(_current, "", onComplete);
        },
        onError);
}

void FirebaseAuthentication::SignInByUserId(const std::string& userId, Callback onComplete,
                                            ErrorCallback onError) {
    engine::Log::Info(" Try Sign In With : "); // the id stays out of the log
    const Credential credential = GetCredential(userId);
    Call(
        _settings.accountsBase + "/v1/accounts:signInWithPassword",
        {{"email", credential.email}, {"password", credential.password}, {"returnSecureToken", true}},
        "SignIn",
        [this, userId, onComplete](const engine::Json& answer) {
            SetCurrent(UserFrom(answer));
            OnSignIn(_current, userId, onComplete);
        },
        onError,
        // A first launch: no account has this credential yet (the new and the legacy codes).
        [](const CloudFailure& failure) {
            return failure.innerCause == "INVALID_LOGIN_CREDENTIALS" ||
                   failure.innerCause == "EMAIL_NOT_FOUND";
        });
}

// Uses the same GetCredential as SignInByUserId, which is what lets a later sign-in with this id
// reach the linked account.
void FirebaseAuthentication::LinkByUserId(const std::string& userId, Callback onComplete,
                                          ErrorCallback onError) {
    LinkWithCredential(GetCredential(userId), "Link by User ID", std::move(onComplete), std::move(onError));
}

// Sends the link at once while the held token is fresh, otherwise after a refresh. Refresh renews
// _current, so it is skipped when _current is missing or is another account than the held one; its
// tokens would not belong to the account being linked.
void FirebaseAuthentication::LinkWithCredential(const Credential& credential, const std::string& operation,
                                                Callback onComplete, ErrorCallback onError) {
    const FirebaseUser* held = User();
    if (!held)
        return;
    // May run after a refresh, so it asks User() again for the new token instead of capturing the
    // earlier pointer, and copes with the account having been forgotten meanwhile.
    auto link = [this, credential, operation, onComplete, onError] {
        const FirebaseUser* account = User();
        if (!account) {
            if (onError)
                onError(std::string("no account to link"));
            return;
        }
        Call(
            _settings.accountsBase + "/v1/accounts:signUp",
            {{"idToken", account->idToken},
             {"email", credential.email},
             {"password", credential.password},
             {"returnSecureToken", true}},
            operation,
            [this, onComplete](const engine::Json& answer) {
                SetCurrent(UserFrom(answer));
                _user = _current;
                if (onComplete)
                    onComplete();
            },
            onError);
    };
    // A link tried again long after the account was made would send an expired token, which the
    // service refuses as if the account were lost.
    if (engine::Time::realtimeSinceStartup() < held->refreshAt || !_current ||
        _current->UserId != held->UserId)
        link();
    else
        Refresh(link, onError);
}

void FirebaseAuthentication::OnSignIn(const std::optional<FirebaseUser>& user, const std::string&,
                                      const Callback& onComplete) {
    if (!user)
        return;
    engine::Log::Info("OnSignIn: Firebase User Auth ID = " + user->UserId);
    _user = user;
    if (onComplete)
        onComplete();
}

// The way for a new account or new tokens to come in; setting _current without AuthStateChanged
// would leave User() handing out the old ones.
void FirebaseAuthentication::SetCurrent(std::optional<FirebaseUser> user) {
    _current = std::move(user);
    AuthStateChanged();
}

void FirebaseAuthentication::AuthStateChanged() {
    const std::string currentId = _current ? _current->UserId : "";
    const std::string heldId = _user ? _user->UserId : "";
    // Compares ids, not tokens: a refresh of the same account updates _user without logging a
    // sign-in. Two missing accounts compare as equal empty texts and change nothing.
    if (currentId == heldId) {
        if (_current)
            _user = _current; // same account, newer tokens
        return;
    }
    if (!_current && _user)
        engine::Log::Info("Signed out " + heldId);
    _user = _current;
    if (_current)
        engine::Log::Info("Signed in " + currentId);
}

// Trades the refresh token of _current for a new id token and stores the result before onRefreshed
// runs, so that callback can read the new token at once.
void FirebaseAuthentication::Refresh(Callback onRefreshed, ErrorCallback onError) {
    if (!_current || _current->refreshToken.empty()) {
        if (onError)
            onError(std::string("no account to refresh"));
        return;
    }
    Call(
        _settings.tokenBase + "/v1/token",
        {{"grant_type", "refresh_token"}, {"refresh_token", _current->refreshToken}}, "Refresh Token",
        [this, onRefreshed](const engine::Json& answer) {
            FirebaseUser user = UserFrom(answer);
            // The email is carried over from the account held so far; losing it would make
            // HoldsUnlinkedAccount take a linked account for a guest.
            user.Email = _current ? _current->Email : "";
            SetCurrent(std::move(user));
            if (onRefreshed)
                onRefreshed();
        },
        std::move(onError));
}

void FirebaseAuthentication::RefreshIdToken(std::function<void(bool)> onDone) {
    Refresh(
        [onDone] {
            if (onDone)
                onDone(true);
        },
        [onDone](const std::optional<std::string>&) {
            if (onDone)
                onDone(false);
        });
}

// A guest account is told apart by its empty email, as linking is what gives it one.
bool FirebaseAuthentication::HoldsUnlinkedAccount() {
    const FirebaseUser* held = User();
    return held && !held->UserId.empty() && held->Email.empty();
}

// Clears both records, because User() would bring the account back from _current if only _user
// were dropped. This is local: no request is sent, and the account stays on the service.
void FirebaseAuthentication::ForgetUser() {
    if (_current || _user)
        engine::Log::Info("Signed out " + (_user ? _user->UserId : _current->UserId));
    _current.reset();
    _user.reset();
}

// Tells an account or token the service no longer accepts from a passing failure. "TOKEN_EXPIRED :
// detail" is cut to "TOKEN_EXPIRED" and matches; "No Internet" is cut to "No" and does not, so a
// lost connection is not taken for a lost account.
bool FirebaseAuthentication::IsAccountRefused(const std::optional<std::string>& error) {
    if (!error)
        return false;
    // The code stands first; some answers add " : " and a detail.
    const std::string code = error->substr(0, error->find(' '));
    for (const char* refused : {"USER_NOT_FOUND", "USER_DISABLED", "INVALID_ID_TOKEN", "TOKEN_EXPIRED",
                                "INVALID_REFRESH_TOKEN", "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"})
        if (code == refused)
            return true;
    return false;
}

// Calls onToken at once when there is no account or the token is still fresh, otherwise after a
// refresh. An empty text means that no usable token is to be had.
void FirebaseAuthentication::GetIdToken(std::function<void(const std::string&)> onToken) {
    if (!_current) {
        onToken("");
        return;
    }
    if (engine::Time::realtimeSinceStartup() < _current->refreshAt) {
        onToken(_current->idToken);
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    RefreshIdToken([this, alive, onToken](bool refreshed) {
        if (alive.expired())
            return;
        // After a failed refresh the old token is held back, and _current is tested again because
        // the account can be forgotten while the request is under way.
        onToken(refreshed && _current ? _current->idToken : std::string());
    });
}

} // namespace ZorvGames::PlayerSystem::Firebase
