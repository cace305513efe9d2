/*
 * Runs a remote-config provider against service doubles and checks which record or error text
 * reaches the caller, at what moment, and what status remains. With an offline or unreachable
 * service the answer arrives inside GetRemotes. With a reachable one the request stays WORKING
 * until the test completes the fetch, and the callbacks run in the next engine frame. Records are
 * mostly compared through their JSON text, so one comparison covers every field that is written.
 */
#include "game/remote_config/FirebaseRemoteConfig.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/JsonUtility.h"
#include "game/remote_config/GameData.h"
#include "game/remote_config/OfflineRemoteConfigService.h"
#include "tests/game/remote_config/InMemoryRemoteConfigService.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Services::RemoteConfigs::FirebaseRemoteConfig;
using Services::RemoteConfigs::GameData;
using Services::RemoteConfigs::OfflineRemoteConfigService;
using Services::RemoteConfigs::RemoteConfigService;
using testing_support::InMemoryRemoteConfigService;
using Provider = FirebaseRemoteConfig<GameData>;
using Outcome = RemoteConfigService::FetchOutcome;

namespace {

/// What a request delivered.
struct Answers {
    std::vector<GameData> records;
    std::vector<std::string> errors;

    // The returned callback captures this, so the Answers object must stay in place and outlive
    // any request that can still call it. The record is copied, so it can be checked after the
    // callback returns.
    Provider::CompleteCallback complete() {
        return [this](const GameData& d) { records.push_back(d); };
    }
    Provider::ErrorCallback error() {
        return [this](const std::string& e) { errors.push_back(e); };
    }
};

class FirebaseRemoteConfigTest : public testing_support::EngineTest {
protected:
    // GoogleTest builds a new fixture for each test, so fetch counts and values never carry over
    // between tests. Table-driven tests make their own service per case for the same reason.
    std::shared_ptr<InMemoryRemoteConfigService> _service = std::make_shared<InMemoryRemoteConfigService>();
};

} // namespace

TEST_F(FirebaseRemoteConfigTest, OfflineServiceAnswersAtOnceWithTheDefaults) {
    Provider provider(std::make_shared<OfflineRemoteConfigService>());
    Answers answers;
    // No frame is run before the checks, so this passes only if the callback fires inside the
    // call.
    provider.GetRemotes(GameData(), answers.complete(), answers.error());
    ASSERT_EQ(answers.records.size(), 1u);
    EXPECT_TRUE(answers.errors.empty());
    EXPECT_EQ(answers.records[0].ToJson(), GameData().ToJson());
    EXPECT_EQ(provider.status(), Provider::Status::SUCCESS);

    // Absent defaults mean a new record.
    provider.GetRemotes(std::nullopt, answers.complete(), answers.error());
    // Answers accumulates over both requests, hence two records here, with the new one at index 1.
    ASSERT_EQ(answers.records.size(), 2u);
    EXPECT_EQ(answers.records[1].ToJson(), GameData().ToJson());
}

