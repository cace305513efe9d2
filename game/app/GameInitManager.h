#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <deque>
#include <string>

namespace engine {
class Text;
} // namespace engine

namespace ZorvGames::PlayerSystem::Firebase {
class FirebaseManager;
class ICloudLoginManager;
} // namespace ZorvGames::PlayerSystem::Firebase

namespace Zorv::InnerCore {

/// The start-up sequence: loads the local progress, wires the cloud login manager to the
/// progress events, waits for the game service, signs in, shows how far the sign-in has come on
/// the status line, greets the player by name and then raises onCompleteAuthorization.
class GameInitManager final : public engine::Component {
public:
    /// Seconds each queued status text stays at least.
    static constexpr float QUEUED_TEXT_SECONDS = 0.4f;
    /// Seconds between two questions to a game service that is not ready yet.
    static constexpr float SOCIAL_POLL_SECONDS = 0.2f;
    /// Seconds the greeting stays before the start-up is complete.
    static constexpr float GREETING_SECONDS = 1.0f;

    // Set in the scene.
    engine::Ref<engine::Text> textLoading;

    /// Raised once when the start-up sequence has finished (its listeners stay): the loading bar
    /// speeds up and the menu's main screen refreshes.
    static inline engine::Event<> onCompleteAuthorization;

    /// Shows a status text: at once, or after the texts queued before it (each staying 0.4 s).
    /// An empty text, or the one the line shows now, is ignored.
    void SetText(const std::string& text, bool inQueue);
    void ShowLoading() { SetText("Loading...", false); }
    /// For a control.
    void ShowSignIn() { SetText("Sign In...", false); }
    /// The status text for the cloud login manager's sign-in progress.
    std::string CheckLoginStatus() const;

    /// Texts waiting in the queue, and whether the queued-text routine runs (tests).
    int queuedCount() const { return _count; }
    bool textRoutineRunning() const { return static_cast<bool>(_textRoutine); }
    bool sequenceFinished() const { return _finished; }

    void OnEnable() override;

private:
    engine::Routine StartUp();
    engine::Routine ShowQueuedTexts(std::string text);
    const std::string& ShownText() const;
    /// The manager the sequence started with; null once the cloud's manager has been destroyed.
    ZorvGames::PlayerSystem::Firebase::ICloudLoginManager* Cloud() const;

    std::deque<std::string> _textQueue;
    int _count = 0;
    engine::RoutineHandle _textRoutine;
    bool _started = false;
    bool _finished = false;
    /// The cloud's manager when one was made for the start-up (a Ref: empty once it is
    /// destroyed); otherwise the process's manager in use is taken.
    engine::Ref<ZorvGames::PlayerSystem::Firebase::FirebaseManager> _cloudManager;
    bool _usesCloudManager = false;
};

} // namespace Zorv::InnerCore
