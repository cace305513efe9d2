/*
 * Turns the two on/off switches of a player record into full or zero group volumes, handed to
 * SoundsAndMusicHolder rather than written to the mixer here.
 */
#include "game/audio/PlayerSoundSettings.h"

#include "game/audio/SoundsAndMusicHolder.h"
#include "game/player/PlayerLocalSettings.h"

namespace Zorv::Audio {

void PlayerSoundSettings::Apply(const ZorvGames::InnerPlayer::PlayerLocalSettings& settings) {
    SoundsAndMusicHolder::SetVolumeOnGroup("Music", settings.MusicOn ? 1.0f : 0.0f);
    SoundsAndMusicHolder::SetVolumeOnGroup("SFX", settings.SoundsOn ? 1.0f : 0.0f);
}

} // namespace Zorv::Audio
