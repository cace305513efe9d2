/*
 * Shows and hides the leaderboard, fetches its data and builds its rows. SwitchScreen toggles the
 * screen; showing it runs Init, which sends two requests whose answers meet in TryToShowData, and
 * the second arrival makes SpawnLeaderbord create the rows and start their animation. The request
 * number ties answers to the Init that asked for them, so raising it cancels whatever is still on
 * the way. ClearItems has to run before another Init, because it also resets the arrival gate.
 * ShowState keeps the view, the notice and the retry button in step.
 */
#include "game/menus/LeaderbordScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/cloud/FirebaseDatabaseManager.h"
#include "game/cloud/FirebaseManager.h"
#include "game/menus/LeaderbordObj.h"
#include "game/player/ProgressManager.h"

#include <algorithm>
#include <limits>

using Player::ProgressManager;

namespace {
// One source shared by every screen. Being a static inside a function, it is constructed on first
// use, so it can be set at any point of start-up.
std::function<LeaderbordScreen::Database*()>& Source() {
    static std::function<LeaderbordScreen::Database*()> source;
    return source;
}
} // namespace

void LeaderbordScreen::SetDatabaseSource(std::function<Database*()> source) { Source() = std::move(source); }

void LeaderbordScreen::Awake() {
    ExposeOperation("Retry", [this] { Retry(); });
}

void LeaderbordScreen::SwitchScreen() {
    // The same call shows and hides, so callers have to keep their calls paired.
    _state = !_state;
    if (_leaderbordScreen)
        _leaderbordScreen->SetEnabled(_state);
    if (_scrollViewMask)
        _scrollViewMask->SetActive(_state);
    if (_state) {
        Init();
        return;
    }
    // The routine stops before its rows are destroyed, and the gate is reset for the next showing.
    StopAnimation();
    ClearItems();
    // A late answer finds the screen hidden and builds nothing.
    ++_request;
    ShowState(View::Hidden);
}

void LeaderbordScreen::Init() {
    // The callbacks carry this number. Showing, hiding and showing again takes it from 0 to 1, 2
    // and 3, so an answer that carries 1 no longer matches.
    const std::uint64_t request = ++_request;
    _askedAt = engine::Time::realtimeSinceStartup();
    // Each fetch starts at the top of the list; only the vertical offset is reset.
    if (_leaderBordParent)
        _leaderBordParent->SetAnchoredPosition({_leaderBordParent->anchoredPosition().x, 0.0f});
    // The cloud login manager's database unless another source was handed in.
    using ZorvGames::PlayerSystem::Firebase::FirebaseManager;
    // A source that was handed in wins even when it returns null, which then leads to the offline
    // notice instead of falling back to the manager.
    Database* database = Source()                    ? Source()()
                         : FirebaseManager::instance ? &FirebaseManager::instance->DataBase()
                                                     : nullptr;
    if (database == nullptr) {
        ShowState(View::Offline);
        return;
    }
    const std::string userId = ProgressManager::playerData().UserId;
    if (userId.empty()) {
        ShowState(View::SignedOut);
        return;
    }
    // The view has to be Loading before the requests go out: a request that fails at once sets its
    // own view, which must not be overwritten.
    ShowState(View::Loading);
    engine::Ref<LeaderbordScreen> self = this;
    // True only while the screen still exists and no hide, retry, time-out or failed top list has
    // raised the number.
    const auto current = [self, request] { return self && self->_request == request; };
    // The top entries: the highest maxLeaderbordItems, from the largest float value down.
    database->GetFirstNValuesFrom(
        ProgressManager::gameData().maxLeaderbordItems,
        static_cast<double>(std::numeric_limits<float>::max()), false,
        [self, current](const std::optional<std::vector<LeaderBordData>>& data) {
            if (current())
                self->GetLeaderbord(data);
        },
        [self, current](const std::optional<std::string>& error) {
            if (current())
                self->OnRequestFailed(true, error);
        });
    // OnRequestFailed raises the number for a failed top list, so a failure inside the call above
    // is noticed here and the second request is not sent.
    if (!current())
        return; // the first request failed at once (no connection)
    database->GetLeaderbordPlace(
        userId,
        [self, current](const std::optional<LeaderBordData>& entry, std::int64_t place) {
            if (current())
                self->GetPlayerLeaderbordData(entry, place);
        },
        [self, current](const std::optional<std::string>& error) {
            if (current())
                self->OnRequestFailed(false, error);
        });
}

