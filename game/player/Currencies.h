#pragma once

namespace ZorvGames::InnerPlayer {

/// The player's coin balance. Only the progress manager changes it.
class Currencies {
public:
    int Coins = 0;

    template <class V> void VisitFields(V& v) { v("Coins", Coins); }
};

} // namespace ZorvGames::InnerPlayer
