#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/menus/ImageToSkin.h"
#include "game/menus/UIScreen.h"
#include "game/player/LeaderBordData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
class Text;
} // namespace engine

namespace ZorvGames::PlayerSystem::Firebase {
class FirebaseDatabaseManager;
} // namespace ZorvGames::PlayerSystem::Firebase

class LeaderbordObj;

/// The leaderboard screen: the best players of the cloud leaderboard from the highest score
/// down, each row with place, name, score and the hero in that player's skin; the player's own
/// row highlighted, and his own place added below the list when he ranks lower. Rows pop in one
/// after another. It asks the cloud database twice when shown (the top entries, and the player's
/// place from a count, never a download of everyone above him) and builds the rows when both
/// answers are in. Offline, signed out or without an answer it says so and offers a retry; a slow
/// answer shows a spinner. Keys, the wheel, a drag and the game-pad scroll the list.
class LeaderbordScreen final : public UIScreen {
public:
    using Database = ZorvGames::PlayerSystem::Firebase::FirebaseDatabaseManager;
    /// Seconds of game time between two rows' pops.
    static constexpr float ITEM_DELAY = 0.05f;
    /// Seconds of real time without an answer before the spinner shows.
    static constexpr float SPINNER_DELAY = 0.3f;
    /// Seconds of real time without an answer before the screen gives up and offers a retry
    /// (a little longer than a request's own time-out).
    static constexpr float ANSWER_TIMEOUT = 12.0f;
    /// Rows one notch of the mouse wheel scrolls.
    static constexpr float WHEEL_ROWS = 1.0f;

    /// What the screen shows.
    enum class View { Hidden, Loading, Rows, Empty, Offline, SignedOut, Failed };

    // Set in the scene.
    engine::Ref<engine::Canvas> _leaderbordScreen;
    engine::Ref<engine::GameObject> _scrollViewMask;
    engine::Ref<engine::RectTransform> _leaderBordParent;
    engine::Prefab _objPrefab;
    /// Scene data that no behaviour reads.
    engine::Vector3 _topItemScale{1.0f, 1.0f, 1.0f};
    float _animDelay = ITEM_DELAY;
    std::vector<engine::RoutineHandle> _itemCoroutines;
    std::vector<ImageToSkin> _zezudIcons;
    /// The viewport the list scrolls in, and the height of one row with its gap (canvas units).
    engine::Ref<engine::RectTransform> _viewport;
    float _rowStep = 120.0f;
    /// The spinner, and the notice (title, line, retry button) of the states without rows.
    engine::Ref<engine::GameObject> _spinner;
    engine::Ref<engine::GameObject> _notice;
    engine::Ref<engine::Text> _noticeTitle;
    engine::Ref<engine::Text> _noticeText;
    engine::Ref<engine::GameObject> _retryButton;

    void SwitchScreen() override;
    /// Asks for the top entries and the player's place.
    void Init();
    /// The picture of that skin, or nullptr when no entry has one.
    const engine::Sprite* GetZezudImage(int skin) const;
    /// The top entries arrived (highest first; no list when the leaderboard is empty).
    void GetLeaderbord(const std::optional<std::vector<LeaderBordData>>& data);
    /// The player's own entry and place arrived (no entry and -1 when he has none).
    void GetPlayerLeaderbordData(const std::optional<LeaderBordData>& entry, std::int64_t place);
    /// The arrival gate: the rows are built when the second answer is in.
    void TryToShowData();
    void SpawnLeaderbord();
    void InstantiateLeaderbordObject(const LeaderBordData& data, std::int64_t rank);
    /// The retry button: asks again.
    void Retry();
    /// Scrolls the list by rows (positive: further down the list), within its ends.
    void ScrollBy(float rows);

    View view() const { return _view; }
    const std::vector<engine::Ref<LeaderbordObj>>& items() const { return _leaderBordItems; }
    bool isAnimating() const { return static_cast<bool>(_animCoroutine); }
    /// The content's scroll offset from the top (canvas units).
    float scrollOffset() const;

    /// Where the screen finds the cloud database (null: none, the screen shows it is offline).
    /// Unset, it is the cloud login manager's (FirebaseManager::instance); tests hand in their
    /// own. An empty function goes back to the manager's.
    static void SetDatabaseSource(std::function<Database*()> source);

    void Awake() override;
    void Update() override;

private:
    engine::Routine AnimateBordItems();
    void ClearItems();
    void ShowState(View view);
    void OnRequestFailed(bool topList, const std::optional<std::string>& error);
    void StopAnimation();

    std::optional<std::vector<LeaderBordData>> _leaderBorddata;
    /// The player's own entry and place (the count stands for the list of every entry above him).
    struct PlayerPlace {
        std::optional<LeaderBordData> entry;
        std::int64_t place = -1;
    };
    PlayerPlace _playerLeaderBordInfo;
    std::vector<engine::Ref<LeaderbordObj>> _leaderBordItems;
    engine::RoutineHandle _animCoroutine;
    bool _isReadyToShow = false;

    View _view = View::Hidden;
    /// Answers of an earlier request (before a hide, a retry or a time-out) are dropped.
    std::uint64_t _request = 0;
    double _askedAt = 0.0;
};
