/*
 * Builds WAV files in memory, byte by byte, so that tests can choose the format fields and samples
 * exactly. Samples first become little-endian bytes through Pcm16Bytes or FloatBytes, MakeWav puts
 * the header in front, and WriteFile stores the result. The format fields are not checked against
 * the sample bytes, so keeping them in step is up to the caller.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audio_test {

/// Little-endian WAV bytes for tests: a header for the given format, then the sample bytes.
struct WavFormat {
    std::uint16_t format = 1; // 1 PCM, 3 float, 0xFFFE extensible
    // Written only when format is 0xFFFE; otherwise it has no effect.
    std::uint16_t subFormat = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
};

// Low byte first whatever the machine's own order: 0x1234 becomes 34 12.
inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters, so a shorter name needs padding, as in "fmt ".
inline void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

inline std::vector<std::uint8_t> MakeWav(const WavFormat& s, const std::vector<std::uint8_t>& sampleBytes) {
    std::vector<std::uint8_t> fmt;
    Put16(fmt, s.format);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // Bytes per second: the defaults give 8000 * 1 * 2 = 16000. The next field is the size of one
    // frame over all channels, here 2.
    Put32(fmt, s.rate * s.channels * (s.bits / 8u));
    Put16(fmt, static_cast<std::uint16_t>(s.channels * (s.bits / 8u)));
    Put16(fmt, s.bits);
    // The extension holds 22 bytes after its own size field: 2 for valid bits, 4 for the channel
    // mask and 16 for the sub-format id. This grows the chunk from 16 to 40 bytes.
    if (s.format == 0xFFFE) {
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, 0);
        Put16(fmt, s.subFormat);
        const std::uint8_t guidRest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), guidRest, guidRest + 14);
    }
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // Counts everything after this field: the WAVE tag, two 8-byte chunk headers and both bodies.
    // A plain header with 4 sample bytes gives 4 + 8 + 16 + 8 + 4 = 40.
    Put32(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + sampleBytes.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, static_cast<std::uint32_t>(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    PutTag(out, "data");
    Put32(out, static_cast<std::uint32_t>(sampleBytes.size()));
    out.insert(out.end(), sampleBytes.begin(), sampleBytes.end());
    return out;
}

inline std::vector<std::uint8_t> Pcm16Bytes(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    for (std::int16_t v : samples)
        Put16(out, static_cast<std::uint16_t>(v));
    return out;
}

inline std::vector<std::uint8_t> FloatBytes(const std::vector<float>& samples) {
    std::vector<std::uint8_t> out;
    for (float v : samples) {
        std::uint32_t raw = 0;
        // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and is
        // stored as 00 00 80 3F.
        std::memcpy(&raw, &v, sizeof raw);
        Put32(out, raw);
    }
    return out;
}

inline void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // Binary mode stops platforms with other line endings from altering bytes that look like
    // newlines.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace audio_test
