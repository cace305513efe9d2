#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/menus/UIScreen.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class GridLayoutGroup;
class RectTransform;
class Canvas;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace Zorv::Tools::MoreGames {
class MoreGames;
}

/// The more-games screen: the maker's other games (the catalogue's grid, MoreGames) pop in one
/// after another, from the last to the first. While the catalogue loads a spinner turns; a
/// catalogue with no games, or one that cannot be had (offline, the service down), shows an
/// honest notice with a retry button. The wheel, a drag (mouse or finger) and the focus of the
/// keys and the game-pad scroll a grid taller than its view; a short last row sits in the middle.
class MoreGamesScreen final : public UIScreen {
public:
    /// Scale change per second of the pop (straight-line distance in scale space).
    static constexpr float POP_SPEED = 5.5f;
    /// Seconds of game time between two items' pops.
    static constexpr float POP_GAP = 0.05f;
    /// Rows one notch of the mouse wheel scrolls.
    static constexpr float WHEEL_ROWS = 1.0f;

    // Set in the scene.
    engine::Ref<engine::Canvas> _moreGamesScreen;
    engine::Ref<Zorv::Tools::MoreGames::MoreGames> _moreGames;
    engine::Vector3 _topItemScale{1.1f, 1.1f, 0.0f};
    /// The "no games to show" notice, shown when the catalogue has none.
    engine::Ref<engine::GameObject> _emptyNotice;
    /// The notice shown when the catalogue cannot be had and the grid is empty, with its text.
    engine::Ref<engine::GameObject> _errorNotice;
    engine::Ref<engine::Text> _errorText;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Scrolls by the wheel, and brings an entry that has just got the keyboard or game-pad focus
    /// into the scroll view.
    void Update() override;
    /// Scrolls the grid by rows (positive: further down the grid), within its ends.
    void ScrollBy(float rows);
    /// How far the grid is scrolled up from its top (canvas units).
    float scrollOffset() const;
    void SwitchScreen() override;
    /// Sets every item's scale to zero (before the entrance, and when the catalogue changes);
    /// while the screen shows, the entrance plays again for the new items.
    void HideMoreGames(bool succes);
    /// The notices' retry button: asks for the catalogue again.
    void Retry();
    bool isAnimating() const { return _animating; }

private:
    engine::Routine AnimateItems();
    engine::Routine AnimateItem(engine::Ref<engine::Transform> item);
    void StopAllCoroutinesAndHideItems();
    void OnCatalogueLoaded(bool isNew);
    void OnCatalogueError(std::string error);
    void ShowNotices();
    std::vector<engine::Ref<engine::Transform>> Items() const;
    void FocusFirstItem();
    /// The grid's layout and the view it scrolls in; false when the scene lacks either.
    bool GridParts(engine::GridLayoutGroup*& layout, engine::RectTransform*& view) const;
    void FollowFocus();

    std::vector<engine::RoutineHandle> _itemCoroutines;
    engine::RoutineHandle _animCoroutine{};
    bool _animating = false;
    bool _failed = false;
    /// The focused entry the grid last scrolled to: the wheel or a drag may then take it out of
    /// view, and only a new focus brings the grid back to it.
    engine::Ref<engine::Button> _followed;
};
