/*
 * Takes the account client through the life of one id on an emulator outside this process: unknown
 * id, anonymous account, link, sign-in from a second client, token refresh, and a second account
 * that tries to claim the same id. Answers come through callbacks, so each step sets a local
 * variable and Frames runs the engine until it is set. The steps build on each other and compare
 * against the account id noted after the anonymous sign-in.
 */
#include "engine/core/Application.h"
#include "engine/net/NetModule.h"
#include "game/cloud/FirebaseAuthentication.h"
#include "tests/support/EngineTest.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace ZorvGames::PlayerSystem::Firebase;

// The condition is asked once more after the loop, so an answer that arrives in the last frame
// still counts; false means that the time ran out.
bool Frames(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine::Application::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

/// The account calls against the firebase-tools Auth emulator, when one runs: set
/// PAWBOLT_AUTH_EMULATOR to its address ("http://127.0.0.1:9099"; see docs/cloud.md). Without it
/// the test is skipped: the emulator is a download and is not part of the build.
class FirebaseAuthenticationEmulatorTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        const char* host = std::getenv("PAWBOLT_AUTH_EMULATOR");
        if (host == nullptr || *host == '\0')
            GTEST_SKIP() << "PAWBOLT_AUTH_EMULATOR is not set";
        _host = host;
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        EngineTest::SetUp();
    }
    // GoogleTest calls TearDown even when SetUp skipped. An empty _host shows that the base class
    // was never set up, so there is nothing to undo.
    void TearDown() override {
        if (_host.empty())
            return;
        EngineTest::TearDown();
        engine::Application::ClearModules();
    }
    // Each call gives a separate client that holds no account yet, which is how the test plays
    // several devices.
    std::unique_ptr<FirebaseAuthentication> MakeAuth() {
        return std::make_unique<FirebaseAuthentication>(
            "@players.pawbolt.example",
            AccountServiceSettings{_host + "/identitytoolkit.googleapis.com",
                                   _host + "/securetoken.googleapis.com", "fake-api-key"},
            [] { return true; });
    }
    std::string _host;
};

TEST_F(FirebaseAuthenticationEmulatorTest, FirstLaunchSecondDeviceShortIdAndRefreshWorkAsAgainstOurServer) {
    // The emulator can outlive a test run and keep its accounts, so the long id carries the
    // current clock count. The second id is just the last three digits, to cover ids too short to
    // serve as a password unchanged.
    const std::string unique = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    for (const std::string& id : {"Emu-Player-" + unique, unique.substr(unique.size() - 3)}) {
        auto first = MakeAuth();
        std::optional<std::string> signInError;
        first->SignInByUserId(
            id, [] { FAIL() << "a new id signed in"; },
            [&](const std::optional<std::string>& e) { signInError = e.value_or("no text"); });
        ASSERT_TRUE(Frames([&] { return signInError.has_value(); })) << id;
        // The service gives the second name when its protection against e-mail enumeration is on,
        // so either one means an unknown id.
        EXPECT_TRUE(*signInError == "EMAIL_NOT_FOUND" || *signInError == "INVALID_LOGIN_CREDENTIALS")
            << *signInError;

        bool anonymous = false, linked = false;
        first->SignInAnonymous([&] { anonymous = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(Frames([&] { return anonymous; }));
        const std::string account = first->User()->UserId;
        first->LinkByUserId(
            id, [&] { linked = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(Frames([&] { return linked; })) << id;
        EXPECT_EQ(first->User()->UserId, account); // linking keeps the account

        auto second = MakeAuth();
        bool signedIn = false;
        second->SignInByUserId(
            id, [&] { signedIn = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(Frames([&] { return signedIn; })) << id;
        EXPECT_EQ(second->User()->UserId, account) << id;

        // The optional keeps "no answer yet" apart from "the refresh failed".
        std::optional<bool> refreshed;
        second->RefreshIdToken([&](bool ok) { refreshed = ok; });
        ASSERT_TRUE(Frames([&] { return refreshed.has_value(); }));
        EXPECT_TRUE(*refreshed);
        EXPECT_EQ(second->User()->UserId, account);

        std::optional<std::string> linkAgain;
        auto third = MakeAuth();
        bool anon2 = false;
        third->SignInAnonymous([&] { anon2 = true; }, {});
        ASSERT_TRUE(Frames([&] { return anon2; }));
        // Both callbacks write to the same variable, so an unexpected success shows up as "linked"
        // in the comparison instead of as a timeout.
        third->LinkByUserId(
            id, [&] { linkAgain = "linked"; }, [&](const auto& e) { linkAgain = e.value_or("no text"); });
        ASSERT_TRUE(Frames([&] { return linkAgain.has_value(); }));
        EXPECT_EQ(*linkAgain, "EMAIL_EXISTS"); // the credential belongs to the first account
    }
}

} // namespace
