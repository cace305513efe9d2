#pragma once

#include "tools/synth/Renderer.h"

#include <filesystem>

namespace synth {

/// Writes 16-bit PCM WAV files.
class Wav {
public:
    /// Writes the sound to a temporary file beside `file` and then renames it into place, so a
    /// failed write never leaves a half file behind. Throws std::runtime_error naming the file.
    static void Write(const std::filesystem::path& file, const Rendered& sound);
};

} // namespace synth
