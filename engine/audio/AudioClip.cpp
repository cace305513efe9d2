/*
 * Turns WAV data or float samples into shared clips of interleaved 16-bit samples. ReadLayout
 * checks the chunks and finds where the samples lie, Convert turns the raw bytes into samples, and
 * DecodeWav runs both at once for bytes in memory. LoadWav normally runs just ReadLayout on the
 * start of the file and leaves a Deferred record, from which data() has Decode fill _data once, on
 * first use. Create skips the WAV steps and converts floats directly.
 */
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

// Builds the value byte by byte, so the little-endian WAV fields read the same on any host and p
// needs no alignment: bytes 34 12 give 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int16_t FloatToPcm16(float v) {
    // std::clamp lets NaN through, and lrint has no defined result for it. Infinities become
    // silence here too, not full scale.
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767, so -32768
    // does not come out of this path.
    return static_cast<std::int16_t>(std::lrint(v * 32767.0f));
}

using ClipResult = Result<std::shared_ptr<const AudioClip>>;

// Both Create and ReadLayout call this before they build on the values. Passing it means channels
// is 1 or 2, which makes the later divisions by it valid.
Status CheckShape(int channels, int frequency) {
    if (channels != 1 && channels != 2)
        return Status::Fail(std::to_string(channels) + " channels (only mono and stereo are supported)");
    if (frequency < 1000 || frequency > 384000)
        return Status::Fail("sample rate " + std::to_string(frequency) + " Hz (expected 1000 to 384000)");
    return Status::Ok();
}

} // namespace

// channels must not be zero. _frames is declared before _data, so it is worked out while data
// still holds its samples; swapping the two members would read the size after the move.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> data)
    : _name(std::move(name)), _channels(channels), _frequency(frequency),
      _frames(data.size() / static_cast<std::size_t>(channels)), _data(std::move(data)) {}

AudioClip::~AudioClip() = default;

ClipResult AudioClip::Create(std::string name, std::span<const float> samples, int channels, int frequency) {
    if (Status shape = CheckShape(channels, frequency); !shape.ok())
        return ClipResult::Fail("audio clip '" + name + "': " + shape.error());
    // Rounds down, so an incomplete last frame is dropped: 5 stereo samples give 2 frames, and 4
    // samples are converted.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    if (frames == 0)
        return ClipResult::Fail("audio clip '" + name + "': no samples");
    std::vector<std::int16_t> data(frames * static_cast<std::size_t>(channels));
    std::transform(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(data.size()), data.begin(),
                   FloatToPcm16);
    // The constructor is private, so std::make_shared could not reach it.
    return ClipResult::Ok(std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(name), channels, frequency, std::move(data))));
}

ClipResult AudioClip::FromWavBytes(std::span<const std::uint8_t> bytes, std::string name) {
    // DecodeWav takes source by reference while name is moved away in the same call, so the
    // messages need a copy of their own.
    const std::string source = name;
    return DecodeWav(bytes, source, std::move(name));
}

// head must be the first bytes of the file and no longer than total. There are three outcomes: an
// error, a filled layout, or success with frames 0, which asks the caller to come back with more
// bytes. The last cannot happen when head is the whole file.
Result<AudioClip::WavLayout> AudioClip::ReadLayout(std::span<const std::uint8_t> head, std::size_t total,
                                                   const std::string& source) {
    using LR = Result<WavLayout>;
    auto fail = [&source](const std::string& why) { return LR::Fail("WAV file '" + source + "': " + why); };
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    std::optional<std::span<const std::uint8_t>> fmt;
    WavLayout layout;
    bool haveData = false;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // Stops as soon as both chunks are known, so whatever follows them is not checked. The bound
    // also keeps bodyStart within total, so the subtraction for available cannot wrap.
    while (pos + 8 <= head.size() && !(fmt && haveData)) {
        const std::uint8_t* header = head.data() + pos;
        const std::size_t size = U32(header + 4);
        const std::size_t bodyStart = pos + 8;
        const std::size_t available = total - bodyStart;
        const bool isData = std::memcmp(header, "data", 4) == 0;
        // Only the data chunk may claim more than the file holds; it is cut to what is there and
        // marked truncated. Any other chunk that does so is an error.
        if (size > available && !isData)
            return fail("chunk '" + std::string(reinterpret_cast<const char*>(header), 4) +
                        "' runs past the end of the file");
        const std::size_t taken = std::min(size, available);
        if (std::memcmp(header, "fmt ", 4) == 0 && !fmt) {
            if (bodyStart + taken > head.size())
                return LR::Ok(WavLayout{}); // the format lies beyond what was read
            fmt = head.subspan(bodyStart, taken);
        } else if (isData && !haveData) {
            haveData = true;
            layout.dataOffset = bodyStart;
            dataSize = taken;
            layout.truncated = size > available;
        }
        // With a 5-byte chunk at 12, the body starts at 20 and the next header is at 20 + 5 + 1 =
        // 26.
        pos = bodyStart + taken + (taken & 1u); // chunks are padded to an even size
    }
    if (!(fmt && haveData) && head.size() < total)
        return LR::Ok(WavLayout{}); // the chunks go on beyond what was read
    if (!fmt)
        return fail("no 'fmt ' chunk");
    if (!haveData)
        return fail("no 'data' chunk");
    if (fmt->size() < 16)
        return fail("the 'fmt ' chunk is too short");

    const std::uint8_t* f = fmt->data();
    std::uint16_t format = U16(f);
    const int channels = U16(f + 2);
    // A stored rate too large for int turns negative here, and CheckShape then rejects it.
    const int frequency = static_cast<int>(U32(f + 4));
    const int blockAlign = U16(f + 12);
    const int bits = U16(f + 14);
    // The extensible header keeps the actual format code further in. Putting it into format lets
    // the checks below treat both kinds of header alike.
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
    // Convert steps through tightly packed samples, so the block size must agree: 16-bit stereo
    // needs 2 * 2 = 4. This also rules out a zero divisor in the next step.
    if (blockAlign != bytesPerSample * channels)
        return fail("block size " + std::to_string(blockAlign) + " does not match " +
                    std::to_string(channels) + " channels of " + std::to_string(bits) + " bits");
    // A partial frame at the end is left out: 10 data bytes in blocks of 4 give 2 frames.
    layout.frames = dataSize / static_cast<std::size_t>(blockAlign);
    // An empty data chunk has to be an error, because frames 0 in a successful result already
    // means that more bytes are needed.
    if (layout.frames == 0)
        return fail("no samples");
    layout.channels = channels;
    layout.frequency = frequency;
    layout.float32 = float32;
    if (layout.truncated)
        Log::Warning("WAV file '" + source + "': the data chunk is cut short; reading the " +
                     std::to_string(layout.frames) + " whole sample frames present");
    return LR::Ok(layout);
}

