/*
 * Checks how the ads settings JSON becomes an AdsSettings value, first with the game's own file
 * under the source tree's assets folder, then with small texts handed straight to Parse. Load and
 * Parse both give a result that holds either settings or an error text, so ok() is asserted before
 * either side is read. The tests that use Load point the shared assets directory at the source
 * tree and reset it straight afterwards.
 */
#include "game/ads/AdColonyIds.h"
#include "game/ads/AdmobAdsIds.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/IronSourceIds.h"
#include "game/ads/UnityAdsIds.h"

#include "engine/io/Paths.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <string>

using Services::Ads::AdsSettings;
using Services::Ads::Provider;

TEST(AdsSettings, TheGamesSettingsFileReads) {
    engine::Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
    auto loaded = AdsSettings::Load();
    // Reset comes before the first assertion because a failed ASSERT returns from the test at
    // once, which would leave the redirected path for later tests.
    engine::Paths::Reset();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_FALSE(loaded->providers.empty());
    for (const auto& p : loaded->providers)
        EXPECT_TRUE(p.isValid()) << Services::Ads::ToString(p.provider);
}

TEST(AdsSettings, ReadsNetworksByNameWithTheirIdsAndFlags) {
    // A network may be given by name or by number: 3 reads as AdColony. PreloadRewardedVideo is
    // left out on purpose to pin its default of false.
    auto s = AdsSettings::Parse(R"({"providers":[
        {"provider":"AdMob","defaultProbability":2.5,"Android":{"AppID":"a","InterstitialID":"i","RewardID":"r"},
         "iOS":{"AppID":"b"}},
        {"provider":3},
        {"provider":"None"}],
        "AutoStart":false,"PreloadInterstitial":true})",
                                "ads.json");
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_EQ(s->providers.size(), 3u);
    EXPECT_EQ(s->providers[0].provider, Provider::AdMob);
    EXPECT_FLOAT_EQ(s->providers[0].defaultProbability, 2.5f);
    // Only the Android block has a RewardID, so reading "r" shows that the current platform
    // resolves to the Android ids here.
    EXPECT_EQ(s->providers[0].CurrentPlatformID().RewardID, "r");
    EXPECT_EQ(s->providers[0].iOS.AppID, "b");
    EXPECT_TRUE(s->providers[0].isValid());
    EXPECT_EQ(s->providers[1].provider, Provider::AdColony);
    // Parse accepts an entry without ids; whether it is usable is a separate question that isValid
    // answers.
    EXPECT_FALSE(s->providers[1].isValid()) << "no application id";
    EXPECT_FALSE(s->providers[2].isValid());
    EXPECT_FALSE(s->AutoStart);
    EXPECT_TRUE(s->PreloadInterstitial);
    EXPECT_FALSE(s->PreloadRewardedVideo);
}

TEST(AdsSettings, RefusesABadFileNamingTheFileEntryAndField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message leads from the file through the entry index to the field. In the duplicate case
    // the repeated entry, providers[2], is blamed and the first, providers[0], is mentioned. Field
    // names are case sensitive, so AppId and Autostart are refused. The last text is cut-off JSON,
    // for which only the file prefix is pinned.
    const Case cases[] = {
        {R"({"providers":[{"provider":"AdMob"},{"provider":"Facebook"}]})",
         "ads.json: providers[1].provider: unknown network 'Facebook'"},
        {R"({"providers":[{"provider":9}]})", "ads.json: providers[0].provider: unknown network 9"},
        {R"({"providers":[{"provider":"AdMob","defaultProbability":-1}]})",
         "ads.json: providers[0].defaultProbability: must be 0 or more"},
        {R"({"providers":[{"provider":"AdMob","defaultProbability":"high"}]})",
         "ads.json: providers[0].defaultProbability: expected a number"},
        {R"({"providers":[{"provider":"IronSource"},{"provider":"AdMob"},{"provider":"IronSource"}]})",
         "ads.json: providers[2].provider: IronSource is listed twice (also providers[0])"},
        {R"({"providers":[{"defaultProbability":1}]})", "ads.json: providers[0]: provider is missing"},
        {R"({"providers":[{"provider":"AdMob","Android":{"AppId":"x"}}]})",
         "ads.json: providers[0].Android: unknown field 'AppId'"},
        {R"({"providers":[{"provider":"AdMob","Android":{"AppID":5}}]})",
         "ads.json: providers[0].Android.AppID: expected a text"},
        {R"({"Autostart":true})", "ads.json: unknown field 'Autostart'"},
        {R"({"AutoStart":"yes"})", "ads.json: AutoStart: expected true or false"},
        {R"({"providers":{}})", "ads.json: providers: expected a list"},
        {R"([1])", "ads.json: expected an object"},
        {R"({"providers":[)", "ads.json: "},
    };
    for (const Case& c : cases) {
        auto s = AdsSettings::Parse(c.text, "ads.json");
        ASSERT_FALSE(s.ok()) << c.text;
        // A substring search lets the error carry more detail than the expected part.
        EXPECT_NE(s.error().find(c.message), std::string::npos) << c.text << "\n  gave: " << s.error();
    }
}

TEST(AdsSettings, AMissingFileNamesIt) {
    engine::Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
    auto s = AdsSettings::Load("data/no_such_ads.json");
    engine::Paths::Reset();
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("no_such_ads.json"), std::string::npos) << s.error();
}
