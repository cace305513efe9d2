#include "game/autopilot/MenuAutopilot.h"

#include "engine/ads/AdsModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Report.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/menus/ComicScreen.h"
#include "game/menus/FrontendPopUpScreen.h"
#include "game/menus/LeaderbordScreen.h"
#include "game/menus/MoreGamesScreen.h"
#include "game/menus/ShopScreen.h"
#include "game/menus/SkinChooser.h"
#include "game/menus/SkinChooserObject.h"
#include "game/menus/StoreItem.h"
#include "game/more_games/MoreGames.h"
#include "game/player/ProgressManager.h"
#include "game/run/RunControls.h"
#include "game/run/UIController.h"

using Player::ProgressManager;

namespace {
engine::Ref<MenuAutopilot> g_instance;
} // namespace

void MenuAutopilot::EnsureForAutoplay() {
    if (!RunControls::autoplay || g_instance)
        return;
    engine::GameObject* go = engine::GameObject::Create("MenuAutopilot");
    engine::GameObject::DontDestroyOnLoad(go);
    go->AddComponent<MenuAutopilot>();
}

MenuAutopilot* MenuAutopilot::Instance() { return g_instance.get(); }

void MenuAutopilot::Awake() {
    g_instance = this;
    engine::SceneManager::activeSceneChanged().Add(this, &MenuAutopilot::OnSceneChanged);
    engine::Report::SetProvider("flow", [this] {
        engine::Json flow = engine::Json::object();
        flow["runs"] = _runs;
        flow["frontendVisits"] = _frontendVisits;
        flow["skinsWorn"] = _skinsWorn;
        flow["shopVisits"] = _shopVisits;
        flow["videosWatched"] = _videosWatched;
        flow["settingsVisits"] = _settingsVisits;
        flow["leaderboardVisits"] = _leaderboardVisits;
        flow["leaderboardRows"] = _leaderboardRows;
        flow["comicsRead"] = _comicsRead;
        flow["comicsSkipped"] = _comicsSkipped;
        flow["moreGamesVisits"] = _moreGamesVisits;
        flow["moreGamesEntries"] = _moreGamesEntries;
        flow["wornSkin"] = ProgressManager::playerData().Settings.CurrentSkin;
        flow["coins"] = ProgressManager::playerData().Currencies.Coins;
        flow["scenesVisited"] = _visited;
        engine::Json visits = engine::Json::object();
        for (const auto& [name, n] : _visits)
            visits[name] = n;
        flow["sceneVisits"] = visits;
        engine::Json loads = engine::Json::object();
        for (const auto& [name, t] : _loads)
            loads[name] = {{"count", t.count},
                           {"meanSeconds", t.count > 0 ? t.total / t.count : 0.0},
                           {"longestSeconds", t.longest}};
        flow["sceneLoadSeconds"] = loads;
        return flow;
    });
    // Made inside a scene's builder: the switch that follows reports that scene as the first.
}

void MenuAutopilot::OnDestroy() {
    engine::SceneManager::activeSceneChanged().Remove(this, &MenuAutopilot::OnSceneChanged);
    engine::Report::RemoveProvider("flow");
    if (g_instance.get() == this)
        g_instance.reset();
}

void MenuAutopilot::OnSceneChanged(const std::string&, engine::Scene& scene) { Begin(scene.name()); }

void MenuAutopilot::Begin(const std::string& scene) {
    if (_visited.size() < LISTED_SCENES)
        _visited.push_back(scene);
    ++_visits[scene];
    LoadTimes& t = _loads[scene];
    const double seconds = engine::SceneManager::lastLoadSeconds();
    ++t.count;
    t.total += seconds;
    t.longest = std::max(t.longest, seconds);
    StopAllRoutines();
    if (scene == "Frontend")
        StartRoutine(PlayFrontend());
    else if (scene == "MainScene") {
        ++_runs;
        StartRoutine(LeaveEndedRun());
    }
    // "Startup": nothing to press; the loading bar loads the menus.
}

bool MenuAutopilot::Press(const char* buttonName) {
    engine::GameObject* go = engine::GameObject::Find(buttonName);
    engine::Button* button = go != nullptr ? go->GetComponent<engine::Button>() : nullptr;
    if (button == nullptr || !button->Submit()) {
        engine::Log::Warning(std::string("MenuAutopilot: the button '") + buttonName + "' cannot be pressed");
        return false;
    }
    return true;
}

