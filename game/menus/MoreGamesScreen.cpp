/*
 * Runs a screen that shows a catalogue of games as a grid of items which pop in one by one.
 * Enabling it subscribes to the catalogue and asks for a load; the result either restarts the
 * entrance or leads to a notice, and opening the screen replays the entrance with what is already
 * there. The shown state inherited from the base decides whether items animate, notices appear and
 * scrolling works. The running routines are kept as handles, so each restart first stops the old
 * ones and shrinks the items to nothing. While shown, the wheel and a change of focus both move
 * the grid by its anchored y.
 */
#include "game/menus/MoreGamesScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/more_games/GameItem.h"
#include "game/more_games/MoreGames.h"

#include <algorithm>

using Zorv::Tools::MoreGames::GameItem;

namespace {
// Goes at most one step along the straight line and returns the target itself once it is within
// reach, so the exact comparison in AnimateItem can end. The zero-length test keeps the division
// below from dividing by zero.
engine::Vector3 MoveTowards(engine::Vector3 from, engine::Vector3 to, float step) {
    const engine::Vector3 d = to - from;
    const float length = d.magnitude();
    if (length <= step || length == 0.0f)
        return to;
    return from + d * (step / length);
}
} // namespace

void MoreGamesScreen::Awake() {
    ExposeOperation("Retry", [this] { Retry(); });
}

void MoreGamesScreen::OnEnable() {
    _itemCoroutines.clear();
    if (!_moreGames)
        return;
    // Subscribed before the load is asked for, so a result raised during the call itself is not
    // missed.
    _moreGames->OnDataSucces.Add(this, &MoreGamesScreen::OnCatalogueLoaded);
    _moreGames->OnDataError.Add(this, &MoreGamesScreen::OnCatalogueError);
    _moreGames->LoadGames();
}

void MoreGamesScreen::OnDisable() {
    if (!_moreGames)
        return;
    // Undoes the subscriptions of OnEnable, so enabling the screen again does not leave two of
    // each.
    _moreGames->OnDataSucces.Remove(this, &MoreGamesScreen::OnCatalogueLoaded);
    _moreGames->OnDataError.Remove(this, &MoreGamesScreen::OnCatalogueError);
}

std::vector<engine::Ref<engine::Transform>> MoreGamesScreen::Items() const {
    std::vector<engine::Ref<engine::Transform>> items;
    if (!_moreGames)
        return items;
    // Entries whose object is gone are skipped, so the result can be shorter than the catalogue's
    // list. Its order is the list's, not necessarily that of the grid.
    for (const auto& item : _moreGames->gamesItems)
        if (item)
            items.emplace_back(&item->transform());
    return items;
}

void MoreGamesScreen::OnCatalogueLoaded(bool isNew) {
    // Cleared before HideMoreGames, which refreshes the notices from this flag.
    _failed = false;
    HideMoreGames(isNew);
}

void MoreGamesScreen::HideMoreGames(bool) {
    // The old entrance has to end first, or its routines would go on growing items that were just
    // hidden.
    StopAllCoroutinesAndHideItems();
    ShowNotices();
    // A catalogue that arrives while the screen shows pops in at once rather than waiting for the
    // next visit.
    if (_state) {
        // Raised before the routine starts, because AnimateItems lowers it itself when there are
        // no items.
        _animating = true;
        _animCoroutine = StartRoutine(AnimateItems());
    }
}

void MoreGamesScreen::OnCatalogueError(std::string error) {
    _failed = true;
    // The text is written even if older items still fill the grid; the notice itself then stays
    // hidden.
    if (_errorText)
        _errorText->SetText("It could not be fetched: " + error + ".");
    ShowNotices();
}

void MoreGamesScreen::ShowNotices() {
    // Both notices need a shown screen, an empty grid and no load under way; the failure flag
    // picks between them, so they are never up together.
    const bool empty = Items().empty();
    const bool loading = _moreGames && _moreGames->isLoading();
    if (_emptyNotice)
        _emptyNotice->SetActive(_state && empty && !loading && !_failed);
    if (_errorNotice)
        _errorNotice->SetActive(_state && empty && !loading && _failed);
    // With a notice up, the keys and the game-pad start on its retry button.
    for (const auto& notice : {_emptyNotice, _errorNotice}) {
        engine::FocusNavigator* navigator = engine::FocusNavigator::current();
        if (!notice || !notice->activeSelf() || navigator == nullptr)
            continue;
        const auto buttons = notice->GetComponentsInChildren<engine::Button>();
        if (!buttons.empty())
            navigator->Select(buttons.front());
    }
}

