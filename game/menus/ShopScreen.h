#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/menus/UIScreen.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class Canvas;
class GameObject;
class ParticleSystem;
class Text;
} // namespace engine

class StoreItem;

/// A reward the shop gives: its product id and the coins it adds.
struct BuyInfo {
    std::string ProductId;
    int RewardAmount = 0;
};

/// The shop: free coins for rewarded videos, three per eight-hour period that starts with the
/// first video watched. A watched video adds the coins, saves, bursts coins and plays a sound;
/// the pop-up shows the progress and the result.
class ShopScreen final : public UIScreen {
public:
    static constexpr const char* _adsId = "Advertisement";
    /// Seconds of game time between the press and the video request (the pop-up appears first).
    static constexpr float REQUEST_DELAY = 1.0f;

    // Set in the scene.
    engine::Ref<engine::Canvas> _shopScreen;
    engine::Ref<engine::GameObject> _shopMask;
    engine::Ref<engine::Animator> _screenAnimator;
    BuyInfo _adRewadInfo;
    engine::Ref<engine::ParticleSystem> _particles;
    std::vector<engine::Ref<StoreItem>> _storeItems;
    /// "N of 3 videos left" under the item (or the wait), kept up to date with the item.
    engine::Ref<engine::Text> _videosLeftText;

    /// The player asked for a video (before it is requested).
    engine::Event<> PlayerBuying;
    /// The outcome: success and the coins of the reward.
    engine::Event<bool, int> Purchased;

    void SwitchScreen() override;
    /// The free-coins item was pressed.
    void ShowRewardAd();
    /// The ads manager's answer: true when the video was watched to the end.
    void RewardAdResult(bool result);
    /// The ads manager could not show a video.
    void AdFail(const std::string& message);
    void TurnOnPartices(const std::string& productId);
    /// Counts one watched video; the first of a period starts the period.
    void RewardVideoPlayed();
    /// Brings the free-coins item up to date with the player's counter and period.
    void CheckRewardVideoItem();
    void TurnOnMask();
    void PlayPopUpSound();

    /// The free-coins item, or nullptr.
    StoreItem* RewardItem() const;
    /// Videos watched to the end, and requests made, since the scene began (the report).
    int videosWatched() const { return _watched; }
    bool isRequesting() const { return _requesting; }

    void Awake() override;

private:
    engine::Routine ProcessAdShow();
    void Finish(bool success);

    bool _requesting = false;
    int _watched = 0;
};