void LeaderbordScreen::OnRequestFailed(bool topList, const std::optional<std::string>& error) {
    const std::string reason = error.value_or("no reason given");
    if (!topList) {
        // The rows can still show; only the player's own place is missing.
        engine::Log::Warning("[Leaderboard] the player's place could not be read: " + reason);
        // Counts as the second arrival; without it the gate would stay shut and the top list would
        // never show.
        GetPlayerLeaderbordData(std::nullopt, -1);
        return;
    }
    engine::Log::Warning("[Leaderboard] the leaderboard could not be read: " + reason);
    // Drops the place answer that may still be on the way, so that it cannot reach the gate while
    // the notice is up.
    ++_request;
    // The database refuses a reader without a valid sign-in: that is being signed out, not a
    // cloud that failed.
    const bool refused = reason.find("Permission denied") != std::string::npos ||
                         reason.find("auth token") != std::string::npos;
    // Only the exact text "No Internet" means offline; a refusal is found anywhere in the text,
    // and everything else counts as failed.
    ShowState(reason == "No Internet" ? View::Offline : refused ? View::SignedOut : View::Failed);
}

// The pointer leads into _zezudIcons, so it holds only while that list is unchanged. With two
// entries for one skin the first wins.
const engine::Sprite* LeaderbordScreen::GetZezudImage(int skin) const {
    for (const ImageToSkin& icon : _zezudIcons)
        if (static_cast<int>(icon.Skin) == skin)
            return &icon.CharacterSprite;
    return nullptr;
}

void LeaderbordScreen::GetLeaderbord(const std::optional<std::vector<LeaderBordData>>& data) {
    _leaderBorddata = data;
    TryToShowData();
}

void LeaderbordScreen::GetPlayerLeaderbordData(const std::optional<LeaderBordData>& entry,
                                               std::int64_t place) {
    // Without an entry the place is forced to -1, whatever number came along.
    _playerLeaderBordInfo = {entry, entry ? place : -1};
    TryToShowData();
}

void LeaderbordScreen::TryToShowData() {
    // The answers may come in either order: the first only sets the flag, the second finds it set
    // and builds the rows. ClearItems lowers it again.
    const bool wasReady = _isReadyToShow;
    _isReadyToShow = true;
    if (wasReady)
        SpawnLeaderbord();
}

void LeaderbordScreen::SpawnLeaderbord() {
    if (!_leaderBorddata) {
        ShowState(View::Empty);
        return;
    }
    const std::string& userId = ProgressManager::playerData().UserId;
    // The entry has to belong to the player who is signed in now, since the id may have changed
    // after the request was sent.
    const bool own =
        !userId.empty() && _playerLeaderBordInfo.entry && _playerLeaderBordInfo.entry->UserId == userId;
    const std::int64_t place = own ? _playerLeaderBordInfo.place : -1;
    std::int64_t rank = 1;
    for (const LeaderBordData& data : *_leaderBorddata)
        InstantiateLeaderbordObject(data, rank++);
    // With a limit of 100, place 100 is already in the list and adds nothing, while place 101 gets
    // an extra row at the end. A place of -1 adds none.
    if (place > ProgressManager::gameData().maxLeaderbordItems)
        InstantiateLeaderbordObject(*_playerLeaderBordInfo.entry, place);
    ShowState(View::Rows);
    _animCoroutine = StartRoutine(AnimateBordItems());
}

void LeaderbordScreen::InstantiateLeaderbordObject(const LeaderBordData& data, std::int64_t rank) {
    if (!_objPrefab.build || !_leaderBordParent)
        return;
    engine::GameObject* go = engine::Resources::Instantiate(_objPrefab, &_leaderBordParent->transform());
    auto* row = go != nullptr ? go->GetComponent<LeaderbordObj>() : nullptr;
    if (row == nullptr) {
        engine::Log::Error("[Leaderboard] the row template made no LeaderbordObj");
        if (go != nullptr)
            engine::GameObject::Destroy(go);
        return;
    }
    // The row stays inactive and at zero scale until AnimateBordItems reaches it, so it does not
    // show before its turn.
    go->SetActive(false);
    go->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    row->LoadData(data, rank, GetZezudImage(data.CharacterSkin));
    const std::string& userId = ProgressManager::playerData().UserId;
    // An empty id never matches, so entries without an id are not highlighted for a player without
    // one.
    if (!userId.empty() && data.UserId == userId)
        row->SwitchPlayerBackground();
    _leaderBordItems.emplace_back(row);
}

engine::Routine LeaderbordScreen::AnimateBordItems() {
    int counter = 0;
    // A copy: the list may be cleared while this waits.
    const std::vector<engine::Ref<LeaderbordObj>> rows = _leaderBordItems;
    for (const auto& row : rows) {
        // A row may have been destroyed during the wait of an earlier one.
        if (!row)
            continue;
        row->gameObject().SetActive(true);
        row->Animate();
        // Every second row makes the sound, so at 0.05 seconds a row the pops are heard 0.1
        // seconds apart.
        if (counter % 2 == 0)
            Zorv::Audio::SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::PopUp);
        ++counter;
        co_await engine::WaitForSeconds{ITEM_DELAY};
    }
    // Clears the handle so that isAnimating turns false once the last row's delay is over.
    _animCoroutine = {};
}