TEST_F(FirebaseRemoteConfigTest, ValuesKeptByTheServiceAreLaidOverTheDefaults) {
    struct Case {
        const char* name;
        engine::Json activeValues;
        std::string expectedJson; // of the delivered record, built from the defaults below
        const char* warningKey;   // a key the log must name, or nullptr
    };
    GameData defaults;
    // 15 differs from the 20 of a new record, so a provider that ignored the caller's defaults
    // would fail even the cases where no value applies.
    defaults.maxLeaderbordItems = 15; // the caller's current values are the defaults
    // Each change is made to a fresh copy of the defaults, so edits from one case never leak into
    // the expected text of another.
    auto with = [&](auto change) {
        GameData d = defaults;
        change(d);
        return d.ToJson();
    };
    // Values are laid over field by field, also inside nested objects: {"COIN":2} changes COIN
    // alone and leaves SMALL_PICKUP at 5. A value that can't be read costs only its own field, so
    // "lots" leaves sessionsToSkipIntro at its default while "31" in the same set still applies.
    const std::vector<Case> cases = {
        {"unknown key", {{"noSuchField", "9"}}, defaults.ToJson(), nullptr},
        {"nested object",
         {{"pickUpsValue", R"({"COIN":2})"}},
         with([](GameData& d) { d.pickUpsValue.COIN = 2; }),
         nullptr},
        {"quoted digits",
         {{"maxLeaderbordItems", "30"}, {"version", "4"}},
         with([](GameData& d) {
             d.maxLeaderbordItems = 30;
             d.version = 4;
         }),
         nullptr},
        {"text that is no number spoils only its field",
         {{"sessionsToSkipIntro", "lots"}, {"maxLeaderbordItems", "31"}},
         with([](GameData& d) { d.maxLeaderbordItems = 31; }),
         "sessionsToSkipIntro"},
        {"broken JSON", {{"pickUpsValue", "{\"COIN\":"}}, defaults.ToJson(), "pickUpsValue"},
        {"text field",
         {{"storeUrl", "https://store.example/app"}},
         with([](GameData& d) { d.storeUrl = "https://store.example/app"; }),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = std::make_shared<InMemoryRemoteConfigService>();
        // Being unreachable makes the provider answer from the active values at once, which is why
        // fetchCount must stay 0 and no frame is needed.
        service->reachable = false;
        service->active = c.activeValues;
        Provider provider(service);
        Answers answers;
        // The capture has to exist before the request, because the warnings are logged during it.
        engine::LogCapture log;
        provider.GetRemotes(defaults, answers.complete(), answers.error());
        ASSERT_EQ(answers.records.size(), 1u);
        EXPECT_EQ(answers.records[0].ToJson(), c.expectedJson);
        EXPECT_EQ(service->fetchCount, 0);
        // Without a warning key the log must hold no warning at all, so an unknown key has to be
        // skipped silently.
        if (c.warningKey != nullptr)
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warningKey));
        else
            EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
    }
}

