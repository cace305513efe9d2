#pragma once

#include <string>
#include <vector>

namespace Services::RemoteConfigs {

/// The game's tuning values that the remote configuration can override without a release. The
/// field names are the remote keys and, in this order, the keys of the stored JSON form.
class GameData {
public:
    /// What each collectable is worth, written inline as a nested object.
    struct PickUpsValue {
        int SMALL_PICKUP = 5;
        int MEDIUM_PICKUP = 25;
        int LARGE_PICKUP = 50;
        int GIANT_PICKUP = 100;
        int COIN = 1;

        template <class V> void VisitFields(V& v) {
            v("SMALL_PICKUP", SMALL_PICKUP);
            v("MEDIUM_PICKUP", MEDIUM_PICKUP);
            v("LARGE_PICKUP", LARGE_PICKUP);
            v("GIANT_PICKUP", GIANT_PICKUP);
            v("COIN", COIN);
        }
    };

    /// The range a stored or remote pick-up value must lie in: a run adds them up thousands of
    /// times, so a larger (or negative) value would wreck the score or the coin balance.
    static constexpr int MAX_PICKUP_SCORE = 10000;
    static constexpr int MAX_COIN_VALUE = 100;

    /// Setting that names the host of the app store's web page.
    static constexpr const char* STORE_HOST_SETTING = "links.storeHost";
    static constexpr const char* DEFAULT_STORE_HOST = "play.google.com";

    GameData();

    /// Carried in the stored and remote forms; nothing reads it.
    int version = 0;
    /// Top entries the leaderboard screen asks for.
    int maxLeaderbordItems = 20;
    /// Sessions after which the intro comic may be skipped.
    int sessionsToSkipIntro = 3;
    /// The game's page in the app store; carried in the stored and remote forms.
    std::string storeUrl;
    PickUpsValue pickUpsValue;

    /// Does nothing; the remote provider calls it on a record it replaces.
    void Dispose() {}
    /// The compact JSON text, keys in field order.
    std::string ToJson() const;
    /// Puts every pick-up value outside its range (0..MAX_PICKUP_SCORE, COIN 0..MAX_COIN_VALUE)
    /// back to its default; returns one text per value replaced, naming the field and the value.
    std::vector<std::string> ResetOutOfRangeValues();
    /// "https://<store host>/store/apps/details?id=com.zorv.pawbolt", the host from the settings.
    static std::string DefaultStoreUrl();
    /// A host name setting (letters, digits, dots, hyphens, an optional port); anything else is
    /// logged as a warning naming the setting, and the fallback is used.
    static std::string HostSetting(const char* key, const char* fallback);

    template <class V> void VisitFields(V& v) {
        v("version", version);
        v("maxLeaderbordItems", maxLeaderbordItems);
        v("sessionsToSkipIntro", sessionsToSkipIntro);
        v("storeUrl", storeUrl);
        v("pickUpsValue", pickUpsValue);
    }
};

} // namespace Services::RemoteConfigs
