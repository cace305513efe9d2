/*
 * Shows the figure that wears the chosen skin, hides the others and raises SkinResolved for it,
 * falling back on the default figure.
 */
#include "game/run/MainSceneSkinResolver.h"

#include "engine/core/GameObject.h"
#include "game/player/ProgressManager.h"
#include "game/run/GameSkinObject.h"

int MainSceneSkinResolver::ChosenSkin() {
    return skinOverride ? *skinOverride : Player::ProgressManager::playerData().Settings.CurrentSkin;
}

void MainSceneSkinResolver::ResolveSkin() {
    const auto chosen = static_cast<ZorvGames::InnerPlayer::CharacterSkin>(ChosenSkin());
    for (const auto& figure : _kittens) {
        if (!figure)
            continue;
        if (figure->Skin == chosen) {
            figure->gameObject().SetActive(true);
            if (SkinResolved.HasSubscribers())
                SkinResolved.Invoke(*figure);
            // Emptying the list keeps a second matching figure from raising the event again, and
            // lets the check after the loop read remaining subscribers as no match found.
            // Listeners must therefore subscribe before ResolveSkin runs.
            SkinResolved.Clear();
        } else {
            figure->gameObject().SetActive(false);
        }
    }
    // No figure wears the chosen skin: the default one stands in.
    if (SkinResolved.HasSubscribers() && _defaultSkin) {
        _defaultSkin->gameObject().SetActive(true);
        SkinResolved.Invoke(*_defaultSkin);
        SkinResolved.Clear();
    }
}
