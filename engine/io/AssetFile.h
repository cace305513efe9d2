#pragma once

#include "engine/core/Result.h"

#include <string>

namespace engine {

/// The whole text of a file in the assets folder (assets/<relativePath>), or an error naming the
/// file and where it was looked for.
Result<std::string> ReadAssetText(const std::string& relativePath);

} // namespace engine
