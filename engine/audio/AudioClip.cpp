#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int16_t FloatToPcm16(float v) {
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lrint(v * 32767.0f));
}

using ClipResult = Result<std::shared_ptr<const AudioClip>>;

Status CheckShape(int channels, int frequency) {
    if (channels != 1 && channels != 2)
        return Status::Fail(std::to_string(channels) + " channels (only mono and stereo are supported)");
    if (frequency < 1000 || frequency > 384000)
        return Status::Fail("sample rate " + std::to_string(frequency) + " Hz (expected 1000 to 384000)");
    return Status::Ok();
}

} // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> data)
    : _name(std::move(name)), _channels(channels), _frequency(frequency), _data(std::move(data)) {}

ClipResult AudioClip::Create(std::string name, std::span<const float> samples, int channels, int frequency) {
    if (Status shape = CheckShape(channels, frequency); !shape.ok())
        return ClipResult::Fail("audio clip '" + name + "': " + shape.error());
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    if (frames == 0)
        return ClipResult::Fail("audio clip '" + name + "': no samples");
    std::vector<std::int16_t> data(frames * static_cast<std::size_t>(channels));
    std::transform(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(data.size()), data.begin(),
                   FloatToPcm16);
    return ClipResult::Ok(std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(name), channels, frequency, std::move(data))));
}

ClipResult AudioClip::FromWavBytes(std::span<const std::uint8_t> bytes, std::string name) {
    const std::string source = name;
    return DecodeWav(bytes, source, std::move(name));
}

ClipResult AudioClip::DecodeWav(std::span<const std::uint8_t> bytes, const std::string& source,
                                std::string name) {
    auto fail = [&source](const std::string& why) {
        return ClipResult::Fail("WAV file '" + source + "': " + why);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    std::optional<std::span<const std::uint8_t>> fmt;
    std::optional<std::span<const std::uint8_t>> data;
    bool dataTruncated = false;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* header = bytes.data() + pos;
        const std::size_t size = U32(header + 4);
        const std::size_t bodyStart = pos + 8;
        const std::size_t available = bytes.size() - bodyStart;
        const bool isData = std::memcmp(header, "data", 4) == 0;
        if (size > available && !isData)
            return fail("chunk '" + std::string(reinterpret_cast<const char*>(header), 4) +
                        "' runs past the end of the file");
        const std::size_t taken = std::min(size, available);
        const std::span<const std::uint8_t> body = bytes.subspan(bodyStart, taken);
        if (std::memcmp(header, "fmt ", 4) == 0 && !fmt)
            fmt = body;
        else if (isData && !data) {
            data = body;
            dataTruncated = size > available;
        }
        pos = bodyStart + taken + (taken & 1u); // chunks are padded to an even size
    }
    if (!fmt)
        return fail("no 'fmt ' chunk");
    if (!data)
        return fail("no 'data' chunk");
    if (fmt->size() < 16)
        return fail("the 'fmt ' chunk is too short");

    const std::uint8_t* f = fmt->data();
    std::uint16_t format = U16(f);
    const int channels = U16(f + 2);
    const int frequency = static_cast<int>(U32(f + 4));
    const int blockAlign = U16(f + 12);
    const int bits = U16(f + 14);
    if (format == kFormatExtensible) {
        if (fmt->size() < 40)
            return fail("the extensible 'fmt ' chunk is too short");
        format = U16(f + 24); // first two bytes of the sub-format GUID
    }
    if (Status shape = CheckShape(channels, frequency); !shape.ok())
        return fail(shape.error());
    const bool pcm16 = format == kFormatPcm && bits == 16;
    const bool float32 = format == kFormatFloat && bits == 32;
    if (!pcm16 && !float32) {
        const std::string kind = format == kFormatPcm     ? std::to_string(bits) + "-bit PCM"
                                 : format == kFormatFloat ? std::to_string(bits) + "-bit float"
                                                          : "format tag " + std::to_string(format);
        return fail(kind + " is not supported (only 16-bit PCM and 32-bit float)");
    }
    const int bytesPerSample = bits / 8;
    if (blockAlign != bytesPerSample * channels)
        return fail("block size " + std::to_string(blockAlign) + " does not match " +
                    std::to_string(channels) + " channels of " + std::to_string(bits) + " bits");

    const std::size_t frames = data->size() / static_cast<std::size_t>(blockAlign);
    if (frames == 0)
        return fail("no samples");
    if (dataTruncated)
        Log::Warning("WAV file '" + source + "': the data chunk is cut short; reading the " +
                     std::to_string(frames) + " whole sample frames present");

    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    const std::uint8_t* p = data->data();
    for (std::size_t i = 0; i < samples.size(); ++i, p += bytesPerSample) {
        if (pcm16) {
            samples[i] = static_cast<std::int16_t>(U16(p));
        } else {
            const std::uint32_t raw = U32(p);
            float v = 0.0f;
            std::memcpy(&v, &raw, sizeof v);
            samples[i] = FloatToPcm16(v);
        }
    }
    return ClipResult::Ok(std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(name), channels, frequency, std::move(samples))));
}

ClipResult AudioClip::LoadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ClipResult::Fail("WAV file '" + file.string() + "' cannot be opened (missing or unreadable)");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return ClipResult::Fail("WAV file '" + file.string() + "' cannot be read");
    return DecodeWav(bytes, file.string(), file.stem().string());
}

} // namespace engine
