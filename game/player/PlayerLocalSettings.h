#pragma once

namespace ZorvGames::InnerPlayer {

/// The player's own settings, kept in the player record.
class PlayerLocalSettings {
public:
    bool SoundsOn = true;
    bool MusicOn = true;
    bool Notifications = true;
    /// Set once the player skipped the intro comic.
    bool ComicSkiped = false;
    /// A CharacterSkin value: the skin the hero wears.
    int CurrentSkin = 0;

    template <class V> void VisitFields(V& v) {
        v("SoundsOn", SoundsOn);
        v("MusicOn", MusicOn);
        v("Notifications", Notifications);
        v("ComicSkiped", ComicSkiped);
        v("CurrentSkin", CurrentSkin);
    }
};

} // namespace ZorvGames::InnerPlayer
