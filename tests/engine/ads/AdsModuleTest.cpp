/*
 * Starts a headless application with the ads module added, then checks what start-up installs and
 * what shutdown removes. The module has to be added before Init, since Init is where it sets up
 * its network and where a bad catalogue is reported. Application, Paths and AdNetwork are reached
 * through static calls, so each test ends with Shutdown, ClearModules and Paths::Reset to leave
 * nothing for the next one.
 */
#include "engine/ads/AdsModule.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Paths.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

AppOptions Headless(const testing_support::TempDir& data) {
    AppOptions o;
    o.headless = true;
    o.dataDir = data.path().string();
    o.logLevel = LogLevel::Off;
    return o;
}

} // namespace

TEST(AdsModule, InstallsTheLocalNetworkForTheRunAndTakesItAwayAtShutdown) {
    testing_support::TempDir data;
    Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
    Application::AddModule(std::make_unique<AdsModule>());
    const Status st = Application::Init(Headless(data));
    ASSERT_TRUE(st.ok()) << st.error();
    auto* module = Application::GetModule<AdsModule>();
    ASSERT_NE(AdNetwork::agent(), nullptr);
    EXPECT_EQ(AdNetwork::agent(), module->network());
    EXPECT_EQ(module->network()->settings().latencyMs, 300) << "the settings file's value";
    EXPECT_EQ(module->network()->settings().fillPercent, 100.0f);
    // Shutdown empties the global agent, so the call after it needs this second reference to have
    // an object to act on.
    std::shared_ptr<AdNetworkAgent> kept = AdNetwork::agent(); // as a provider keeps it
    Application::Shutdown();
    EXPECT_EQ(AdNetwork::agent(), nullptr);
    kept->loadInterstitial(); // still usable by whoever kept it
    Application::ClearModules();
    Paths::Reset();
}

TEST(AdsModule, ABadHouseAdCatalogueStopsStartUpNamingTheFile) {
    testing_support::TempDir data;
    Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
    Application::AddModule(std::make_unique<AdsModule>(LocalAdNetworkSettings{}, "ads/no_such_index.json"));
    const Status st = Application::Init(Headless(data));
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.error().find("ads: the house ads do not read: ads/no_such_index.json"), std::string::npos)
        << st.error();
    Application::Shutdown();
    Application::ClearModules();
    Paths::Reset();
}
