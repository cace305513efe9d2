#include "engine/io/Paths.h"

#include <cstdlib>

#ifndef PAWBOLT_ASSETS_DIR
#define PAWBOLT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {
std::filesystem::path g_dataDir;
std::filesystem::path g_assetsDir;
} // namespace

std::filesystem::path Paths::DataDir() {
    if (!g_dataDir.empty())
        return g_dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return std::filesystem::path(xdg) / "pawbolt";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "pawbolt";
    return std::filesystem::current_path() / ".pawbolt";
}

void Paths::SetDataDir(std::filesystem::path dir) { g_dataDir = std::move(dir); }

std::filesystem::path Paths::AssetsDir() {
    if (!g_assetsDir.empty())
        return g_assetsDir;
    if (const char* env = std::getenv("PAWBOLT_ASSETS_DIR"); env != nullptr && *env != '\0')
        return env;
    return PAWBOLT_ASSETS_DIR;
}

void Paths::SetAssetsDir(std::filesystem::path dir) { g_assetsDir = std::move(dir); }

std::filesystem::path Paths::Asset(const std::string& relative) { return AssetsDir() / relative; }

void Paths::Reset() {
    g_dataDir.clear();
    g_assetsDir.clear();
}

} // namespace engine