void MoreGamesScreen::Retry() {
    if (!_moreGames)
        return;
    _failed = false;
    // The load is asked for before the notices are refreshed, because they depend on isLoading.
    // The other way round, a retry after a failure would bring up the empty notice, the flag being
    // already cleared.
    _moreGames->LoadGames();
    ShowNotices();
}

void MoreGamesScreen::SwitchScreen() {
    // Flipped first: the notices and HideMoreGames below act on the new state.
    _state = !_state;
    if (_moreGamesScreen)
        _moreGamesScreen->SetEnabled(_state);
    ShowNotices();
    if (_state) {
        // Each visit starts at the top of the grid.
        if (_moreGames && _moreGames->Grid)
            _moreGames->Grid->SetAnchoredPosition({_moreGames->Grid->anchoredPosition().x, 0.0f});
        // Forgetting the last followed entry lets the focus scroll the grid again on this visit,
        // even if it is still on the same entry.
        _followed.reset();
        HideMoreGames(true);
    } else {
        StopAllCoroutinesAndHideItems();
    }
}

void MoreGamesScreen::StopAllCoroutinesAndHideItems() {
    // The routine that launches the pops is stopped before the pops, so it cannot add another one
    // to the list being cleared.
    if (_animCoroutine != engine::RoutineHandle{})
        StopRoutine(_animCoroutine);
    _animCoroutine = {};
    for (const auto& handle : _itemCoroutines)
        StopRoutine(handle);
    _itemCoroutines.clear();
    _animating = false;
    for (const auto& item : Items())
        item->SetLocalScale({0.0f, 0.0f, 0.0f});
}

// The view is the grid's direct parent. The two pointers are fit for use only when the result is
// true, since one may be found without the other.
bool MoreGamesScreen::GridParts(engine::GridLayoutGroup*& layout, engine::RectTransform*& view) const {
    if (!_moreGames || !_moreGames->Grid)
        return false;
    engine::Transform& grid = _moreGames->Grid->transform();
    layout = grid.gameObject().GetComponent<engine::GridLayoutGroup>();
    view = grid.parent() != nullptr ? grid.parent()->gameObject().GetComponent<engine::RectTransform>()
                                    : nullptr;
    return layout != nullptr && view != nullptr;
}

float MoreGamesScreen::scrollOffset() const {
    return _moreGames && _moreGames->Grid ? _moreGames->Grid->anchoredPosition().y : 0.0f;
}

void MoreGamesScreen::ScrollBy(float rows) {
    engine::GridLayoutGroup* layout = nullptr;
    engine::RectTransform* view = nullptr;
    if (!GridParts(layout, view))
        return;
    engine::RectTransform* grid = _moreGames->Grid.get();
    const float step = layout->cellSize().y + layout->spacing().y;
    // The furthest scroll, held at zero for a grid shorter than its view, which also keeps the
    // clamp's bounds in order. With cells of 200, spacing 20, a grid of 900 and a view of 600, the
    // end is 300, so one row down from 220 stops at 300 instead of 440.
    const float end = std::max(0.0f, grid->rect().height - view->rect().height);
    engine::Vector2 at = grid->anchoredPosition();
    at.y = std::clamp(at.y + rows * step, 0.0f, end);
    grid->SetAnchoredPosition(at);
    // A glide left over from a drag would carry on past the wheel's rows.
    if (auto* scroll = view->gameObject().GetComponent<engine::ScrollRect>())
        scroll->StopMovement();
}

void MoreGamesScreen::Update() {
    if (!_state || !_moreGames || !_moreGames->Grid)
        return;
    const float wheel = engine::Input::mouseScrollDelta().y;
    if (wheel != 0.0f && !Items().empty())
        ScrollBy(-wheel * WHEEL_ROWS); // turned away from the player: up the grid
    FollowFocus();
}

