#include "game/audio/SoundClips.h"

#include "engine/audio/AudioClip.h"
#include "engine/io/Paths.h"
#include "engine/io/Settings.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace Zorv::Audio {
namespace {

using R = engine::Result<std::shared_ptr<const engine::AudioClip>>;

/// Clips by file; weak so that a clip goes away with the last table and voice that use it.
std::map<std::string, std::weak_ptr<const engine::AudioClip>, std::less<>>& Cache() {
    static std::map<std::string, std::weak_ptr<const engine::AudioClip>, std::less<>> cache;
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
        if (auto clip = it->second.lock())
            return R::Ok(std::move(clip));
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        return R::Fail("clip '" + std::string(name) + "': " + key + " does not exist");
    // One block read: the music files are several megabytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return R::Fail("clip '" + std::string(name) + "': " + key + " cannot be read");
    auto loaded = engine::AudioClip::FromWavBytes(bytes, std::string(name));
    if (!loaded.ok())
        return R::Fail("clip '" + std::string(name) + "' (" + key + "): " + loaded.error());
    cache[key] = loaded.value();
    return loaded;
}

void SoundClips::Clear() { Cache().clear(); }

} // namespace Zorv::Audio