engine::Routine MenuAutopilot::PlayFrontend() {
    ++_frontendVisits;
    co_await engine::WaitForSecondsRealtime{MENU_WAIT};
    if (_frontendVisits % SHOP_EVERY == 0)
        co_await VisitShop();
    if (_frontendVisits % SETTINGS_EVERY == 0)
        co_await VisitSettings();
    if (_frontendVisits % LEADERBOARD_EVERY == 0)
        co_await VisitLeaderboard();
    if (_frontendVisits % MORE_GAMES_EVERY == 0)
        co_await VisitMoreGames();
    if (_frontendVisits % SKINS_EVERY == 0)
        co_await WearNextOwnedSkin();
    if (Press("RunButton"))
        co_await PassComic();
}

engine::Routine MenuAutopilot::VisitShop() {
    if (!Press("ShopButton"))
        co_return;
    ++_shopVisits;
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    engine::Ref<ShopScreen> shop = engine::GameObject::FindObjectOfType<ShopScreen>();
    StoreItem* item = shop ? shop->RewardItem() : nullptr;
    const bool free = item != nullptr && item->ButtonEventTrigger && item->ButtonEventTrigger->interactable();
    // Without --ads-auto-close a shown ad waits for a person to close it: the shop is only looked at.
    if (free && engine::AdsModule::autoCloseRequested && Press("FreeCoinsButton")) {
        const int before = shop->videosWatched();
        for (float waited = 0.0f; shop && shop->isRequesting() && waited < VIDEO_TIMEOUT; waited += STEP_WAIT)
            co_await engine::WaitForSecondsRealtime{STEP_WAIT};
        if (shop && shop->videosWatched() > before)
            ++_videosWatched;
        co_await engine::WaitForSecondsRealtime{STEP_WAIT};
        Press("OkButton");
        co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    }
    Press("ShopBackButton");
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
}

engine::Routine MenuAutopilot::VisitSettings() {
    if (!Press("SettingsButton"))
        co_return;
    ++_settingsVisits;
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    // Music off and on again: the switch's sound plays, the record is stored when leaving.
    Press("MusicToggle");
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    Press("MusicToggle");
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    Press("SettingsBackButton");
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
}

engine::Routine MenuAutopilot::VisitMoreGames() {
    if (!Press("MoreGamesButton"))
        co_return;
    ++_moreGamesVisits;
    engine::Ref<Zorv::Tools::MoreGames::MoreGames> games =
        engine::GameObject::FindObjectOfType<Zorv::Tools::MoreGames::MoreGames>();
    engine::Ref<MoreGamesScreen> screen = engine::GameObject::FindObjectOfType<MoreGamesScreen>();
    // The catalogue is usually in memory already; a first visit waits for it (or its error).
    for (float waited = 0.0f; games && games->isLoading() && waited < CATALOGUE_TIMEOUT; waited += STEP_WAIT)
        co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    while (screen && screen->isAnimating())
        co_await engine::NextFrame{};
    _moreGamesEntries = games ? static_cast<int>(games->gamesItems.size()) : 0;
    // A notch of the wheel down the grid while it is looked at (a grid that fits its view stays
    // where it is; the screen opens at the top again next time). No frame is added to the tour.
    engine::Input::InjectMouseWheel({0.0f, -1.0f});
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    Press("MoreGamesBackButton");
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
}

engine::Routine MenuAutopilot::VisitLeaderboard() {
    if (!Press("LeaderboardButton"))
        co_return;
    ++_leaderboardVisits;
    engine::Ref<LeaderbordScreen> screen = engine::GameObject::FindObjectOfType<LeaderbordScreen>();
    // The screen gives up by itself after its time-out, so this wait ends.
    while (screen && (screen->view() == LeaderbordScreen::View::Loading || screen->isAnimating()))
        co_await engine::NextFrame{};
    _leaderboardRows = screen ? static_cast<int>(screen->items().size()) : 0;
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    if (screen && screen->view() == LeaderbordScreen::View::Rows) {
        // Down the list and back, as the arrow keys do.
        for (int i = 0; i < 3 && screen; ++i)
            screen->ScrollBy(1.0f);
        co_await engine::WaitForSecondsRealtime{STEP_WAIT};
        for (int i = 0; i < 3 && screen; ++i)
            screen->ScrollBy(-1.0f);
    }
    Press("LeaderbordBackButton");
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
}

