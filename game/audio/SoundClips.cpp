#include "game/audio/SoundClips.h"

#include "engine/audio/AudioClip.h"
#include "engine/io/Paths.h"
#include "engine/io/Settings.h"

#include <map>
#include <string>

namespace Zorv::Audio {
namespace {

using R = engine::Result<std::shared_ptr<const engine::AudioClip>>;

/// Clips by file, kept for the process: every run plays the same clips, so they are read once
/// and not again for each run.
std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> cache;
    return cache;
}

bool IsClipName(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path SoundClips::Directory() {
    const std::string configured = engine::Settings::GetString("audio.soundsDir");
    if (!configured.empty())
        return configured;
    // Rendered at build time: installed with the game, or in the developer's build tree.
    const std::filesystem::path generated = engine::Paths::GeneratedDir();
    return generated.empty() ? generated : generated / "sounds";
}

engine::Result<std::shared_ptr<const engine::AudioClip>> SoundClips::Load(std::string_view name) {
    // Clip names come from designer data and become file names: keep them plain.
    if (!IsClipName(name))
        return R::Fail("clip '" + std::string(name) + "': a clip name has only letters, digits, '_' and '-'");
    const std::filesystem::path folder = Directory();
    if (folder.empty())
        return R::Fail("clip '" + std::string(name) +
                       "': no sounds folder is known; set \"audio.soundsDir\"");
    const std::filesystem::path file = folder / (std::string(name) + ".wav");
    const std::string key = file.string();
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        return R::Ok(it->second);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return R::Fail("clip '" + std::string(name) + "': " + key + " does not exist");
    // The header is read now; the samples when a voice first needs them (never with the null
    // sound back end, which only keeps time).
    auto loaded = engine::AudioClip::LoadWav(file);
    if (!loaded.ok())
        return R::Fail("clip '" + std::string(name) + "' (" + key + "): " + loaded.error());
    cache[key] = loaded.value();
    return loaded;
}

void SoundClips::Clear() { Cache().clear(); }

} // namespace Zorv::Audio
