/*
 * Checks that one player cannot read or change another's private nodes, with a valid token of his
 * own or with altered ones. SetUp() signs up _a and _b, stores data for _b and keeps a snapshot of
 * it; the tests then send requests through Try() and compare a new snapshot with the first. The
 * token helpers take real tokens apart and rebuild them, so each altered token differs from a good
 * one in a known way. A last test shows that a player can still write his own nodes.
 */
#include "server/core/Crypto.h"
#include "tests/server/support/ServerFixture.h"

namespace {

using server::Crypto;
using server_test::ServerFixture;

/// Player A tries everything against player B's nodes, and strangers try everything against both.
class AdversarialTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        _a = SignUpAnonymous();
        _b = SignUpAnonymous();
        ASSERT_EQ(Put("users/" + _b.uid, _b.idToken, {{"Coins", 100}, {"HighScore", 7}}).status, 200);
        ASSERT_EQ(Put("leaderboard/" + _b.uid, _b.idToken, Entry(_b.uid, "Bee", 7, 1)).status, 200);
        // Taken after B's writes, as the state that later snapshots must equal. Both are read with
        // B's own token, so it has to be valid whenever Snapshot() is called.
        _before = Snapshot();
    }

    nlohmann::json Snapshot() {
        return {{"users", Get("users/" + _b.uid, _b.idToken).body},
                {"leaderboard", Get("leaderboard/" + _b.uid, _b.idToken).body}};
    }

    /// A's token with its payload's user changed to B, keeping A's signature.
    std::string Forged() const {
        // A token is header.payload.signature, and the two dots mark the cuts. For "h.pp.s" they
        // are at 1 and 4, so the payload starts at 2 with length 4 - 1 - 1 = 2, and substr(4)
        // further down brings the dot along with the signature.
        const auto first = _a.idToken.find('.');
        const auto second = _a.idToken.find('.', first + 1);
        auto payload =
            nlohmann::json::parse(*Crypto::Base64UrlDecode(_a.idToken.substr(first + 1, second - first - 1)));
        // Both claims that carry the user id are changed, so the test does not depend on which one
        // the server reads.
        payload["sub"] = _b.uid;
        payload["user_id"] = _b.uid;
        return _a.idToken.substr(0, first) + "." + Crypto::Base64UrlEncode(payload.dump()) +
               _a.idToken.substr(second);
    }

    /// B's own claims under "alg": "none" with no signature.
    std::string Unsigned() const {
        const auto first = _b.idToken.find('.');
        const auto second = _b.idToken.find('.', first + 1);
        // The closing dot stays, so the token still has three parts and the last one is empty.
        return Crypto::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
               _b.idToken.substr(first + 1, second - first - 1) + ".";
    }

    /// B's token with its signature changed.
    std::string BadSignature() const {
        std::string token = _b.idToken;
        // The last character of base64url text may hold unused bits, and changing it could decode
        // to the same signature, so the one before it is changed. Choosing between 'A' and 'B'
        // makes sure that the character really differs.
        token[token.size() - 2] = token[token.size() - 2] == 'A' ? 'B' : 'A';
        return token;
    }

    // Sends one request with a body that suits the path, so that a leaderboard write carries a
    // full entry made out to B. A verb that is not listed falls through to DELETE.
    Answer Try(const std::string& verb, const std::string& path, const std::string& token) {
        const nlohmann::json entry = Entry(_b.uid, "Mallory", 999999, 3);
        if (verb == "GET")
            return Get(path, token);
        if (verb == "PUT")
            return Put(path, token,
                       path.starts_with("leaderboard") ? entry : nlohmann::json{{"Coins", 999999}});
        if (verb == "PATCH")
            return Patch(path, token, {{"HighScore", 999999}});
        if (verb == "POST")
            return Post(path, token, {{"x", 1}});
        return Delete(path, token);
    }

    Player _a, _b;
    nlohmann::json _before;
};

