/*
 * Keeps a card's back picture in step with the player's record by checking it every frame.
 */
#include "game/menus/SkinCardLook.h"

#include "engine/render/SpriteRenderer.h"
#include "game/player/ProgressManager.h"

void SkinCardLook::LateUpdate() {
    if (!back)
        return;
    const auto& player = Player::ProgressManager::playerData();
    // Worn is tested before owned, so the current skin shows as worn whatever the ownership check
    // says.
    const engine::Sprite& want = player.Settings.CurrentSkin == static_cast<int>(Skin) ? worn
                                 : player.CheckOwnedSkin(Skin)                         ? owned
                                                                                       : locked;
    if (!(back->sprite() == want))
        back->SetSprite(want);
}
