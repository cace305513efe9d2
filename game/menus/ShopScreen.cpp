/*
 * Opens and closes the shop and gives coins for watched reward videos. A press enters
 * ShowRewardAd, which shuts out further presses and starts ProcessAdShow; after a delay that
 * routine asks the ads manager for a video, and the answer comes back through RewardAdResult or
 * AdFail. Both end in Finish, the one place that clears _requesting, so every request has to reach
 * it. The videos left and the end of the period live in the player's data, from which
 * CheckRewardVideoItem redraws the item.
 */
#include "game/menus/ShopScreen.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/app/AppController.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/menus/StoreItem.h"
#include "game/player/ProgressManager.h"

using PawBolt::Sounds::SFXSounds;
using Player::ProgressManager;
using Zorv::Audio::SoundsAndMusicHolder;

void ShopScreen::Awake() {
    ExposeOperation("ShowRewardAd", [this] { ShowRewardAd(); });
    ExposeOperation("PlayPopUpSound", [this] { PlayPopUpSound(); });
}

// The item is refreshed before the canvas is switched, so the shop opens with a current label and
// button. The animation trigger fires on opening only.
void ShopScreen::SwitchScreen() {
    _state = !_state;
    CheckRewardVideoItem();
    if (_shopScreen)
        _shopScreen->SetEnabled(_state);
    if (_shopMask)
        _shopMask->SetActive(_state);
    if (_state && _screenAnimator)
        _screenAnimator->SetTrigger("InitMenu");
}

StoreItem* ShopScreen::RewardItem() const {
    for (const auto& item : _storeItems)
        if (item && item->id == _adsId)
            return item.get();
    return nullptr;
}

void ShopScreen::CheckRewardVideoItem() {
    auto& player = ProgressManager::playerData();
    const std::int64_t now = ProgressManager::GetNowTimestampSeconds();
    // A clock set back leaves the period running, but never longer than one period from now.
    const std::int64_t kept = StoreItem::KeepWithinOnePeriod(player.RewardCoinsLastTime, now);
    if (kept != player.RewardCoinsLastTime) {
        player.RewardCoinsLastTime = kept;
        ProgressManager::SaveAll(false);
    }
    StoreItem* item = RewardItem();
    // RewardCoinsLastTime holds the end of the period, not its start. With an end of 1000 the
    // counts stay as they are at now = 1000 and reset at 1001.
    if (player.RewardCoinsLastTime < now)
        player.ResetRewardVideoCounts();
    if (_videosLeftText)
        _videosLeftText->SetText(player.RewardVideoCount > 0
                                     ? std::to_string(player.RewardVideoCount) + " of 3 videos left"
                                     : "No videos left for now");
    if (item == nullptr)
        return;
    if (player.RewardVideoCount > 0) {
        // While a countdown runs, the caption is left as it is.
        if (item->PriceText && !item->isCountingDown())
            item->PriceText->SetText("FREE");
        item->TurnOnButton();
    } else {
        item->StartTimer(player.RewardCoinsLastTime);
        item->TurnOffButton();
    }
}

void ShopScreen::ShowRewardAd() {
    if (_requesting)
        return; // one video at a time: a second press while one is asked for does nothing
    _requesting = true;
    if (_shopMask)
        _shopMask->SetActive(false);
    if (StoreItem* item = RewardItem())
        item->SetLook(StoreItem::Look::Watching);
    PlayerBuying.Invoke();
    StartRoutine(ProcessAdShow());
}

engine::Routine ShopScreen::ProcessAdShow() {
    co_await engine::WaitForSeconds{REQUEST_DELAY};
    AppController* app = AppController::GetInstance();
    Services::Ads::AdsManager* ads = app != nullptr ? app->AdsManager.get() : nullptr;
    if (ads == nullptr) {
        // Failing through AdFail reaches Finish; a bare return would leave _requesting set and
        // block every later press.
        AdFail("no ads manager");
        co_return;
    }
    // The answer can come after this routine has ended, so each callback tests the Ref before it
    // uses the screen.
    engine::Ref<ShopScreen> self = this;
    ads->ShowAd(
        Services::Ads::AdType::RewardedVideo,
        [self](bool watched) {
            if (self)
                self->RewardAdResult(watched);
        },
        [self](std::string state) {
            if (self)
                self->AdFail(state);
        });
}

void ShopScreen::RewardAdResult(bool result) {
    if (!result) {
        Finish(false);
        return;
    }
    ++_watched;
    ProgressManager::AddCoins(_adRewadInfo.RewardAmount);
    ProgressManager::SaveAll(true);
    TurnOnPartices(_adRewadInfo.ProductId);
    SoundsAndMusicHolder::PlaySound(SFXSounds::CoinsBought);
    Finish(true);
}

void ShopScreen::AdFail(const std::string& message) {
    engine::Log::Info("[Shop] no free-coins video: " + message);
    Finish(false);
}

void ShopScreen::Finish(bool success) {
    _requesting = false;
    // Only the Watching look is undone, so another look set in the meantime stays.
    if (StoreItem* item = RewardItem(); item != nullptr && item->look() == StoreItem::Look::Watching)
        item->SetLook(StoreItem::Look::Available);
    // The amount is sent on failure too, so listeners have to check the flag first.
    Purchased.Invoke(success, _adRewadInfo.RewardAmount);
}

// Besides the particles this also counts the video, so a reward with another product id neither
// bursts nor uses one up.
void ShopScreen::TurnOnPartices(const std::string& productId) {
    if (productId != _adsId)
        return;
    engine::ParticleBurst burst;
    if (_particles) {
        burst = _particles->GetBurst(0);
        burst.count = 5;
        _particles->startSpeed = engine::MinMaxFloat(engine::Random::Range(5.0f, 7.0f));
    }
    RewardVideoPlayed();
    CheckRewardVideoItem();
    if (_particles) {
        _particles->SetBurst(0, burst);
        _particles->Play();
    }
}

void ShopScreen::RewardVideoPlayed() {
    auto& player = ProgressManager::playerData();
    // Only the first video of a full count sets the end: with a maximum of 3, going from 3 to 2
    // sets it, while 2 to 1 and 1 to 0 leave it alone.
    if (player.RewardVideoCount == ZorvGames::InnerPlayer::PlayerData::MaxRewardVideoCounts)
        player.RewardCoinsLastTime = ProgressManager::GetNowTimestampSeconds() + StoreItem::REFRESH_PERIOD;
    if (player.RewardVideoCount > 0)
        --player.RewardVideoCount;
}

void ShopScreen::TurnOnMask() {
    if (_shopMask && _state)
        _shopMask->SetActive(true);
}

void ShopScreen::PlayPopUpSound() { SoundsAndMusicHolder::PlaySound(SFXSounds::PopUp); }