TEST_F(AdversarialTest, EveryVerbOnAnotherPlayersNodesIsRefusedAndChangesNothing) {
    struct Credential {
        const char* what;
        std::string token;
    };
    // Six credentials, four paths and five verbs make 120 requests. Player A's GET on the two
    // leaderboard paths is allowed, which leaves 118 that must answer 401.
    const std::vector<Credential> credentials = {
        {"player A", _a.idToken},
        {"no token", ""},
        {"A's token claiming B", Forged()},
        {"B's claims with alg none", Unsigned()},
        {"B's token with a bad signature", BadSignature()},
        {"garbage token", "not.a.token"},
    };
    const std::vector<std::string> paths = {"users/" + _b.uid, "leaderboard/" + _b.uid,
                                            "users/" + _b.uid + "/Coins",
                                            "leaderboard/" + _b.uid + "/HighScore"};
    for (const auto& credential : credentials) {
        for (const auto& path : paths) {
            for (const char* verb : {"GET", "PUT", "PATCH", "POST", "DELETE"}) {
                const auto answer = Try(verb, path, credential.token);
                // Every signed-in player may read the leaderboard; nothing else gets through.
                const bool allowedRead = std::string(verb) == "GET" &&
                                         credential.what == std::string("player A") &&
                                         path.starts_with("leaderboard");
                if (allowedRead) {
                    EXPECT_EQ(answer.status, 200) << verb << " " << path << " as " << credential.what;
                    continue;
                }
                EXPECT_EQ(answer.status, 401)
                    << verb << " " << path << " as " << credential.what << ": " << answer.text;
                EXPECT_TRUE(answer.body.is_object() && answer.body.contains("error"))
                    << verb << " " << path << " as " << credential.what;
            }
        }
    }
    EXPECT_EQ(Snapshot(), _before);
}

TEST_F(AdversarialTest, ExpiredTokensAreRefusedEverywhere) {
    AdvanceSeconds(3600);
    // The braces need elements of one type for the loop to compile, hence the explicit std::string
    // around the last path.
    for (const std::string& path : {"users/" + _b.uid, "leaderboard/" + _b.uid, std::string("leaderboard")}) {
        for (const char* verb : {"GET", "PUT", "PATCH", "DELETE"}) {
            const auto answer = Try(verb, path, _b.idToken);
            EXPECT_EQ(answer.status, 401) << verb << " " << path;
            EXPECT_EQ(answer.body.value("error", ""), "Auth token is expired") << verb << " " << path;
        }
    }
    // The clock goes back so that B's token works again; otherwise Snapshot() would collect error
    // answers and the comparison would fail.
    AdvanceSeconds(-3600);
    EXPECT_EQ(Snapshot(), _before);
}

TEST_F(AdversarialTest, WholeTreesAndTheRootAreOutOfReach) {
    for (const std::string& path : {std::string(""), std::string("users"), std::string("leaderboard"),
                                    std::string("other"), "users/" + _a.uid + "/../" + _b.uid}) {
        for (const char* verb : {"PUT", "PATCH", "DELETE"}) {
            const auto answer = Try(verb, path, _a.idToken);
            // Only a refusal is required here, not a certain status, because a path may be turned
            // down for its form as well as by the rules.
            EXPECT_GE(answer.status, 400) << verb << " /" << path;
        }
    }
    EXPECT_EQ(Get("users", _a.idToken).status, 401);
    EXPECT_EQ(Get("", _a.idToken).status, 401);
    // A multi-path update from A's own node that reaches B's is refused as a whole.
    const auto sneaky =
        Patch("", _a.idToken, {{"users/" + _a.uid + "/Coins", 5}, {"users/" + _b.uid + "/Coins", 5}});
    EXPECT_EQ(sneaky.status, 401);
    // A has written nothing in this test, so null proves that the permitted half of the update was
    // not applied either.
    EXPECT_TRUE(Get("users/" + _a.uid, _a.idToken).body.is_null());
    EXPECT_EQ(Snapshot(), _before);
}

// The counterpart to the refusals: a server that turned down every write would fail here.
TEST_F(AdversarialTest, APlayerStillWritesHisOwnNodes) {
    EXPECT_EQ(Put("users/" + _a.uid, _a.idToken, {{"Coins", 1}}).status, 200);
    EXPECT_EQ(Put("leaderboard/" + _a.uid, _a.idToken, Entry(_a.uid, "Ay", 3)).status, 200);
    EXPECT_EQ(Patch("users/" + _a.uid, _a.idToken, {{"Coins", 2}}).status, 200);
    EXPECT_EQ(Get("users/" + _a.uid, _a.idToken).body, nlohmann::json({{"Coins", 2}}));
}

} // namespace
