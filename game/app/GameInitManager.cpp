/*
 * Runs the start-up as one coroutine, begun on the first enable. StartUp picks the cloud or
 * offline manager, sets up progress, connects the events, polls the social provider and then
 * follows the sign-in on the status line until it completes, the connection drops or the manager
 * disappears; the greeting wait and the completion event come after any of these. Status texts
 * either replace the line at once or pass through a queue drained by a second coroutine.
 */
#include "game/app/GameInitManager.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/cloud/FirebaseManager.h"
#include "game/player/ProgressManager.h"

using Player::ProgressManager;
using ZorvGames::PlayerSystem::Firebase::FirebaseManager;
using ZorvGames::PlayerSystem::Firebase::ICloudLoginManager;
using ZorvGames::PlayerSystem::Firebase::LoginStatus;

namespace Zorv::InnerCore {

void GameInitManager::OnEnable() {
    if (_started)
        return;
    _started = true;
    StartRoutine(StartUp());
}

const std::string& GameInitManager::ShownText() const {
    static const std::string none;
    return textLoading ? textLoading->text() : none;
}

void GameInitManager::SetText(const std::string& text, bool inQueue) {
    if (text.empty() || text == ShownText())
        return;
    if (!inQueue) {
        if (textLoading)
            textLoading->SetText(text);
        return;
    }
    // While the routine runs, texts only join the queue; a second routine would drain the same
    // deque twice as fast. A direct text can still replace the line until the next queued one is
    // set.
    if (_textRoutine) {
        _textQueue.push_back(text);
        ++_count;
        return;
    }
    _textRoutine = StartRoutine(ShowQueuedTexts(text));
}

// Takes the text by value, so the coroutine keeps its own copy when the caller's string is gone.
// _count follows each push and pop and so equals the deque's size.
engine::Routine GameInitManager::ShowQueuedTexts(std::string text) {
    _textQueue.push_back(std::move(text));
    ++_count;
    while (!_textQueue.empty()) {
        if (textLoading)
            textLoading->SetText(_textQueue.front());
        _textQueue.pop_front();
        --_count;
        // The wait also follows the last text, so one queued during it is picked up by the next
        // pass instead of starting a new routine.
        co_await engine::WaitForSeconds{QUEUED_TEXT_SECONDS};
    }
    _textRoutine = {};
}

std::string GameInitManager::CheckLoginStatus() const {
    switch (ICloudLoginManager::Current().loginStatus()) {
    case LoginStatus::Loading:
        return "Loading...";
    case LoginStatus::NeedToSignIn:
        return "Sign In:";
    case LoginStatus::SignInAsGuest:
    case LoginStatus::LinkingGuest:
        return "Sign In as a Guest...";
    case LoginStatus::SignInByServices:
    case LoginStatus::LinkingServices:
        return "Sign In via Facebook...";
    case LoginStatus::LoadingSaveData:
        return "Loading Save Data...";
    // Other states give an empty text, which SetText ignores, so the line keeps what it showed.
    default:
        return std::string();
    }
}

ICloudLoginManager* GameInitManager::Cloud() const {
    // No fallback to Current() once a cloud manager was made: a lost one must read as null,
    // because the loops in StartUp end on that.
    if (_usesCloudManager)
        return _cloudManager.get();
    return &ICloudLoginManager::Current();
}

engine::Routine GameInitManager::StartUp() {
    // With a cloud configured the real manager (and the cloud's Remote Config, which the progress
    // manager's first balance request uses) is in place before anything below; offline the
    // offline manager answers.
    _cloudManager = FirebaseManager::EnsureForCloud();
    _usesCloudManager = static_cast<bool>(_cloudManager);
    ProgressManager::Init();
    ICloudLoginManager* cloud = Cloud();
    // The manager outlives this scene: a second start-up must not wire it twice.
    ProgressManager::OnLastTimeChanged.Remove(cloud, &ICloudLoginManager::OnLastTimeChanged);
    ProgressManager::OnDataChanged.Remove(cloud, &ICloudLoginManager::OnDataChanged);
    ProgressManager::OnDataPartChanged.Remove(cloud, &ICloudLoginManager::OnDataPartChanged);
    ProgressManager::OnLastTimeChanged.Add(cloud, &ICloudLoginManager::OnLastTimeChanged);
    ProgressManager::OnDataChanged.Add(cloud, &ICloudLoginManager::OnDataChanged);
    ProgressManager::OnDataPartChanged.Add(cloud, &ICloudLoginManager::OnDataPartChanged);
    cloud->Init();
    cloud->onCreateUser.Remove(cloud, &ICloudLoginManager::OnNewUserCreated);
    cloud->onUserSingIn.Remove(cloud, &ICloudLoginManager::OnUserSingIn);
    cloud->onPlayerData.Remove(cloud, &ICloudLoginManager::OnPlayerData);
    cloud->onCreateUser.Add(cloud, &ICloudLoginManager::OnNewUserCreated);
    cloud->onUserSingIn.Add(cloud, &ICloudLoginManager::OnUserSingIn);
    cloud->onPlayerData.Add(cloud, &ICloudLoginManager::OnPlayerData);
    // A manager kept from an earlier start-up could still report Complete, which would end the
    // status loop below too early.
    cloud->SetLoginStatus(LoginStatus::Loading);
    ShowLoading();

    // The manager is looked up again after every wait: should it be destroyed meanwhile, the
    // sign-in part ends there and the start-up finishes on the local record, as offline.
    while ((cloud = Cloud()) && !cloud->IsSocialProviderReady())
        co_await engine::WaitForSeconds{SOCIAL_POLL_SECONDS};
    if (cloud)
        cloud->SignIn(cloud->GetSocialUserId());

    while ((cloud = Cloud()) && cloud->loginStatus() != LoginStatus::Complete &&
           cloud->IsInternetConnected()) {
        co_await engine::NextFrame{};
        SetText(CheckLoginStatus(), false);
    }
    if (!cloud)
        engine::Log::Warning("[GameInitManager] the cloud login manager is gone; the start-up goes on "
                             "with the local progress");

    const std::string& name = ProgressManager::playerData().UserName;
    if (!name.empty())
        SetText("Welcome, " + name + "!", false);
    co_await engine::WaitForSeconds{GREETING_SECONDS};
    // Set before the event, so a listener that asks sequenceFinished() gets true.
    _finished = true;
    onCompleteAuthorization.Invoke();
}

} // namespace Zorv::InnerCore
