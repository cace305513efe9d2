/*
 * Looks up sounds by name in the tables of the live holders and passes the work to SoundSystem.
 * Awake and OnDestroy keep a shared list of holders, which Find searches for each play. Stopping,
 * pausing and checking skip the tables and give the name directly to the sound system.
 */
#include "game/audio/SoundsAndMusicHolder.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tasks/Task.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundTable.h"

#include <algorithm>
#include <cmath>

namespace Zorv::Audio {
namespace {

using Hidden::SoundSystem;

// Holds plain pointers that own nothing; OnDestroy must remove each one, or Find would follow a
// dead holder.
std::vector<SoundsAndMusicHolder*>& Live() {
    static std::vector<SoundsAndMusicHolder*> holders;
    return holders;
}

// Takes the name as its own string because the caller's view may be gone by the time the wait
// ends.
engine::Task PlayAfter(std::string sound, std::int64_t ms) {
    co_await engine::Delay(ms);
    SoundsAndMusicHolder::PlaySound(sound);
}

} // namespace

const std::vector<SoundsAndMusicHolder*>& SoundsAndMusicHolder::allActivated() { return Live(); }

void SoundsAndMusicHolder::Awake() { Live().push_back(this); }

void SoundsAndMusicHolder::OnDestroy() { std::erase(Live(), this); }

engine::Status SoundsAndMusicHolder::LoadSounds(const std::string& relativePath) {
    auto table = SoundTable::Load(relativePath);
    if (!table.ok()) {
        engine::Application::Fail("SoundsAndMusicHolder on '" + objectName() + "': " + table.error());
        return engine::Status::Fail(table.error());
    }
    CurrentSceneSounds = std::move(table.value());
    return engine::Status::Ok();
}

// The load status is dropped because LoadSounds has already reported the failure.
SoundsAndMusicHolder* SoundsAndMusicHolder::CreateForScene(std::string_view sceneName) {
    auto* holder = engine::GameObject::Create("SoundsAndMusicHolder")->AddComponent<SoundsAndMusicHolder>();
    (void)holder->LoadSounds(SoundTable::PathForScene(sceneName));
    return holder;
}

// The first match wins, so when two holders define the same name the older holder's definition
// plays. Null entries are skipped.
std::shared_ptr<AudioSerializedProperty> SoundsAndMusicHolder::Find(std::string_view sound) {
    for (const SoundsAndMusicHolder* holder : Live())
        for (const auto& def : holder->CurrentSceneSounds)
            if (def && def->soundIdConsts == sound)
                return def;
    return nullptr;
}

Hidden::SoundEmitter* SoundsAndMusicHolder::PlaySound(std::string_view sound) {
    const std::shared_ptr<AudioSerializedProperty> def = Find(sound);
    if (!def)
        return nullptr; // no live holder defines it: nothing plays
    return SoundSystem::StartSound(def);
}

void SoundsAndMusicHolder::PlaySound(std::string_view sound, float delay) {
    PlayAfter(std::string(sound), DelayMilliseconds(delay));
}

void SoundsAndMusicHolder::PlaySoundNonStatic(std::string_view sound) { PlaySound(sound); }

void SoundsAndMusicHolder::StopSound(std::string_view sound) {
    if (SoundSystem::isAnyPlaying(sound))
        SoundSystem::StopSound(sound);
}

void SoundsAndMusicHolder::PauseSound(std::string_view sound) {
    if (SoundSystem::isAnyPlaying(sound))
        SoundSystem::PauseSound(sound);
}

// Has no isAnyPlaying check like the two above: a paused voice does not count as playing, so the
// check would block the resume.
void SoundsAndMusicHolder::UnpauseSound(std::string_view sound) { SoundSystem::UnpauseSound(sound); }

bool SoundsAndMusicHolder::isAnyPlaying(std::string_view soundToCheck) {
    return SoundSystem::isAnyPlaying(soundToCheck);
}

void SoundsAndMusicHolder::SetVolumeOnGroup(std::string_view MixerGroupToMute, float value) {
    SoundSystem::SetVolume(MixerGroupToMute, value);
}

void SoundsAndMusicHolder::KillAllSoundsByMixer(std::string_view mixerGorupToKill) {
    SoundSystem::KillAllSoundsByMixer(mixerGorupToKill);
}

std::int64_t SoundsAndMusicHolder::DelayMilliseconds(float delay) {
    // Written as !(delay > 0) so that NaN also gives 0, along with negative and infinite delays.
    if (!(delay > 0.0f) || !std::isfinite(delay))
        return 0;
    // Capped before the cast, since converting a double too large for the integer type is
    // undefined. A delay of 1.5 gives 1500.
    return static_cast<std::int64_t>(std::min(static_cast<double>(delay) * 1000.0, 9.0e15));
}

} // namespace Zorv::Audio