void LeaderbordScreen::StopAnimation() {
    if (_animCoroutine)
        StopRoutine(_animCoroutine);
    _animCoroutine = {};
}

void LeaderbordScreen::ClearItems() {
    if (_leaderBordParent) {
        // Rows are gathered first and destroyed afterwards, so the child list is not changed while
        // it is walked. Children without a LeaderbordObj stay.
        std::vector<engine::GameObject*> rows;
        engine::Transform& parent = _leaderBordParent->transform();
        for (int i = 0; i < parent.childCount(); ++i)
            if (engine::Transform* child = parent.GetChild(i);
                child != nullptr && child->gameObject().GetComponent<LeaderbordObj>() != nullptr)
                rows.push_back(&child->gameObject());
        for (engine::GameObject* row : rows) {
            // Off the layout at once; the object itself goes at the end of the frame.
            row->SetActive(false);
            engine::GameObject::Destroy(row);
        }
    }
    _leaderBordItems.clear();
    _playerLeaderBordInfo = {};
    _leaderBorddata.reset();
    _isReadyToShow = false;
}

void LeaderbordScreen::Retry() {
    // A press that arrives while the screen is hidden must not start a request.
    if (!_state)
        return;
    StopAnimation();
    ClearItems();
    Init();
}

void LeaderbordScreen::ShowState(View view) {
    _view = view;
    if (_spinner)
        _spinner->SetActive(false); // Update shows it once the answer is slow
    const bool notice =
        view == View::Empty || view == View::Offline || view == View::SignedOut || view == View::Failed;
    if (_notice)
        _notice->SetActive(notice);
    // An empty leaderboard is a valid answer, so it offers no retry.
    if (_retryButton)
        _retryButton->SetActive(notice && view != View::Empty);
    const auto say = [this](const char* title, const char* line) {
        if (_noticeTitle)
            _noticeTitle->SetText(title);
        if (_noticeText)
            _noticeText->SetText(line);
    };
    switch (view) {
    case View::Empty:
        say("No scores yet", "Finish a run and your score is the first one here.");
        break;
    case View::Offline:
        say("No connection", "The leaderboard needs the cloud. Check the connection, then try again.");
        break;
    case View::SignedOut:
        say("Not signed in", "The leaderboard shows once you are signed in to the cloud.");
        break;
    case View::Failed:
        say("The leaderboard did not load", "The cloud did not answer. Try again in a moment.");
        break;
    // Hidden, Loading and Rows have the notice switched off and need no text.
    default:
        break;
    }
}

float LeaderbordScreen::scrollOffset() const {
    return _leaderBordParent ? _leaderBordParent->anchoredPosition().y : 0.0f;
}

void LeaderbordScreen::ScrollBy(float rows) {
    if (!_leaderBordParent)
        return;
    const float content = _leaderBordParent->rect().height;
    const float visible = _viewport ? _viewport->rect().height : 0.0f;
    // Never below zero: a list shorter than the viewport cannot scroll, and clamp needs its upper
    // bound at or above the lower one.
    const float end = std::max(0.0f, content - visible);
    // With content 2400, viewport 900 and a step of 120 the end is 1500; one row down from 1440
    // would be 1560 and stops at 1500.
    const float y = std::clamp(scrollOffset() + rows * _rowStep, 0.0f, end);
    _leaderBordParent->SetAnchoredPosition({_leaderBordParent->anchoredPosition().x, y});
}

void LeaderbordScreen::Update() {
    if (!_state)
        return;
    if (_view == View::Loading) {
        const double waited = engine::Time::realtimeSinceStartup() - _askedAt;
        if (_spinner && waited >= SPINNER_DELAY && !_spinner->activeSelf())
            _spinner->SetActive(true);
        if (waited >= ANSWER_TIMEOUT) {
            engine::Log::Warning("[Leaderboard] no answer from the cloud in time; offering a retry");
            // An answer that comes after the time-out is dropped instead of building rows under
            // the notice.
            ++_request;
            ShowState(View::Failed);
        }
    }
    const float wheel = engine::Input::mouseScrollDelta().y;
    // The sign is turned round: a wheel value of +1 scrolls one row back towards the top.
    if (wheel != 0.0f && _view == View::Rows)
        ScrollBy(-wheel * WHEEL_ROWS);
}
