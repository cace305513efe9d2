#pragma once

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "game/ads/AdsManager.h"
#include "tests/support/EngineTest.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// A headless engine with a 20 ms frame step (so a 100 ms wait is five frames) and the network
/// reachable, and what a caller of ShowAd hears back.
class AdsTest : public testing_support::EngineTest {
protected:
    engine::AppOptions Options() const override {
        engine::AppOptions o = EngineTest::Options();
        o.fixedDt = 0.02;
        o.seed = 7;
        return o;
    }
    void SetUp() override {
        engine::Network::ForceReachability(true);
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Network::ForceReachability(std::nullopt);
    }

    /// A manager on a new object, without auto start unless the settings ask for it.
    Services::Ads::AdsManager* MakeManager(Services::Ads::AdsSettings settings = NoAutoStart()) {
        return engine::GameObject::Create("AppController")
            ->AddComponent<Services::Ads::AdsManager>(std::move(settings));
    }
    static Services::Ads::AdsSettings NoAutoStart() {
        Services::Ads::AdsSettings s;
        s.AutoStart = false;
        return s;
    }
    static Services::Ads::AdsSettings::ProviderData Network(Services::Ads::Provider p, float weight = 1.0f) {
        Services::Ads::AdsSettings::ProviderData d;
        d.provider = p;
        d.defaultProbability = weight;
        d.Android.AppID = "app-" + Services::Ads::ToString(p);
        return d;
    }

    /// Runs frames until the condition holds or `maxFrames` have run; whether it held.
    static bool RunUntil(const std::function<bool()>& condition, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition())
                return true;
            engine::Application::RunFrame();
        }
        return condition();
    }
    /// Seconds on the frame clock the waits of the manager count.
    static double Now() { return engine::Time::realtimeSinceStartup(); }

    /// Every outcome a caller heard, as "show:true", "show:false" or "fail:<state>".
    struct Outcomes {
        std::vector<std::string> heard;
        Services::Ads::AdsManager::OnShowCallback OnShow(std::string tag = {}) {
            return
                [this, tag](bool watched) { heard.push_back(tag + "show:" + (watched ? "true" : "false")); };
        }
        Services::Ads::AdsManager::OnFailCallback OnFail(std::string tag = {}) {
            return [this, tag](std::string state) { heard.push_back(tag + "fail:" + state); };
        }
    };
};
