#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Where the game keeps its files. The player's files follow the XDG base directories; the
/// game's own files are found next to the program, so an installed copy can be moved.
class Paths {
public:
    /// The player's data folder (the preference store): --data-dir, else
    /// $XDG_DATA_HOME/pawbolt, else ~/.local/share/pawbolt. Not created until something is
    /// written there.
    static std::filesystem::path DataDir();
    static void SetDataDir(std::filesystem::path dir);
    /// The player's settings folder: $XDG_CONFIG_HOME/pawbolt, else ~/.config/pawbolt. A
    /// settings.json there is laid over the shipped settings.
    static std::filesystem::path ConfigDir();
    /// Where logs go: $XDG_STATE_HOME/pawbolt, else ~/.local/state/pawbolt.
    static std::filesystem::path StateDir();

    /// The designer data folder, the first of: SetAssetsDir, $PAWBOLT_ASSETS_DIR,
    /// <program folder>/../share/pawbolt (an installed copy, wherever it was moved), and for
    /// a developer's build the source tree's assets/ (unless $PAWBOLT_IGNORE_SOURCE_TREE is set).
    /// Empty when none of them exists.
    static std::filesystem::path AssetsDir();
    static void SetAssetsDir(std::filesystem::path dir);
    /// A path inside the assets folder, such as Asset("data/settings.json").
    static std::filesystem::path Asset(const std::string& relative);
    /// Files made at build time (the rendered sounds): <installed share>/generated for an
    /// installed copy, else the build tree's generated/ folder. Empty when neither exists.
    static std::filesystem::path GeneratedDir();
    /// Where the assets were found, for messages and the run report: "set", "environment",
    /// "installed", "source tree" or "none".
    static std::string AssetsOrigin();

    /// The folder of the running program (from /proc/self/exe); empty when it cannot be told.
    static std::filesystem::path ProgramDir();

    /// Forgets overrides (tests).
    static void Reset();
};

} // namespace engine
