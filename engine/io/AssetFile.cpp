/*
 * Reads a whole asset into a string, reporting failures as a Result whose message tells where a
 * relative name was looked for.
 */
#include "engine/io/AssetFile.h"

#include "engine/io/Paths.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

Result<std::string> ReadAssetText(const std::string& relativePath) {
    using R = Result<std::string>;
    if (relativePath.empty())
        return R::Fail("no file was named");
    const std::filesystem::path file = Paths::Asset(relativePath);
    const bool absolute = std::filesystem::path(relativePath).is_absolute();
    // Where a relative name was looked for; an absolute one speaks for itself.
    std::string where;
    if (!absolute)
        where = Paths::AssetsDir().empty() ? " (no assets folder was found; set PAWBOLT_ASSETS_DIR)"
                                           : " (looked in " + Paths::AssetsDir().string() + ")";
    std::error_code ec;
    // Checked first because on some platforms a folder opens like a file and fails only when read.
    // With the error code a missing path gives false instead of throwing, and the open below
    // reports it.
    if (std::filesystem::is_directory(file, ec))
        return R::Fail(relativePath + ": is a folder, not a file" + where);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return R::Fail(relativePath + ": cannot be opened (" + std::strerror(errno) + ")" + where);
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad())
        return R::Fail(relativePath + ": cannot be read" + where);
    // An empty file is a success with empty text.
    return R::Ok(text.str());
}

} // namespace engine