std::vector<std::int16_t> AudioClip::Convert(const WavLayout& layout, std::span<const std::uint8_t> data) {
    const std::size_t bytesPerSample = layout.float32 ? 4 : 2;
    // Both limits matter. DecodeWav passes everything up to the end of the file, so the frame
    // count keeps later chunks out of the sound, and the size of data keeps the loop from reading
    // past it.
    std::vector<std::int16_t> samples(
        std::min(layout.frames * static_cast<std::size_t>(layout.channels), data.size() / bytesPerSample));
    const std::uint8_t* p = data.data();
    for (std::size_t i = 0; i < samples.size(); ++i, p += bytesPerSample) {
        if (!layout.float32) {
            samples[i] = static_cast<std::int16_t>(U16(p));
        } else {
            const std::uint32_t raw = U32(p);
            float v = 0.0f;
            // Copies the bit pattern into the float; a pointer cast would break the aliasing
            // rules.
            std::memcpy(&v, &raw, sizeof v);
            samples[i] = FloatToPcm16(v);
        }
    }
    return samples;
}

ClipResult AudioClip::DecodeWav(std::span<const std::uint8_t> bytes, const std::string& source,
                                std::string name) {
    Result<WavLayout> layout = ReadLayout(bytes, bytes.size(), source);
    if (!layout.ok())
        return ClipResult::Fail(layout.error());
    std::vector<std::int16_t> samples = Convert(layout.value(), bytes.subspan(layout->dataOffset));
    return ClipResult::Ok(std::shared_ptr<const AudioClip>(
        new AudioClip(std::move(name), layout->channels, layout->frequency, std::move(samples))));
}

ClipResult AudioClip::LoadWav(const std::filesystem::path& file) {
    // The header is read now (a bad file is an error now); the samples when something first
    // asks for them. A run with the null sound back end that captures nothing never does.
    constexpr std::size_t kHead = 4096;
    std::error_code ec;
    const auto total = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in)
        return ClipResult::Fail("WAV file '" + file.string() + "' cannot be opened (missing or unreadable)");
    // A file of 4096 bytes or less is read whole, so ReadLayout gives its final answer on the
    // first try.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uintmax_t>(total, kHead)));
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size())))
        return ClipResult::Fail("WAV file '" + file.string() + "' cannot be read");
    Result<WavLayout> layout = ReadLayout(head, static_cast<std::size_t>(total), file.string());
    if (!layout.ok())
        return ClipResult::Fail(layout.error());
    if (layout->frames == 0) {
        // Long chunks before the samples: read it all.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
        // dataOffset counts from the start of the file, so the second read must start there again
        // and not after the head.
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            return ClipResult::Fail("WAV file '" + file.string() + "' cannot be read");
        return DecodeWav(bytes, file.string(), file.stem().string());
    }
    // Held as non-const here so the private fields can still be filled in; callers get it as
    // const.
    std::shared_ptr<AudioClip> clip(
        new AudioClip(file.stem().string(), layout->channels, layout->frequency, {}));
    // The constructor counted 0 frames from the empty vector. The count from the header lets
    // samples() and length() answer before anything is decoded.
    clip->_frames = layout->frames;
    clip->_deferred = std::make_unique<Deferred>();
    clip->_deferred->file = file;
    clip->_deferred->layout = layout.value();
    return ClipResult::Ok(std::move(clip));
}

std::span<const std::int16_t> AudioClip::data() const {
    // Threads that arrive during the first decode wait in call_once until it is done. A failed
    // read also counts as done, since Decode returns normally with silence, so the file is not
    // tried again.
    if (_deferred != nullptr)
        std::call_once(_deferred->once, [this] { Decode(); });
    return _data;
}

bool AudioClip::isDecoded() const { return _deferred == nullptr || !_data.empty(); }

void AudioClip::Decode() const {
    const Deferred& d = *_deferred;
    const std::size_t bytesPerFrame =
        static_cast<std::size_t>(d.layout.channels) * (d.layout.float32 ? 4u : 2u);
    // _frames counts whole frames found when the file was opened, so this asks for exactly those
    // bytes, even for a truncated data chunk.
    std::vector<std::uint8_t> bytes(_frames * bytesPerFrame);
    std::ifstream in(d.file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(d.layout.dataOffset));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Log::Error("WAV file '" + d.file.string() + "': the samples cannot be read any more (the file " +
                   "changed or went away since it was opened); clip '" + _name + "' plays silent");
        // Silence keeps the length that samples() has already reported, so a position computed
        // from it stays inside the span.
        _data.assign(_frames * static_cast<std::size_t>(_channels), 0);
        return;
    }
    _data = Convert(d.layout, bytes);
}

} // namespace engine
