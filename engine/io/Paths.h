#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Where the game keeps its files.
class Paths {
public:
    /// The player's data folder: --data-dir, else $XDG_DATA_HOME/pawbolt, else
    /// ~/.local/share/pawbolt. Not created until something is written there.
    static std::filesystem::path DataDir();
    static void SetDataDir(std::filesystem::path dir);

    /// The designer data folder (assets/): $PAWBOLT_ASSETS_DIR, else the source tree's assets.
    static std::filesystem::path AssetsDir();
    static void SetAssetsDir(std::filesystem::path dir);
    /// A path inside the assets folder, such as Asset("data/settings.json").
    static std::filesystem::path Asset(const std::string& relative);

    /// Forgets overrides (tests).
    static void Reset();
};

} // namespace engine
