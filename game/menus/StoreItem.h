#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace engine

/// One item of the shop: its caption, the button that makes it pressable and the cover shown
/// while it cannot be pressed. The free-coins item counts down to the end of its period here.
class StoreItem final : public engine::Component {
public:
    /// Length of a free-coins period, in seconds.
    static constexpr std::int64_t REFRESH_PERIOD = 8 * 60 * 60;

    /// How the free-coins item looks: a video to watch, one being shown, or the wait.
    enum class Look { Available, Watching, CountingDown };

    // Set in the scene.
    engine::Ref<engine::Text> PriceText;
    std::string id;
    engine::Ref<engine::Button> ButtonEventTrigger;
    engine::Ref<engine::GameObject> ButtonDeactivated;
    /// The picture that shows the item's look, with one sprite per look (art paths).
    engine::Ref<engine::Image> LookImage;
    std::string availableArt;
    std::string watchingArt;
    std::string countingDownArt;

    void TurnOnButton();
    void TurnOffButton();
    /// Starts (or restarts) the countdown to lastTime (whole Unix seconds, UTC); the callback,
    /// when given, runs once the period has ended.
    void StartTimer(std::int64_t lastTime, std::function<void()> callback = {});
    /// lastTime minus now, in whole seconds.
    static std::int64_t GetTimeTillRefresh(std::int64_t lastTime);
    /// "H:MM:SS" of the span's hours (0 to 23, days dropped), minutes and seconds: 3725 gives
    /// "1:02:05". A negative span shows as 0:00:00.
    static std::string SecondsToHHMMSS(std::int64_t seconds);
    /// A period end at most one period after now: a clock set back (or a stored end from the
    /// future) never locks the item for longer than one period.
    static std::int64_t KeepWithinOnePeriod(std::int64_t periodEnd, std::int64_t now);
    void SetLook(Look look);
    Look look() const { return _look; }
    bool isCountingDown() const { return _counting; }

private:
    engine::Routine RefreshTimer(std::int64_t lastTime, std::function<void()> callback);

    engine::RoutineHandle _timer;
    bool _counting = false;
    Look _look = Look::Available;
};
