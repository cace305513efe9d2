/*
 * Tests the house ad reader from both sides: the catalogue in the source assets has to load with
 * enough ads of each kind, and a table of broken JSON texts has to be refused with messages that
 * point at the fault. The fixture sets the assets folder before each test and resets it
 * afterwards, because Load is called without a path.
 */
#include "engine/ads/HouseAdCatalog.h"

#include "engine/io/Paths.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <string>

using engine::HouseAd;
using engine::HouseAdCatalog;

namespace {

class HouseAdCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Paths::SetAssetsDir(testing_support::SourceDir() / "assets"); }
    void TearDown() override { engine::Paths::Reset(); }
};

} // namespace

TEST_F(HouseAdCatalogTest, TheGamesHouseAdsRead) {
    auto catalog = HouseAdCatalog::Load();
    ASSERT_TRUE(catalog.ok()) << catalog.error();
    EXPECT_GE(catalog->OfKind(HouseAd::Kind::Interstitial).size(), 3u);
    const auto videos = catalog->OfKind(HouseAd::Kind::Rewarded);
    ASSERT_GE(videos.size(), 2u);
    // The same 5 to 15 second range is enforced by Parse, as the 30 second case in the next test
    // shows.
    for (const HouseAd* v : videos) {
        EXPECT_GE(v->seconds, 5.0f) << v->id;
        EXPECT_LE(v->seconds, 15.0f) << v->id;
        EXPECT_FALSE(v->layers.empty()) << v->id;
    }
}

TEST_F(HouseAdCatalogTest, RefusesABadFileNamingTheAdAndField) {
    // A valid rewarded ad that most cases append, so that the fault in ad 'a' is the one reported
    // and not the lack of a rewarded ad.
    const std::string okRewarded =
        R"({"id":"r","kind":"rewarded","seconds":8,"layers":[{"image":"art/pickups/coin.svg","height":50}]})";
    struct Case {
        std::string text;
        const char* message;
    };
    // Each message is a fragment to be found in the error. Indexes count from zero: key times 2
    // then 1 fail at keys[1], the first key earlier than its neighbour. An ad without an id is
    // named by its position, ads[0].
    const Case cases[] = {
        {R"({"ads":[{"id":"a","kind":"popup"},)" + okRewarded + "]}", "ads.json: ad 'a'.kind: must be"},
        {R"({"ads":[{"id":"a","kind":"rewarded","seconds":30}]})",
         "ad 'a'.seconds: a rewarded video lasts 5 to 15 s"},
        {R"({"ads":[{"id":"a","kind":"interstitial","layers":[{"image":"art/none.svg","height":5}]},)" +
             okRewarded + "]}",
         "ad 'a'.layers[0].image: no image 'art/none.svg'"},
        {R"({"ads":[{"id":"a","kind":"interstitial","layers":[{"image":"art/pickups/coin.svg"}]},)" +
             okRewarded + "]}",
         "ad 'a'.layers[0].height: a layer needs a width or a height"},
        {R"({"ads":[{"id":"a","kind":"interstitial","texts":[{"text":"Hi","color":"blue"}]},)" + okRewarded +
             "]}",
         "ad 'a'.texts[0].color: expected a colour"},
        {R"({"ads":[{"id":"a","kind":"interstitial","layers":[{"rect":"#FFFFFF","width":5,"height":5,"keys":[{"t":2},{"t":1}]}]},)" +
             okRewarded + "]}",
         "ad 'a'.layers[0].keys[1].t: keys must be in time order"},
        {R"({"ads":[{"id":"a","kind":"interstitial","sound":1},)" + okRewarded + "]}",
         "ad 'a'.sound: unknown field"},
        {"{\"ads\":[" + okRewarded + "]}", "needs at least one interstitial and one rewarded ad"},
        {R"({"ads":[{"kind":"interstitial"}]})", "ads.json: ads[0].id: is missing"},
        {"[]", "ads.json: expected an object with a list"},
    };
    for (const Case& c : cases) {
        auto catalog = HouseAdCatalog::Parse(c.text, "ads.json");
        ASSERT_FALSE(catalog.ok()) << c.text;
        EXPECT_NE(catalog.error().find(c.message), std::string::npos)
            << c.text << "\n  gave: " << catalog.error();
    }
}
