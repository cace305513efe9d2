/*
 * Shows a short message on a panel and counts its time down in unscaled seconds, so slowed game
 * time does not stretch it; another message starts the full wait again.
 */
#include "game/menus/SkinsNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

void SkinsNotice::Show(const std::string& text) {
    if (label)
        label->SetText(text);
    if (panel)
        panel->SetActive(true);
    _left = SHOW_SECONDS;
}

bool SkinsNotice::shown() const { return panel && panel->activeSelf(); }

void SkinsNotice::Update() {
    if (_left <= 0.0f)
        return;
    _left -= engine::Time::unscaledDeltaTime();
    if (_left <= 0.0f && panel)
        panel->SetActive(false);
}
