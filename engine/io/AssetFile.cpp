#include "engine/io/AssetFile.h"

#include "engine/io/Paths.h"

#include <fstream>
#include <sstream>

namespace engine {

Result<std::string> ReadAssetText(const std::string& relativePath) {
    std::ifstream in(Paths::Asset(relativePath), std::ios::binary);
    if (!in)
        return Result<std::string>::Fail(relativePath + ": cannot be opened (looked in " + Paths::AssetsDir().string() +
                                          ")");
    std::stringstream text;
    text << in.rdbuf();
    return Result<std::string>::Ok(text.str());
}

} // namespace engine