engine::Routine MenuAutopilot::PassComic() {
    engine::Ref<ComicScreen> comic = engine::GameObject::FindObjectOfType<ComicScreen>();
    if (!comic || !comic->isShown())
        co_return; // the comic was skipped before: the run loads at once
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    if (comic && comic->_skipButton && comic->_skipButton->activeSelf()) {
        ++_comicsSkipped;
        Press("ComicSkipButton");
        co_return;
    }
    // Read through: next as soon as each part has shown it.
    for (int part = 0; part < 2 && comic; ++part) {
        while (comic && !(comic->_nextButton && comic->_nextButton->activeSelf()))
            co_await engine::NextFrame{};
        co_await engine::WaitForSecondsRealtime{STEP_WAIT};
        if (part == 1)
            ++_comicsRead; // counted first: the run scene replaces the menus (and this routine) next
        if (comic)
            Press("ComicNextButton");
    }
}

engine::Routine MenuAutopilot::WearNextOwnedSkin() {
    if (!Press("SkinsButton"))
        co_return;
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
    engine::Ref<SkinChooser> chooser = engine::GameObject::FindObjectOfType<SkinChooser>();
    const auto& player = ProgressManager::playerData();
    if (chooser) {
        // The owned skin after the worn one, in carousel order.
        const std::vector<engine::Ref<SkinChooserObject>> cards = chooser->skinObjects;
        const int n = static_cast<int>(cards.size());
        int wornAt = -1;
        for (int i = 0; i < n; ++i)
            if (cards[static_cast<std::size_t>(i)] &&
                static_cast<int>(cards[static_cast<std::size_t>(i)]->Skin) == player.Settings.CurrentSkin)
                wornAt = i;
        int target = -1;
        for (int k = 1; k < n && target < 0; ++k) {
            const int i = (wornAt + k + n) % n;
            if (cards[static_cast<std::size_t>(i)] &&
                player.CheckOwnedSkin(cards[static_cast<std::size_t>(i)]->Skin))
                target = i;
        }
        // The arrow keys move the carousel, as a player's would; Return presses the card's button.
        for (int guard = 0; target >= 0 && chooser && chooser->selectedIndex() != target && guard < 2 * n;
             ++guard) {
            const engine::KeyCode key =
                target > chooser->selectedIndex() ? engine::KeyCode::RightArrow : engine::KeyCode::LeftArrow;
            engine::Input::InjectKey(key, true);
            engine::Input::InjectKey(key, false);
            co_await engine::WaitForSecondsRealtime{STEP_WAIT};
        }
        if (target >= 0 && chooser && chooser->selectedIndex() == target) {
            SkinChooserObject* card = cards[static_cast<std::size_t>(target)].get();
            engine::Button* confirm = card != nullptr && card->_confirmButton
                                          ? card->_confirmButton->GetComponent<engine::Button>()
                                          : nullptr;
            if (confirm != nullptr && confirm->Submit())
                ++_skinsWorn;
            co_await engine::WaitForSecondsRealtime{STEP_WAIT};
        }
    }
    Press("SkinsBackButton");
    co_await engine::WaitForSecondsRealtime{STEP_WAIT};
}

engine::Routine MenuAutopilot::LeaveEndedRun() {
    // The run's own result screen is not there yet: once the run has ended, the menus come back.
    engine::Ref<UIController> ui = engine::GameObject::FindObjectOfType<UIController>();
    if (!ui)
        co_return;
    while (ui && !ui->runEnded())
        co_await engine::NextFrame{};
    if (!ui)
        co_return;
    co_await engine::WaitForSecondsRealtime{RUN_END_WAIT};
    // The result screen's continue takes the run back (after an interstitial when one is due);
    // only a run that offers none is left here.
    if (ui && !ui->resultShown().has_value())
        engine::SceneManager::LoadScene("Frontend");
}