TEST_F(FirebaseRemoteConfigTest, FetchOutcomesDecideTheCallbackOnTheNextFrame) {
    struct Case {
        const char* name;
        Outcome outcome;
        int records;
        // Full text of the single expected error, or empty when the error callback must not run.
        std::string error;
        Provider::Status status;
    };
    auto outcome =
        [](RemoteConfigService::FetchTask task, std::string error, RemoteConfigService::LastFetchStatus s,
           RemoteConfigService::FetchFailureReason reason = RemoteConfigService::FetchFailureReason::None) {
            Outcome o;
            o.task = task;
            o.error = std::move(error);
            o.status = s;
            o.failureReason = reason;
            return o;
        };
    using Task = RemoteConfigService::FetchTask;
    using Fetch = RemoteConfigService::LastFetchStatus;
    // The task result is judged first, then the fetch status. A faulted or cancelled task reports
    // a prefix plus the service's text, as in "Fetch error! " followed by "host unreachable". A
    // completed task can still end without a record: pending stays WORKING and throttled becomes
    // FAILURE, and neither calls any callback.
    const std::vector<Case> cases = {
        {"success", outcome(Task::Completed, "", Fetch::Success), 1, "", Provider::Status::SUCCESS},
        {"faulted", outcome(Task::Faulted, "host unreachable", Fetch::Failure), 0,
         "Fetch error! host unreachable", Provider::Status::FAILURE},
        {"cancelled", outcome(Task::Canceled, "stopped", Fetch::Failure), 0, "Fetch Canceled! stopped",
         Provider::Status::FAILURE},
        {"pending", outcome(Task::Completed, "", Fetch::Pending), 0, "", Provider::Status::WORKING},
        {"throttled",
         outcome(Task::Completed, "", Fetch::Failure, RemoteConfigService::FetchFailureReason::Throttled), 0,
         "", Provider::Status::FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = std::make_shared<InMemoryRemoteConfigService>();
        // GIANT_PICKUP is left out on purpose, so the success case can show that it keeps its
        // default of 100 while COIN becomes 2 and SMALL_PICKUP 6.
        service->serverValues = {{"maxLeaderbordItems", "40"},
                                 {"pickUpsValue", R"({"COIN":2,"SMALL_PICKUP":6})"}};
        Provider provider(service);
        Answers answers;
        provider.GetRemotes(GameData(), answers.complete(), answers.error());
        EXPECT_EQ(service->fetchCount, 1);
        EXPECT_EQ(service->lastCacheAge, 0);
        EXPECT_EQ(provider.status(), Provider::Status::WORKING);

        service->CompleteFetch(c.outcome);
        // Completing the fetch must not call back directly; delivery waits for the frame run
        // below.
        EXPECT_TRUE(answers.records.empty() && answers.errors.empty()) << "answered off the frame loop";
        engine::Application::RunFrame();

        // A fatal assertion, because records[0] is read next. The cast avoids comparing signed
        // with unsigned.
        ASSERT_EQ(static_cast<int>(answers.records.size()), c.records);
        if (c.records == 1) {
            EXPECT_EQ(answers.records[0].maxLeaderbordItems, 40);
            EXPECT_EQ(answers.records[0].pickUpsValue.COIN, 2);
            EXPECT_EQ(answers.records[0].pickUpsValue.SMALL_PICKUP, 6);
            EXPECT_EQ(answers.records[0].pickUpsValue.GIANT_PICKUP, 100);
        }
        if (c.error.empty())
            EXPECT_TRUE(answers.errors.empty());
        else
            EXPECT_EQ(answers.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(provider.status(), c.status);
    }
}

TEST_F(FirebaseRemoteConfigTest, ASecondRequestReplacesTheCallbacksOfThePendingOne) {
    Provider provider(_service);
    // One provider holds a single set of callbacks, so the second request takes over from the
    // first although both fetches are still pending.
    Answers first, second;
    provider.GetRemotes(GameData(), first.complete(), first.error());
    provider.GetRemotes(GameData(), second.complete(), second.error());
    ASSERT_EQ(_service->pendingFetches(), 2u);

    Outcome ok;
    // Both fetches end before the one frame, so two completions compete for one set of callbacks
    // and exactly one record may come out.
    _service->CompleteFetch(ok);
    _service->CompleteFetch(ok);
    engine::Application::RunFrame();
    EXPECT_TRUE(first.records.empty() && first.errors.empty());
    EXPECT_EQ(second.records.size(), 1u); // the later fetch finds the callbacks cleared
    EXPECT_TRUE(second.errors.empty());
}

TEST_F(FirebaseRemoteConfigTest, AFetchEndingAfterTheProviderIsGoneCallsNobody) {
    // Declared outside the block so that it outlives the provider; a stray late callback would
    // then be recorded here instead of writing to a dead object.
    Answers answers;
    {
        Provider provider(_service);
        provider.GetRemotes(GameData(), answers.complete(), answers.error());
    }
    // The fixture still owns the service, so the fetch can finish after its provider was
    // destroyed.
    _service->CompleteFetch(Outcome{});
    engine::Application::RunFrame();
    EXPECT_TRUE(answers.records.empty() && answers.errors.empty());
}

TEST_F(FirebaseRemoteConfigTest, AServiceWithoutKeysReportsAnErrorInsteadOfARecord) {
    _service->reachable = false;
    _service->dropDefaults = true;
    Provider provider(_service);
    Answers answers;
    provider.GetRemotes(GameData(), answers.complete(), answers.error());
    // With no keys there is nothing to build a record from, so the error arrives inside the call
    // and the caller's defaults are not delivered as a fallback.
    EXPECT_TRUE(answers.records.empty());
    ASSERT_EQ(answers.errors.size(), 1u);
    EXPECT_NE(answers.errors[0].find("no keys"), std::string::npos);
    EXPECT_EQ(provider.status(), Provider::Status::FAILURE);
}

namespace {
/// A record that counts how often a provider disposed of it.
struct Tuning {
    // Shared by all instances, since the provider works on its own copies; the test must reset it
    // before counting.
    static inline int disposed = 0;
    int level = 1;
    void Dispose() { ++disposed; }
    // Passes the key and a reference to the field, which lets a visitor write the value as well as
    // read it.
    template <class V> void VisitFields(V& v) { v("level", level); }
};
} // namespace

TEST_F(FirebaseRemoteConfigTest, AReplacedRecordIsDisposed) {
    Tuning::disposed = 0;
    _service->reachable = false;
    FirebaseRemoteConfig<Tuning> provider(_service);
    int delivered = 0;
    provider.GetRemotes(
        Tuning{}, [&](const Tuning&) { ++delivered; }, nullptr);
    // The first request replaces nothing, so no record may have been disposed of yet.
    EXPECT_EQ(Tuning::disposed, 0);
    _service->active = {{"level", "3"}};
    provider.GetRemotes(
        Tuning{},
        [&](const Tuning& t) {
            ++delivered;
            EXPECT_EQ(t.level, 3);
        },
        nullptr);
    EXPECT_EQ(delivered, 2);
    // Only the record kept from the first request counts; the one now held must stay undisposed.
    EXPECT_EQ(Tuning::disposed, 1);
    ASSERT_TRUE(provider.remoteData().has_value());
    EXPECT_EQ(provider.remoteData()->level, 3);
}
