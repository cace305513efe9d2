/*
 * Switches a shop item between pressable and covered, and runs its countdown as a routine that
 * wakes once a second. StartTimer sets the waiting look and starts the routine; at the end of the
 * period the routine turns the button on, resets the reward video counts and then calls back.
 * StartTimer does not cover the button itself, so that takes a separate TurnOffButton.
 */
#include "game/menus/StoreItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/MenuKit.h"
#include "game/player/ProgressManager.h"

#include <algorithm>
#include <cstdio>

using Player::ProgressManager;

void StoreItem::TurnOnButton() {
    if (ButtonEventTrigger)
        ButtonEventTrigger->SetInteractable(true);
    if (ButtonDeactivated)
        ButtonDeactivated->SetActive(false);
    SetLook(Look::Available);
}

// Leaves the look alone, unlike TurnOnButton, because a covered item may be either watching or
// counting down.
void StoreItem::TurnOffButton() {
    if (ButtonEventTrigger)
        ButtonEventTrigger->SetInteractable(false);
    if (ButtonDeactivated)
        ButtonDeactivated->SetActive(true);
}

void StoreItem::SetLook(Look look) {
    _look = look;
    if (!LookImage)
        return;
    const std::string& art = look == Look::Available  ? availableArt
                             : look == Look::Watching ? watchingArt
                                                      : countingDownArt;
    // A look without art keeps the sprite that is already there, though _look has changed.
    if (!art.empty())
        LookImage->SetSprite(MenuKit::LoadSprite(art));
}

void StoreItem::StartTimer(std::int64_t lastTime, std::function<void()> callback) {
    // One countdown at a time: an older routine left running would go on writing its own time into
    // PriceText.
    if (_counting)
        StopRoutine(_timer);
    _counting = true;
    SetLook(Look::CountingDown);
    _timer = StartRoutine(RefreshTimer(lastTime, std::move(callback)));
}

std::int64_t StoreItem::GetTimeTillRefresh(std::int64_t lastTime) {
    return lastTime - ProgressManager::GetNowTimestampSeconds();
}

// At now = 1000 a stored end of 50000 becomes 29800 (1000 + 28800), while an end of 20000 stays as
// it is.
std::int64_t StoreItem::KeepWithinOnePeriod(std::int64_t periodEnd, std::int64_t now) {
    return std::min(periodEnd, now + REFRESH_PERIOD);
}

std::string StoreItem::SecondsToHHMMSS(std::int64_t seconds) {
    const std::int64_t s = std::max<std::int64_t>(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>((s / 3600) % 24),
                  static_cast<int>((s / 60) % 60), static_cast<int>(s % 60));
    return text;
}

engine::Routine StoreItem::RefreshTimer(std::int64_t lastTime, std::function<void()> callback) {
    while (true) {
        const std::int64_t now = ProgressManager::GetNowTimestampSeconds();
        const std::int64_t kept = KeepWithinOnePeriod(lastTime, now);
        if (kept != lastTime) {
            // The clock went back during the wait: the period now ends one period from now, and
            // the record says so too, so reopening the shop does not lengthen it again.
            lastTime = kept;
            ProgressManager::playerData().RewardCoinsLastTime = kept;
            ProgressManager::SaveAll(false);
        }
        const std::int64_t left = GetTimeTillRefresh(lastTime);
        // An end already in the past leaves on the first pass, before any wait.
        if (left <= 0)
            break;
        if (PriceText)
            PriceText->SetText(SecondsToHHMMSS(left));
        co_await engine::WaitForSeconds{1.0f};
    }
    // Cleared before the callback runs, so a callback that calls StartTimer does not stop the very
    // routine it is called from.
    _counting = false;
    if (PriceText)
        PriceText->SetText("FREE");
    TurnOnButton();
    ProgressManager::playerData().ResetRewardVideoCounts();
    if (callback)
        callback();
}
