/*
 * Checks the account calls of the server over HTTP: sign-up, sign-in, lookup, update, delete and
 * the exchange of a refresh token. The tests send JSON through the fixture's Accounts() helper, or
 * raw bodies through _client where the path or the content type matters, and read status and body
 * back as an Answer. Ids and tokens from one answer feed the next request, so the steps within a
 * test depend on their order. A test that changes Options() calls Restart() before its first
 * request, and AdvanceSeconds() moves the time that token expiry and sign-up pacing go by.
 */
#include "tests/server/support/ServerFixture.h"

#include <fstream>
#include <sstream>

namespace {

using server_test::ServerFixture;

class AccountsTest : public ServerFixture {
protected:
    // Meant for refused answers: the body is const here, and the const operator[] of
    // nlohmann::json requires the key "error" to be present. A missing "message" gives an empty
    // text instead.
    static std::string Message(const Answer& answer) { return answer.body["error"].value("message", ""); }

    Answer SignUpEmail(const std::string& email, const std::string& password) {
        return Accounts("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }
    Answer SignIn(const std::string& email, const std::string& password) {
        return Accounts("signInWithPassword",
                        {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }
    Answer Refresh(const std::string& refreshToken) {
        // The refresh call takes a form body, not JSON. The token is pasted in without escaping,
        // which relies on it holding no character with a meaning in form data, such as '&' or '+'.
        return From(_client->Post("/securetoken.googleapis.com/v1/token?key=k",
                                  "grant_type=refresh_token&refresh_token=" + refreshToken,
                                  "application/x-www-form-urlencoded"));
    }
};

TEST_F(AccountsTest, AnonymousSignUpAnswersTheSignUpShapeWithAWorkingToken) {
    const auto answer = Accounts("signUp", {{"returnSecureToken", true}});
    ASSERT_EQ(answer.status, 200) << answer.text;
    EXPECT_EQ(answer.body["kind"], "identitytoolkit#SignupNewUserResponse");
    EXPECT_EQ(answer.body["expiresIn"], "3600");
    EXPECT_EQ(answer.body["localId"].get<std::string>().size(), 28u);
    EXPECT_FALSE(answer.body["refreshToken"].get<std::string>().empty());

    // The token is proved by using it: lookup must lead back to the same localId, and the user
    // record must have no "email" field at all, not an empty one.
    const auto lookup = Accounts("lookup", {{"idToken", answer.body["idToken"]}});
    ASSERT_EQ(lookup.status, 200) << lookup.text;
    EXPECT_EQ(lookup.body["kind"], "identitytoolkit#GetAccountInfoResponse");
    EXPECT_EQ(lookup.body["users"][0]["localId"], answer.body["localId"]);
    EXPECT_FALSE(lookup.body["users"][0].contains("email"));

    // curl labels a -d body as form data: a body that opens an object is still read as JSON.
    const auto labelled =
        From(_client->Post("/v1/accounts:lookup", nlohmann::json{{"idToken", answer.body["idToken"]}}.dump(),
                           "application/x-www-form-urlencoded"));
    EXPECT_EQ(labelled.status, 200) << labelled.text;
}

TEST_F(AccountsTest, EmailAccountSignsInAgainWithTheSameIdInBothPathLayouts) {
    // The mixed-case address comes back in lower case, and the sign-in below uses that form, so
    // both spellings have to mean one account.
    const auto made = SignUpEmail("Cat42@Example.com", "Cat42Password");
    ASSERT_EQ(made.status, 200) << made.text;
    EXPECT_EQ(made.body["email"], "cat42@example.com");

    const auto again = SignIn("cat42@example.com", "Cat42Password");
    ASSERT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(again.body["kind"], "identitytoolkit#VerifyPasswordResponse");
    EXPECT_EQ(again.body["localId"], made.body["localId"]);
    EXPECT_EQ(again.body["registered"], true);

    // The same sign-in sent straight to the /v1 path instead of through Accounts(), and without
    // returnSecureToken; it must reach the same account.
    const auto realLayout = PostJson("/v1/accounts:signInWithPassword",
                                     {{"email", "cat42@example.com"}, {"password", "Cat42Password"}});
    ASSERT_EQ(realLayout.status, 200) << realLayout.text;
    EXPECT_EQ(realLayout.body["localId"], made.body["localId"]);
}

TEST_F(AccountsTest, RefusedCredentialsAnswerTheServiceErrorCodes) {
    // This account has to exist before the table below is built, because the "e-mail in use" and
    // "wrong password" rows depend on it.
    ASSERT_EQ(SignUpEmail("taken@example.com", "secret-1").status, 200);
    struct Case {
        const char* what;
        Answer answer;
        const char* message;
    };
    // The requests are sent while this array is being initialised, in row order, so the loop
    // afterwards only compares stored answers. The first row repeats the address in capitals to
    // show that the duplicate check ignores case. A wrong password and an unknown address must
    // give the same message here, so the answer does not reveal which addresses have accounts.
    const Case cases[] = {
        {"e-mail in use", SignUpEmail("TAKEN@example.com", "secret-2"), "EMAIL_EXISTS"},
        {"short password", SignUpEmail("new@example.com", "12345"),
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {"no password", SignUpEmail("new@example.com", ""), "MISSING_PASSWORD"},
        {"not an e-mail", SignUpEmail("no-at-sign", "secret-1"), "INVALID_EMAIL"},
        {"wrong password", SignIn("taken@example.com", "secret-9"), "INVALID_LOGIN_CREDENTIALS"},
        {"no such e-mail", SignIn("nobody@example.com", "secret-1"), "INVALID_LOGIN_CREDENTIALS"},
        {"lookup without token", Accounts("lookup", nlohmann::json::object()), "MISSING_ID_TOKEN"},
        {"lookup with junk token", Accounts("lookup", {{"idToken", "a.b.c"}}), "INVALID_ID_TOKEN"},
        {"refresh with junk", Refresh("not-a-token"), "INVALID_REFRESH_TOKEN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer.status, 400) << c.what;
        EXPECT_EQ(Message(c.answer), c.message) << c.what << ": " << c.answer.text;
        // The code and message are repeated inside the error object, once as "code" and once in
        // the "errors" list, and both copies must agree with the HTTP status and the main message.
        EXPECT_EQ(c.answer.body["error"]["code"], 400) << c.what;
        EXPECT_EQ(c.answer.body["error"]["errors"][0]["message"], c.message) << c.what;
    }
    const auto notJson = From(_client->Post("/v1/accounts:signUp", "{oops", "application/json"));
    EXPECT_EQ(notJson.status, 400);
    EXPECT_NE(Message(notJson).find("INVALID_ARGUMENT"), std::string::npos) << notJson.text;
}

TEST_F(AccountsTest, LegacyLoginErrorsTellAMissingAccountFromAWrongPassword) {
    // With this option on, the two cases that share INVALID_LOGIN_CREDENTIALS in the table above
    // get separate messages. The option is set before Restart() so that the new server starts with
    // it.
    Options().legacyLoginErrors = true;
    Restart();
    ASSERT_EQ(SignUpEmail("taken@example.com", "secret-1").status, 200);
    EXPECT_EQ(Message(SignIn("taken@example.com", "secret-9")), "INVALID_PASSWORD");
    EXPECT_EQ(Message(SignIn("nobody@example.com", "secret-1")), "EMAIL_NOT_FOUND");
}

TEST_F(AccountsTest, LinkingAnAnonymousAccountKeepsItsIdForLaterPasswordSignIns) {
    // Both calls can attach an address and password to a guest, so the same steps run for each.
    // The guest's idToken in the request is what makes this a link and not a new account.
    for (const char* call : {"signUp", "update"}) {
        const auto guest = SignUpAnonymous();
        const std::string email =
            std::string("linked-") + (call[0] == 's' ? "signup" : "update") + "@example.com";
        const auto linked = Accounts(call, {{"idToken", guest.idToken},
                                            {"email", email},
                                            {"password", "Player-Id-1"},
                                            {"returnSecureToken", true}});
        ASSERT_EQ(linked.status, 200) << call << ": " << linked.text;
        EXPECT_EQ(linked.body["localId"], guest.uid) << call;
        EXPECT_EQ(linked.body["email"], email) << call;

        const auto signIn = SignIn(email, "Player-Id-1");
        ASSERT_EQ(signIn.status, 200) << signIn.text;
        EXPECT_EQ(signIn.body["localId"], guest.uid) << call;

        // A second guest may not take over an address that is already linked, even with a valid
        // token of its own.
        const auto second = SignUpAnonymous();
        const auto stolen =
            Accounts(call, {{"idToken", second.idToken}, {"email", email}, {"password", "other-pw"}});
        EXPECT_EQ(Message(stolen), "EMAIL_EXISTS") << call << ": " << stolen.text;
    }
}

TEST_F(AccountsTest, RefreshGivesAFreshTokenAndExpiredTokensAreRefused) {
    const auto player = SignUpAnonymous();
    // One second more than the 3600 that the service announces as the lifetime of an id token.
    AdvanceSeconds(3601);
    const auto expired = Accounts("lookup", {{"idToken", player.idToken}});
    EXPECT_EQ(Message(expired), "TOKEN_EXPIRED") << expired.text;

    const auto refreshed = Refresh(player.refreshToken);
    ASSERT_EQ(refreshed.status, 200) << refreshed.text;
    EXPECT_EQ(refreshed.body["user_id"], player.uid);
    EXPECT_EQ(refreshed.body["token_type"], "Bearer");
    EXPECT_EQ(refreshed.body["expires_in"], "3600");
    // The refresh token is handed back unchanged and is not used up, which is why the JSON request
    // at the end can send player.refreshToken again.
    EXPECT_EQ(refreshed.body["refresh_token"], player.refreshToken);
    const auto lookup = Accounts("lookup", {{"idToken", refreshed.body["id_token"]}});
    EXPECT_EQ(lookup.status, 200) << lookup.text;

    const auto wrongGrant = From(_client->Post("/v1/token", "grant_type=password&refresh_token=x",
                                               "application/x-www-form-urlencoded"));
    EXPECT_EQ(Message(wrongGrant), "INVALID_GRANT_TYPE");
    const auto jsonBody =
        PostJson("/v1/token", {{"grant_type", "refresh_token"}, {"refresh_token", player.refreshToken}});
    EXPECT_EQ(jsonBody.status, 200) << jsonBody.text;
}

TEST_F(AccountsTest, DeletingAnAccountRevokesItsTokens) {
    const auto player = SignUpAnonymous();
    const auto deleted = Accounts("delete", {{"idToken", player.idToken}});
    ASSERT_EQ(deleted.status, 200) << deleted.text;
    EXPECT_EQ(deleted.body["kind"], "identitytoolkit#DeleteAccountResponse");

    EXPECT_EQ(Message(Accounts("lookup", {{"idToken", player.idToken}})), "USER_NOT_FOUND");
    EXPECT_EQ(Message(Refresh(player.refreshToken)), "INVALID_REFRESH_TOKEN");
    // The id token has not reached its expiry time, so the 401 shows that the database also stops
    // accepting a token once its account is gone.
    const auto write = Put("users/" + player.uid, player.idToken, {{"Coins", 1}});
    EXPECT_EQ(write.status, 401) << write.text;
}

TEST_F(AccountsTest, SignUpsArePacedPerClientAddress) {
    // Three a minute means one regained every 60 / 3 = 20 seconds. The loop spends the three, the
    // fourth is refused, and after 20 seconds exactly one more goes through before the next is
    // refused again.
    Options().signUpsPerMinute = 3;
    Restart();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Accounts("signUp", nlohmann::json::object()).status, 200) << i;
    const auto refused = Accounts("signUp", nlohmann::json::object());
    EXPECT_EQ(Message(refused), "TOO_MANY_ATTEMPTS_TRY_LATER") << refused.text;
    AdvanceSeconds(20); // a third of a minute gives back one sign-up
    EXPECT_EQ(Accounts("signUp", nlohmann::json::object()).status, 200);
    EXPECT_EQ(Accounts("signUp", nlohmann::json::object()).status, 400);
}

TEST_F(AccountsTest, NeitherPasswordsNorTokensAreStoredInTheClear) {
    const auto made = SignUpEmail("keeper@example.com", "Plain-Password-77");
    ASSERT_EQ(made.status, 200);
    const std::string refreshToken = made.body["refreshToken"];
    _server->Stop(); // flush the WAL into the file
    std::string bytes;
    // The contents of the files in the data folder are joined and searched as one text, so a value
    // left behind in a side file next to the database would be found as well.
    for (const auto& entry : std::filesystem::directory_iterator(_dir / "data")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        bytes += content.str();
    }
    // The address acts as a control: if nothing had been read, the two searches for absent texts
    // would pass without proving anything.
    EXPECT_NE(bytes.find("keeper@example.com"), std::string::npos); // the data is there ...
    EXPECT_EQ(bytes.find("Plain-Password-77"), std::string::npos);  // ... but not the secrets
    EXPECT_EQ(bytes.find(refreshToken), std::string::npos);
    // This is the standard prefix of an encoded Argon2id hash, which shows that a hash was stored
    // where the password might have been.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

TEST_F(AccountsTest, AccountsSurviveARestartOverTheSameDataFolder) {
    const auto made = SignUpEmail("stays@example.com", "stays-pw");
    ASSERT_EQ(made.status, 200);
    Restart();
    const auto again = SignIn("stays@example.com", "stays-pw");
    ASSERT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(again.body["localId"], made.body["localId"]);
    // The token secret is kept too, so tokens from before the restart still work.
    EXPECT_EQ(Accounts("lookup", {{"idToken", made.body["idToken"]}}).status, 200);
}

} // namespace
