/*
 * Plays sounds through a pool of reusable voices and maps group volumes between a 0 to 1 scale and
 * mixer decibels. Start takes an idle voice, ConfigureAndPlay fills it from the sound's
 * definition, and Update then moves its fade along each frame and resets it once it has ended or
 * reached volume 0. Stopping therefore either resets a voice at once or starts a fade to 0 and
 * leaves the rest to Update. Settings stays null when the mixer set-up failed, and playing and
 * volume calls then do nothing.
 */
#include "game/audio/SoundSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "game/audio/PlayerSoundSettings.h"
#include "game/player/ProgressManager.h"

#include <algorithm>
#include <cmath>

namespace Zorv::Audio::Hidden {
namespace {

using CurveType = Interpolator::CurveType;

/// A fade-in starts here rather than at 0, which would read as silence and free the voice.
constexpr float kFadeInStart = 0.06f;

/// Fade values near the ends are written as the ends themselves.
float Snap(float volume) {
    // The threshold lies below kFadeInStart on purpose: 0.06 passes unchanged, while 0.04 becomes
    // 0, which Update takes as the end of the sound.
    if (volume <= 0.05f)
        return 0.0f;
    if (volume >= 0.95f)
        return 1.0f;
    return volume;
}

// Looks the group up by name, then its maximum by index. An unknown group, or an index past the
// end of the volume list, counts as 0 decibels rather than as an error.
float MaxVolume(std::string_view group) {
    const auto it = MixerSettings::ToEnumGroup.find(group);
    if (it == MixerSettings::ToEnumGroup.end())
        return 0.0f;
    const auto& volumes = MixerSettings::MaxVolumeFromMixerGroup();
    return static_cast<std::size_t>(it->second) < volumes.size()
               ? volumes[static_cast<std::size_t>(it->second)]
               : 0.0f;
}

/// A voice that has been told to fade to silence.
bool FadingOut(const SoundEmitter& e) {
    // The exact comparison with 0 works because FadeOut passes the literal 0.0f as its target. A
    // fade that has run out no longer counts, even before Update has freed the voice.
    return e.interpolateTo.InterpolateType() != CurveType::None && e.interpolateTo.targetValue() == 0.0f &&
           e.interpolateTo.IsMoving();
}

} // namespace

// ---- decibel mapping ----

float SoundSystem::AmplitudeToDecibels(std::string_view group, float amplitude) {
    // Written as a negated test so that NaN, which fails every comparison, also ends up as
    // silence.
    if (!(amplitude >= SOUND_AMP_CUTOFF))
        return -SOUND_VOL_CUTOFF;
    // A straight line from minus the cutoff at amplitude 0 to the group's maximum at amplitude 1.
    // If the cutoff were 80 and the maximum 0, an amplitude of 0.5 would give 80 * 0.5 - 80 = -40
    // decibels.
    return (MaxVolume(group) + SOUND_VOL_CUTOFF) * amplitude - SOUND_VOL_CUTOFF;
}

// The inverse of AmplitudeToDecibels above the cutoff: with the same 80 and 0, -40 decibels give
// 40 / 80 = 0.5. The result is not clamped, so a level above the group's maximum comes out greater
// than 1.
float SoundSystem::DecibelsToAmplitude(std::string_view group, float decibels) {
    if (!(decibels > -SOUND_VOL_CUTOFF))
        return 0.0f;
    return (decibels + SOUND_VOL_CUTOFF) / (MaxVolume(group) + SOUND_VOL_CUTOFF);
}

// ---- life ----

void SoundSystem::AwakeSingleton() {
    const std::string path = MixerSettings::DefaultPath();
    auto loaded = MixerSettings::Load(path);
    if (loaded.ok()) {
        Settings = std::move(loaded.value());
        // InitMixer fills the static tables that MaxVolume and ConfigureAndPlay read. If it fails,
        // the loaded settings are dropped again, so a null Settings stands for either kind of
        // failure.
        if (engine::Status st = Settings->InitMixer(); !st.ok()) {
            engine::Application::Fail("SoundSystem: " + st.error() + "; sounds will not play");
            Settings.reset();
        }
    } else {
        engine::Application::Fail("SoundSystem: " + loaded.error() + "; sounds will not play");
    }

    // Voices are made even without settings, using the default count of 3 from an empty
    // MixerSettings; ConfigureAndPlay still refuses to play on them.
    ReserveVoices(Settings ? Settings->_Sound_initial_number : MixerSettings{}._Sound_initial_number);
    engine::SceneManager::activeSceneChanged().Add(this, &SoundSystem::OnActiveSceneChanged);
    // Tells OnDestroySingleton that this instance has handlers to remove and tables to reset; an
    // instance that never got here must not empty the tables of the live one.
    _started = true;
    // The player's music and effects switches hold from the first sound on.
    if (Settings) {
        PlayerSoundSettings::Apply(Player::ProgressManager::playerData().Settings);
        Player::ProgressManager::OnDataChanged.Add(this, &SoundSystem::OnPlayerDataChanged);
    }
}

void SoundSystem::OnPlayerDataChanged(const ZorvGames::InnerPlayer::PlayerData& data) {
    PlayerSoundSettings::Apply(data.Settings);
}

void SoundSystem::OnDestroySingleton() {
    if (!_started)
        return; // a duplicate that removed itself
    engine::SceneManager::activeSceneChanged().Remove(this, &SoundSystem::OnActiveSceneChanged);
    Player::ProgressManager::OnDataChanged.Remove(this, &SoundSystem::OnPlayerDataChanged);
    for (auto& e : sound_Emitters)
        e->Kill();
    // The tables are static and would otherwise outlive this object, still holding its mixer
    // groups.
    MixerSettings::ResetTables();
    _started = false;
}

// Resets just the silent voices, so a sound that is playing or paused carries on across the scene
// change.
void SoundSystem::OnActiveSceneChanged(const std::string&, engine::Scene&) {
    // The pool owns its emitters, so it has no empty entries to drop; a voice whose object went
    // with the old scene (one attached to a scene object) is remade in the next frame.
    for (auto& e : sound_Emitters)
        if (!e->playing() && !e->paused())
            e->Kill();
}

void SoundSystem::Update() {
    for (std::size_t i = 0; i < sound_Emitters.size(); ++i) {
        SoundEmitter& e = *sound_Emitters[i];
        // The voice's object can be destroyed from outside, for instance together with the parent
        // it was attached to. The same index gives the new object the same name.
        if (!e.source)
            e.source = CreateVoice(i);
        if (e.playing() || e.paused()) {
            engine::AudioSource& s = *e.source;
            if (e.interpolateTo.IsMoving()) {
                s.SetVolume(Snap(e.interpolateTo.GetValue()));
            } else if (e.interpolateTo.InterpolateType() != CurveType::None) {
                // The fade ended between two frames: land on its target once (a fade shorter than
                // a frame would otherwise never be applied and a faded-out sound never freed).
                s.SetVolume(Snap(e.interpolateTo.targetValue()));
                e.interpolateTo.Stop();
            }
            // Volume 0 is the signal that a sound is over, so a finished fade-out falls through to
            // Kill here. A paused voice is kept even at 0, because it may be resumed.
            if (s.volume() != 0.0f || e.paused())
                continue;
        }
        // An idle voice was reset when it went idle: resetting it again each frame would only
        // send the same settings to the platform's voice again.
        if (!e.AtRest())
            e.Kill();
    }
}

void SoundSystem::ReserveVoices(int count) {
    // A negative count is treated as 0 before the conversion, which would otherwise turn it into a
    // huge unsigned number.
    const auto wanted = static_cast<std::size_t>(std::max(count, 0));
    // Room for growth past it too: a voice added when all are busy does not move the pool.
    sound_Emitters.reserve(std::max(sound_Emitters.capacity(), 2 * wanted));
    while (sound_Emitters.size() < wanted) {
        auto emitter = std::make_unique<SoundEmitter>();
        emitter->source = CreateVoice(sound_Emitters.size());
        // Puts the new voice into the state AtRest checks for, so the first Update has nothing to
        // reset.
        emitter->Kill();
        sound_Emitters.push_back(std::move(emitter));
    }
}

// The new object is a child of the sound system's own and carries the AudioSource; the emitter
// merely refers to it, which is why its source can become empty later.
engine::AudioSource* SoundSystem::CreateVoice(std::size_t index) {
    engine::GameObject* voice =
        engine::GameObject::Create("SoundSystemSource" + std::to_string(index), &transform());
    return voice->AddComponent<engine::AudioSource>();
}

// Takes the first idle voice in pool order and otherwise adds one, so the pool grows as needed and
// a sound is not dropped because all voices are busy. The caller's source is used just in that
// second case; when an idle voice is found, it is ignored.
SoundEmitter& SoundSystem::AllocateEmitter(engine::AudioSource* given) {
    for (std::size_t i = 0; i < sound_Emitters.size(); ++i) {
        SoundEmitter& e = *sound_Emitters[i];
        if (!e.playing() && !e.paused()) {
            if (!e.source)
                e.source = CreateVoice(i);
            return e;
        }
    }
    auto emitter = std::make_unique<SoundEmitter>();
    emitter->source = given != nullptr ? given : CreateVoice(sound_Emitters.size());
    sound_Emitters.push_back(std::move(emitter));
    return *sound_Emitters.back();
}

// Makes its checks before touching the voice and returns false if one fails. An idle voice may
// still carry settings from its last sound, so clip, pitch, volume, loop, group and fade are all
// written anew.
bool SoundSystem::ConfigureAndPlay(SoundEmitter& e, const std::shared_ptr<AudioSerializedProperty>& def) {
    if (!Settings)
        return false; // the start-up error already said why
    if (def->clips.empty()) {
        engine::Log::Error("SoundSystem: sound '" + def->soundIdConsts + "' has no clips; it does not play");
        return false;
    }
    const auto group = MixerSettings::ToEnumGroup.find(def->soundGroup);
    if (group == MixerSettings::ToEnumGroup.end()) {
        engine::Log::Error("SoundSystem: sound '" + def->soundIdConsts + "' plays in group '" +
                           def->soundGroup + "', which is not one of the groups of " +
                           MixerSettings::DefaultPath());
        return false;
    }
    engine::AudioSource& s = *e.source;
    e.soundDef = def;
    e.StopSoundInterpolateTime = def->StopSoundInterpolateTime;
    // The upper bound is excluded: three clips give 0, 1 or 2. The empty list was turned away
    // above.
    const int clip = engine::Random::Range(0, static_cast<int>(def->clips.size()));
    float pitch = 1.0f;
    // The range is in semitones, and 12 of them double the frequency: 12 gives pitch 2, -12 gives
    // 0.5. With both ends at 0 the pitch stays 1 without drawing a random number.
    if (def->pitchMin != 0.0f || def->pitchMax != 0.0f)
        pitch = std::pow(2.0f, engine::Random::Range(def->pitchMin, def->pitchMax) / 12.0f);
    const float volume = DecibelsToAmplitude(def->soundGroup, def->volumeDecibels);

    s.SetClip(def->clips[static_cast<std::size_t>(clip)]);
    s.SetPitch(pitch);
    s.SetVolume(volume);
    s.SetLoop(def->loop);
    s.SetOutputAudioMixerGroup(MixerSettings::All_Mixer_Groups()[static_cast<std::size_t>(group->second)]);
    s.SetSoundName(def->soundIdConsts);
    s.Play();

    if (def->InterpolateType != CurveType::None) {
        // The fade rises from kFadeInStart to the sound's own volume, and the voice is set to the
        // same start value so that it is not heard at full level until the next Update.
        e.interpolateTo.SetStartValue(kFadeInStart, def->InterpolateType);
        e.interpolateTo.SetFinalValuesAndStart(volume, def->StartSoundInterpolateTime);
        s.SetVolume(kFadeInStart);
    } else {
        // Type None clears any fade left from the voice's last sound; Update then leaves the
        // volume as set here.
        e.interpolateTo.SetStartValue(volume, CurveType::None);
    }
    return true;
}

// ---- playing ----

SoundEmitter* SoundSystem::Start(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                                 engine::AudioSource* source) {
    if (!whichSound)
        return nullptr;
    // Compares names, not definition objects, so two definitions with one name block each other. A
    // copy that is fading out still counts as playing; a paused one does not.
    if (!whichSound->AllowMultiple && isAnyPlaying(whichSound->soundIdConsts))
        return nullptr;
    SoundSystem* system = Instance();
    if (system == nullptr)
        return nullptr;
    SoundEmitter& e = system->AllocateEmitter(source);
    // On failure the voice is reset and stays in the pool, ready for the next sound.
    if (!e.source || !system->ConfigureAndPlay(e, whichSound)) {
        e.Kill();
        return nullptr;
    }
    // The pool holds its emitters by unique_ptr, so this address survives growth of the vector.
    // With several copies playing, the definition remembers just the one started last.
    whichSound->emmiter = &e;
    return &e;
}

SoundEmitter* SoundSystem::StartSound(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                                      engine::AudioSource* source) {
    return StartSound(whichSound, engine::Vector3::zero(), source);
}

SoundEmitter* SoundSystem::StartSound(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                                      engine::Vector3 position, engine::AudioSource* source) {
    SoundEmitter* e = Start(whichSound, source);
    if (e != nullptr)
        e->source->transform().SetPosition(position);
    return e;
}

SoundEmitter* SoundSystem::StartSound(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                                      engine::Transform* parent, engine::AudioSource* source) {
    if (parent == nullptr)
        return StartSound(whichSound, engine::Vector3::zero(), source);
    SoundEmitter* e = Start(whichSound, source);
    if (e != nullptr) {
        engine::Transform& t = e->source->transform();
        // As a child the voice moves along with the parent, and is destroyed with it too; Update
        // then makes a new one.
        t.SetParent(parent, false);
        t.SetPosition(parent->position());
    }
    return e;
}

// ---- stopping ----

void SoundSystem::FadeOut(SoundEmitter& e, CurveType curve, float seconds) {
    // Starts from the present volume, so stopping a sound halfway through its fade-in does not
    // make it jump.
    const float current = e.source ? e.source->volume() : 0.0f;
    e.interpolateTo.SetStartValue(current, curve);
    e.interpolateTo.SetFinalValuesAndStart(0.0f, seconds);
}

// Compares addresses without following the pointer, so it can be asked about an emitter that may
// no longer exist.
bool SoundSystem::OwnsEmitter(const SoundEmitter* emitter) const {
    return std::any_of(sound_Emitters.begin(), sound_Emitters.end(),
                       [emitter](const auto& e) { return e.get() == emitter; });
}

void SoundSystem::StopSound(AudioSerializedProperty& whichSoundEmmiter) {
    SoundSystem* system = _instance.get();
    SoundEmitter* e = whichSoundEmmiter.emmiter;
    // The order matters: ownership is settled before the emitter is read. The last test catches a
    // voice that has since been reset or given to another sound, which must not be stopped through
    // this old definition.
    if (system == nullptr || e == nullptr || !system->OwnsEmitter(e) ||
        e->soundDef.get() != &whichSoundEmmiter)
        return;
    // A paused voice has nothing to fade: it is freed at once.
    if (whichSoundEmmiter.InterpolateType == CurveType::None || e->paused())
        e->Kill();
    else
        FadeOut(*e, whichSoundEmmiter.InterpolateType, whichSoundEmmiter.StopSoundInterpolateTime);
}

// Stops one matching voice per call, the first in pool order; the flag is ignored. The fade time
// is the copy taken when the sound started, not the definition's present value.
void SoundSystem::StopSound(std::string_view whichSound, bool) {
    SoundSystem* system = _instance.get();
    if (system == nullptr)
        return;
    for (auto& owned : system->sound_Emitters) {
        SoundEmitter& e = *owned;
        if (!e.soundDef) {
            e.Kill();
            continue;
        }
        // Only a voice that still sounds (or is paused) and is not already on its way out counts,
        // so that a second stop reaches a second copy.
        if (e.soundDef->soundIdConsts != whichSound || !(e.playing() || e.paused()) || FadingOut(e))
            continue;
        if (e.soundDef->InterpolateType == CurveType::None || e.paused())
            e.Kill();
        else
            FadeOut(e, e.soundDef->InterpolateType, e.StopSoundInterpolateTime);
        return;
    }
}

// Matches the definition object itself rather than its name, and cuts the sound without a fade.
// Paused voices are passed over, since they do not count as playing.
void SoundSystem::StopAllSounds(const AudioSerializedProperty& whichSoundEmmiter) {
    SoundSystem* system = _instance.get();
    if (system == nullptr)
        return;
    for (auto& e : system->sound_Emitters)
        if (e->soundDef.get() == &whichSoundEmmiter && e->playing())
            e->Kill();
}

void SoundSystem::KillAllSoundsByMixer(std::string_view whichMixerGroup) {
    SoundSystem* system = _instance.get();
    if (system == nullptr)
        return;
    for (auto& e : system->sound_Emitters) {
        if (!e->playing())
            continue;
        // Either form matches: a group at "Master/Music" is found by "Music" as well as by its
        // full path. The source can be used unchecked because playing() has already required it.
        const auto& group = e->source->outputAudioMixerGroup();
        if (group && (group->name() == whichMixerGroup || group->path() == whichMixerGroup))
            e->Kill();
    }
}

bool SoundSystem::isAnyPlaying(std::string_view whichSound) {
    SoundSystem* system = _instance.get();
    if (system == nullptr)
        return false;
    return std::any_of(system->sound_Emitters.begin(), system->sound_Emitters.end(), [&](const auto& e) {
        return e->soundDef && e->soundDef->soundIdConsts == whichSound && e->playing();
    });
}

// Pauses the first copy in pool order that is sounding, so a second call reaches the next copy;
// UnpauseSound likewise resumes one copy per call.
void SoundSystem::PauseSound(std::string_view whichSound) {
    SoundSystem* system = _instance.get();
    if (system == nullptr)
        return;
    for (auto& e : system->sound_Emitters)
        if (e->soundDef && e->soundDef->soundIdConsts == whichSound && e->playing()) {
            e->Pause();
            return;
        }
}

void SoundSystem::UnpauseSound(std::string_view whichSound) {
    SoundSystem* system = _instance.get();
    if (system == nullptr)
        return;
    for (auto& e : system->sound_Emitters)
        if (e->soundDef && e->soundDef->soundIdConsts == whichSound && e->paused()) {
            e->Unpause();
            return;
        }
}

// ---- group volumes ----

void SoundSystem::SetVolume(std::string_view whichGroup, float newVolume) {
    SoundSystem* system = Instance();
    if (system == nullptr || !system->Settings)
        return;
    float db = AmplitudeToDecibels(whichGroup, std::clamp(newVolume, 0.0f, 1.0f));
    // Silence gets its own mixer level instead of the bottom of the scale. AmplitudeToDecibels
    // returns exactly minus the cutoff for low or NaN input, so those all land here.
    if (db <= -SOUND_VOL_CUTOFF)
        db = MUTED_DECIBELS;
    system->Settings->_usedMixer->SetFloat(std::string(MixerSettings::volumeStr) + std::string(whichGroup),
                                           db);
}

float SoundSystem::GetVolume(std::string_view whichGroup) {
    SoundSystem* system = Instance();
    if (system == nullptr || !system->Settings)
        return 0.0f;
    float db = MUTED_DECIBELS;
    // A missing parameter is logged and reads as 0, so a caller cannot tell it from a muted group
    // by the result alone.
    if (!system->Settings->_usedMixer->GetFloat(
            std::string(MixerSettings::volumeStr) + std::string(whichGroup), db)) {
        engine::Log::Warning("SoundSystem: the mixer has no volume parameter for group '" +
                             std::string(whichGroup) + "'");
        return 0.0f;
    }
    return DecibelsToAmplitude(whichGroup, db);
}

void SoundSystem::MuteGroup(std::string_view whichGroup, bool Mute) {
    SoundSystem* system = Instance();
    if (system == nullptr || !system->Settings)
        return;
    // Unmuting writes the group's maximum, not the level it had before, so a lower volume has to
    // be set again through SetVolume.
    system->Settings->_usedMixer->SetFloat(std::string(MixerSettings::volumeStr) + std::string(whichGroup),
                                           Mute ? MUTED_DECIBELS : MaxVolume(whichGroup));
}

} // namespace Zorv::Audio::Hidden
