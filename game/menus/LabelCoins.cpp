/*
 * Writes the stored coin count into a text on the first enable, then rewrites it on each coin
 * change until destruction.
 */
#include "game/menus/LabelCoins.h"

#include "engine/ui/Text.h"
#include "game/player/ProgressManager.h"

#include <string>

using Player::ProgressManager;

void LabelCoins::OnEnable() {
    // A second pass would add the listener again.
    if (_started)
        return;
    _started = true;
    OnCoinsChanged(ProgressManager::playerData().Currencies.Coins);
    ProgressManager::OnCoinsChanged.Add(this, &LabelCoins::OnCoinsChanged);
}

void LabelCoins::OnDestroy() { ProgressManager::OnCoinsChanged.Remove(this, &LabelCoins::OnCoinsChanged); }

void LabelCoins::OnCoinsChanged(int coins) {
    if (_coinsText)
        _coinsText->SetText(std::to_string(coins));
}
