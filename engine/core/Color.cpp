/*
 * Converts colours between hex text, float channels and bytes.
 */
#include "engine/core/Color.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            const char c = text[i + k];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return std::nullopt;
            // The first digit is the high one: "80" gives 8 * 16 + 0 = 128.
            value = value * 16 + digit;
        }
        bytes[i / 2] = static_cast<std::uint8_t>(value);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

Color32 Color::ToBytes() const {
    auto byte = [](float v) {
        // Clamping comes first because a value outside 0 to 255 would wrap in the cast. 0.5 gives
        // 127.5, which rounds to 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(r), byte(g), byte(b), byte(a)};
}

} // namespace engine