void MoreGamesScreen::FollowFocus() {
    // Relies on Update having checked the catalogue and its grid, which are used below without
    // another test.
    engine::FocusNavigator* navigator = engine::FocusNavigator::current();
    engine::Button* selected = navigator != nullptr ? navigator->selected() : nullptr;
    if (selected == _followed.get())
        return;
    // Noted before the checks below, so a focus outside the grid counts as well: going to the back
    // button and returning to the same entry scrolls to it again.
    _followed = selected;
    engine::GridLayoutGroup* layout = nullptr;
    engine::RectTransform* view = nullptr;
    engine::RectTransform* grid = _moreGames->Grid.get();
    if (selected == nullptr || !GridParts(layout, view) ||
        selected->transform().parent() != &grid->transform())
        return;
    // The focused entry's row, from the grid's top; the grid scrolls up by its anchored y.
    const int row = selected->transform().GetSiblingIndex() / std::max(1, layout->columnCount());
    // With padding 20, cells of 200, spacing 20 and three columns, the entry at index 6 is in row
    // 2 and spans 460 to 660. In a view of 600 scrolled to 0 its bottom is cut off, so the grid
    // moves to 660 + 20 - 600 = 80.
    const float top =
        layout->padding().top + static_cast<float>(row) * (layout->cellSize().y + layout->spacing().y);
    const float bottom = top + layout->cellSize().y;
    const float height = view->rect().height;
    engine::Vector2 at = grid->anchoredPosition();
    // Scrolls only as far as needed, with the padding included, so the first row brings the grid
    // back to exactly 0. An entry wholly in view moves nothing.
    if (top - at.y < 0.0f)
        at.y = top - layout->padding().top;
    else if (bottom - at.y > height)
        at.y = bottom + layout->padding().bottom - height;
    else
        return;
    grid->SetAnchoredPosition(at);
}

void MoreGamesScreen::FocusFirstItem() {
    // The keys and the game-pad start on the grid's first entry rather than on the back button.
    engine::FocusNavigator* navigator = engine::FocusNavigator::current();
    if (navigator == nullptr || !_moreGames || _moreGames->gamesItems.empty())
        return;
    engine::Button* selected = navigator->selected();
    // A focus already on an entry is left where the player put it.
    if (selected != nullptr && selected->GetComponent<GameItem>() != nullptr)
        return;
    // The first entry is the one with the lowest sibling index, the same order FollowFocus counts
    // rows by.
    engine::Transform* first = nullptr;
    for (const auto& item : Items())
        if (first == nullptr || item->GetSiblingIndex() < first->GetSiblingIndex())
            first = item.get();
    if (first != nullptr)
        if (auto* button = first->gameObject().GetComponent<engine::Button>())
            navigator->Select(button);
}

engine::Routine MoreGamesScreen::AnimateItems() {
    // Works on its own list of references, so the indices stay valid across the waits even if the
    // catalogue's list changes.
    const auto items = Items();
    if (items.empty()) {
        _animating = false;
        _animCoroutine = {};
        co_return;
    }
    FocusFirstItem();
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        _itemCoroutines.push_back(StartRoutine(AnimateItem(items[static_cast<std::size_t>(i)])));
        // Every second pop is heard: with five items those at 4, 2 and 0, so the last one to
        // appear always has a sound.
        if (i % 2 == 0)
            Zorv::Audio::SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::PopUp);
        co_await engine::WaitForSeconds{POP_GAP};
    }
    // The flag covers the launching of the pops, not their end: the last items may still be
    // growing when it falls.
    _animating = false;
    _animCoroutine = {};
}

// Grows to the top scale, then settles at one. From zero to {1.1, 1.1, 0} is a distance of about
// 1.56, or 0.28 seconds at 5.5 per second; the way back to one takes about 0.18 more. The item is
// tested again after each wait, since it may be destroyed in between.
engine::Routine MoreGamesScreen::AnimateItem(engine::Ref<engine::Transform> item) {
    const engine::Vector3 one{1.0f, 1.0f, 1.0f};
    for (const engine::Vector3 target : {_topItemScale, one}) {
        while (item && item->localScale() != target) {
            co_await engine::NextFrame{};
            if (item)
                item->SetLocalScale(
                    MoveTowards(item->localScale(), target, POP_SPEED * engine::Time::deltaTime()));
        }
    }
}
