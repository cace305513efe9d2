#include "engine/io/Paths.h"

#include <cstdlib>
#include <system_error>

// The developer's fallbacks, compiled in by CMake: the source tree's assets/ and the build tree's
// generated/ folder. An installed copy never needs them.
#ifndef PAWBOLT_ASSETS_DIR
#define PAWBOLT_ASSETS_DIR ""
#endif
#ifndef PAWBOLT_GENERATED_DIR
#define PAWBOLT_GENERATED_DIR ""
#endif

namespace engine {
namespace {

std::filesystem::path g_dataDir;
std::filesystem::path g_assetsDir;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

/// $<xdgVar>/pawbolt, else ~/<fallback>/pawbolt, else ./.pawbolt.
std::filesystem::path XdgFolder(const char* xdgVar, const char* homeRelative) {
    // The XDG rules ignore a relative path in these variables.
    if (const std::string xdg = Env(xdgVar); !xdg.empty() && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "pawbolt";
    if (const std::string home = Env("HOME"); !home.empty())
        return std::filesystem::path(home) / homeRelative / "pawbolt";
    return std::filesystem::current_path() / ".pawbolt";
}

bool IsDir(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

bool SourceTreeAllowed() { return Env("PAWBOLT_IGNORE_SOURCE_TREE").empty(); }

/// <program>/../share/pawbolt when it holds the game's settings: the installed layout. Looked up
/// once: the program does not move while it runs.
const std::filesystem::path& InstalledShare() {
    static const std::filesystem::path share = [] {
        const std::filesystem::path program = Paths::ProgramDir();
        if (program.empty())
            return std::filesystem::path();
        std::filesystem::path candidate = program.parent_path() / "share" / "pawbolt";
        std::error_code ec;
        return std::filesystem::is_regular_file(candidate / "data" / "settings.json", ec)
                   ? candidate
                   : std::filesystem::path();
    }();
    return share;
}

} // namespace

std::filesystem::path Paths::DataDir() {
    if (!g_dataDir.empty())
        return g_dataDir;
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

void Paths::SetDataDir(std::filesystem::path dir) { g_dataDir = std::move(dir); }

std::filesystem::path Paths::ConfigDir() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path Paths::StateDir() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path Paths::ProgramDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return exe.parent_path();
}

std::string Paths::AssetsOrigin() {
    if (!g_assetsDir.empty())
        return "set";
    if (!Env("PAWBOLT_ASSETS_DIR").empty())
        return "environment";
    if (!InstalledShare().empty())
        return "installed";
    if (SourceTreeAllowed() && IsDir(PAWBOLT_ASSETS_DIR))
        return "source tree";
    return "none";
}

std::filesystem::path Paths::AssetsDir() {
    if (!g_assetsDir.empty())
        return g_assetsDir;
    if (std::string env = Env("PAWBOLT_ASSETS_DIR"); !env.empty())
        return env;
    if (const std::filesystem::path& share = InstalledShare(); !share.empty())
        return share;
    if (SourceTreeAllowed() && IsDir(PAWBOLT_ASSETS_DIR))
        return PAWBOLT_ASSETS_DIR;
    return {};
}

void Paths::SetAssetsDir(std::filesystem::path dir) { g_assetsDir = std::move(dir); }

std::filesystem::path Paths::Asset(const std::string& relative) {
    // An absolute path (a designer's own file given on the command line) stands as it is.
    const std::filesystem::path p(relative);
    if (p.is_absolute())
        return p;
    return AssetsDir() / p;
}

std::filesystem::path Paths::GeneratedDir() {
    if (const std::filesystem::path& share = InstalledShare(); !share.empty())
        return share / "generated";
    if (SourceTreeAllowed() && IsDir(PAWBOLT_GENERATED_DIR))
        return PAWBOLT_GENERATED_DIR;
    return {};
}

void Paths::Reset() {
    g_dataDir.clear();
    g_assetsDir.clear();
}

} // namespace engine
