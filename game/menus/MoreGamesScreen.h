#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/menus/UIScreen.h"

#include <vector>

namespace engine {
class Canvas;
class GameObject;
class Transform;
} // namespace engine

/// The more-games screen: the maker's other games pop in one after another, from the last to the
/// first. Until the catalogue is filled it shows that there are no games to show.
class MoreGamesScreen final : public UIScreen {
public:
    /// Scale change per second of the pop (straight-line distance in scale space).
    static constexpr float POP_SPEED = 5.5f;
    /// Seconds of game time between two items' pops.
    static constexpr float POP_GAP = 0.05f;

    // Set in the scene.
    engine::Ref<engine::Canvas> _moreGamesScreen;
    engine::Vector3 _topItemScale{1.1f, 1.1f, 0.0f};
    /// The catalogue's items; empty until the catalogue loads.
    std::vector<engine::Ref<engine::Transform>> gamesItems;
    /// The "no games to show" notice, shown while there are no items.
    engine::Ref<engine::GameObject> _emptyNotice;

    void SwitchScreen() override;
    /// Sets every item's scale to zero (before the entrance, and when the catalogue changes).
    void HideMoreGames(bool succes);
    bool isAnimating() const { return _animating; }

private:
    engine::Routine AnimateItems();
    engine::Routine AnimateItem(engine::Ref<engine::Transform> item);
    void StopAllCoroutinesAndHideItems();

    bool _animating = false;
};
