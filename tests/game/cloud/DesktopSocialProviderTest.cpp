/*
 * Checks how a desktop installation gets its player id and display name, and how raw text is
 * reduced to characters an e-mail address can carry. The id has two sources: the static
 * requestedId, which wins while it is set, and a random value kept in PlayerPrefs. The name starts
 * from the cloud.playerName setting. The static and the setting outlive a provider object, so the
 * fixture clears both after its tests.
 */
#include "game/cloud/DesktopSocialProvider.h"

#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace {

using CustomSocialProviders::DesktopSocialProvider;
using CustomSocialProviders::ISocialProvider;

class DesktopSocialProviderTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        DesktopSocialProvider::requestedId.clear();
        engine::Settings::Set("cloud.playerName", "");
        EngineTest::TearDown();
    }
};

TEST(GenerateGoodIfFromGivenForEmailTest, ReplacesEveryCharacterAnAddressCannotHoldWithOne) {
    // ':' and '.' each become '1' while the digits stay, so the result reads g + 1 + 12 + 1 + ab.
    EXPECT_EQ(ISocialProvider::GenerateGoodIfFromGivenForEmail("g:12.ab"), "g1121ab");
    EXPECT_EQ(ISocialProvider::GenerateGoodIfFromGivenForEmail("Player42"), "Player42");
    const std::string all = ":-_[]()./\\{}\t\n$#@!%^&'\"+*~`=?|,;";
    // Each escape counts as one character; the next check relies on exactly 32 being replaced one
    // for one.
    EXPECT_EQ(all.size(), 32u);
    EXPECT_EQ(ISocialProvider::GenerateGoodIfFromGivenForEmail(all), std::string(32, '1'));
    EXPECT_EQ(ISocialProvider::GenerateGoodIfFromGivenForEmail("a<b>c"), "a<b>c"); // not in the set
}

TEST_F(DesktopSocialProviderTest, TheInstallationKeepsOneRandomIdThatPlayerIdReplacesForARun) {
    DesktopSocialProvider provider;
    EXPECT_TRUE(provider.IsReady());
    const auto id = provider.RetrieveSocialUserId();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), DesktopSocialProvider::ID_LENGTH);
    EXPECT_EQ(*id, ISocialProvider::GenerateGoodIfFromGivenForEmail(*id));
    EXPECT_EQ(DesktopSocialProvider().RetrieveSocialUserId(), id); // the same id on the next ask
    EXPECT_EQ(engine::PlayerPrefs::GetString(DesktopSocialProvider::PLAYER_ID_KEY), *id);

    // The override is read at each call, since a provider made earlier sees it, and it goes
    // through the same replacement: '.' and ':' both turn into '1'.
    DesktopSocialProvider::requestedId = "Other.Device:7";
    EXPECT_EQ(provider.RetrieveSocialUserId(), "Other1Device17");
    DesktopSocialProvider::requestedId.clear();
    EXPECT_EQ(provider.RetrieveSocialUserId(), id); // the installation's own id is untouched

    // The planted value holds a space and a newline. It has overwritten the first id, so the
    // provider answers with a new one.
    engine::PlayerPrefs::SetString(DesktopSocialProvider::PLAYER_ID_KEY, "bad id\n");
    const auto replaced = provider.RetrieveSocialUserId();
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->size(), DesktopSocialProvider::ID_LENGTH);
    EXPECT_NE(replaced, id);
}

TEST_F(DesktopSocialProviderTest, TheNameComesFromTheSettingOrTheSystemUserAndFitsTheLeaderboard) {
    engine::Settings::Set("cloud.playerName", "  Whiskers  ");
    EXPECT_EQ(DesktopSocialProvider().RetrieveSocialUserName(), "Whiskers");
    engine::Settings::Set("cloud.playerName", "");
    // USER can be unset, for example in a container, so the fallback is checked only when there is
    // a name to compare.
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
        EXPECT_EQ(DesktopSocialProvider().RetrieveSocialUserName(), DesktopSocialProvider::TrimName(user));
    }

    // 31 ASCII bytes and a two-byte letter would make 33: the letter goes whole.
    const std::string longName = std::string(31, 'a') + "\xC3\xA9" + "z";
    EXPECT_EQ(DesktopSocialProvider::TrimName(longName), std::string(31, 'a'));
    EXPECT_EQ(DesktopSocialProvider::TrimName(std::string(40, 'b')), std::string(32, 'b'));
}

TEST(PlayerIdOptionTest, TakesPrintableIdsAndNamesWhatIsWrongWithOthers) {
    struct Case {
        std::string value;
        bool ok;
    };
    for (const Case& c : std::vector<Case>{{"abc", true},
                                           {"Player:1.x", true},
                                           {"", false},
                                           {"has space", false},
                                           {"tab\there", false},
                                           {"caf\xC3\xA9", false},
                                           {std::string(128, 'a'), true},
                                           {std::string(129, 'a'), false}}) {
        const auto why = DesktopSocialProvider::CheckIdOption(c.value);
        // CheckIdOption gives a reason on refusal and nothing on success, hence the negation.
        EXPECT_EQ(!why.has_value(), c.ok) << c.value;
        if (why) {
            EXPECT_NE(why->find("needs"), std::string::npos) << *why;
        }
    }
}

} // namespace
