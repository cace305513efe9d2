/*
 * Turns float stereo frames into a 16-bit WAV file and writes a CSV log of voice events beside it.
 * Open checks the options, creates both files and starts the WAV with a header whose data size is
 * zero. Write then limits, quantises and appends samples while it counts frames, and LogVoice adds
 * its lines independently. Close uses that frame count to rewrite the header, so it has to come
 * after the last Write. A null file pointer marks a closed file, and both writing calls check for
 * it first.
 */
#include "engine/audio/AudioCapture.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long kHeaderBytes = 44;

// Stores the low byte first, as WAV requires, whatever the byte order of the host.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, kHeaderBytes> Header(int rate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is 44 - 8 = 36 plus the samples: one
    // second at 48000 Hz has 192000 data bytes and stores 192036.
    Put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, 16);
    Put16(h.data() + 20, 1); // PCM
    Put16(h.data() + 22, kChannels);
    Put32(h.data() + 24, static_cast<std::uint32_t>(rate));
    Put32(h.data() + 28, static_cast<std::uint32_t>(rate * kChannels * kBytesPerSample));
    Put16(h.data() + 32, kChannels * kBytesPerSample);
    Put16(h.data() + 34, 8 * kBytesPerSample);
    std::memcpy(h.data() + 36, "data", 4);
    Put32(h.data() + 40, dataBytes);
    return h;
}

/// Log texts are names; a comma or a line break would break the CSV.
void PutField(char* out, std::size_t size, std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        // Keeps one place for the terminator: a 64-byte buffer holds at most 63 characters. `size`
        // must be at least 1.
        if (n + 1 >= size)
            break;
        out[n++] = (c == ',' || c == '\n' || c == '\r' || c == '"') ? '_' : c;
    }
    out[n] = '\0';
}

} // namespace

AudioCapture::AudioCapture(const AudioCaptureOptions& options)
    : _options(options), _limiter(options.sampleRate) {}

// Drops the status, so a caller that needs to know whether the files were finished calls Close
// itself.
AudioCapture::~AudioCapture() { (void)Close(); }

std::filesystem::path AudioCapture::VoiceLogPath(const std::filesystem::path& wavFile) {
    std::filesystem::path log = wavFile;
    // Only the last extension is replaced: "a.b.wav" gives "a.b.voices.csv".
    log.replace_extension(".voices.csv");
    return log;
}

Result<std::unique_ptr<AudioCapture>> AudioCapture::Open(const AudioCaptureOptions& options) {
    using R = Result<std::unique_ptr<AudioCapture>>;
    if (options.file.empty())
        return R::Fail("audio capture: no file named");
    if (options.sampleRate < 8000 || options.sampleRate > 192000)
        return R::Fail("audio capture '" + options.file.string() + "': sample rate " +
                       std::to_string(options.sampleRate) + " Hz is outside 8000..192000");
    // Owned from here on, so each failure return below closes whatever is already open through the
    // destructor.
    std::unique_ptr<AudioCapture> capture(new AudioCapture(options));
    capture->_wav = std::fopen(options.file.string().c_str(), "wb");
    if (capture->_wav == nullptr)
        return R::Fail("audio capture '" + options.file.string() +
                       "' cannot be written: " + std::strerror(errno));
    // Takes up the first 44 bytes so that samples can be appended right after it; Close overwrites
    // it in place.
    const auto header = Header(options.sampleRate, 0);
    if (std::fwrite(header.data(), 1, header.size(), capture->_wav) != header.size())
        return R::Fail("audio capture '" + options.file.string() + "' cannot be written");
    const std::filesystem::path logPath = VoiceLogPath(options.file);
    capture->_log = std::fopen(logPath.string().c_str(), "wb");
    if (capture->_log == nullptr)
        return R::Fail("audio capture voice log '" + logPath.string() +
                       "' cannot be written: " + std::strerror(errno));
    std::fputs("frame,time,event,voice,sound,group,clip,gain,energy\n", capture->_log);
    return R::Ok(std::move(capture));
}

void AudioCapture::Write(float* stereo, std::size_t frames) {
    if (_wav == nullptr || frames == 0)
        return;
    if (_options.limiter)
        _limiter.Process(stereo, frames);
    // Blocks of 16-bit samples on the stack: nothing is allocated however long the run.
    std::array<std::uint8_t, 1024 * kChannels * kBytesPerSample> bytes{};
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t n = std::min<std::size_t>(frames - done, 1024);
        for (std::size_t i = 0; i < n * kChannels; ++i) {
            float v = stereo[done * kChannels + i];
            // Must come before the peak and the conversion: NaN would pass through clamp, and
            // lrint has no defined result for it. An infinite sample becomes silence too and is
            // not counted as clipped.
            if (!std::isfinite(v))
                v = 0.0f;
            const float level = std::abs(v);
            _peak = std::max(_peak, std::min(level, 1.0f));
            if (level >= 1.0f)
                ++_clipped;
            // Scaling by 32767 keeps both ends inside 16 bits: 1.0 gives 32767 and -1.0 gives
            // -32767.
            const auto s = static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            Put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(s));
        }
        const std::size_t size = n * kChannels * kBytesPerSample;
        // The write comes first in the condition, so later blocks are still tried after a failure,
        // but the error is logged once. The flag also makes Close fail.
        if (std::fwrite(bytes.data(), 1, size, _wav) != size && !_writeFailed) {
            _writeFailed = true;
            Log::Error("audio capture '" + _options.file.string() + "': writing failed (" +
                       std::strerror(errno) + "); the file is incomplete");
        }
        done += n;
    }
    _frames += static_cast<std::int64_t>(frames);
}

void AudioCapture::LogVoice(std::string_view event, VoiceId voice, std::int64_t sample,
                            std::string_view sound, std::string_view group, std::string_view clip, float gain,
                            double energy) {
    if (_log == nullptr)
        return;
    char soundText[64], groupText[64], clipText[64];
    PutField(soundText, sizeof soundText, sound);
    PutField(groupText, sizeof groupText, group);
    PutField(clipText, sizeof clipText, clip);
    char eventText[16];
    PutField(eventText, sizeof eventText, event);
    // The time column follows the audio, not the game clock: sample 24000 at 48000 Hz is 0.500000.
    std::fprintf(_log, "%lld,%.6f,%s,%u,%s,%s,%s,%.6g,%.6g\n", static_cast<long long>(Time::frameCount()),
                 static_cast<double>(sample) / _options.sampleRate, eventText, voice, soundText, groupText,
                 clipText, static_cast<double>(gain), energy);
}

Status AudioCapture::Close() {
    Status status = Status::Ok();
    if (_log != nullptr) {
        if (std::fclose(_log) != 0)
            status = Status::Fail("audio capture voice log '" + VoiceLogPath(_options.file).string() +
                                  "' could not be finished");
        // Cleared so that a second Close, such as the destructor's, skips the file and returns Ok.
        _log = nullptr;
    }
    if (_wav != nullptr) {
        const std::uint64_t bytes = static_cast<std::uint64_t>(_frames) * kChannels * kBytesPerSample;
        // A WAV file counts its bytes in 32 bits: past about 6 h at 48 kHz the sizes say "to the end".
        const std::uint32_t dataBytes =
            bytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<std::uint32_t>(bytes);
        const auto header = Header(_options.sampleRate, dataBytes);
        const bool ok = std::fseek(_wav, 0, SEEK_SET) == 0 &&
                        std::fwrite(header.data(), 1, header.size(), _wav) == header.size();
        // fclose stands first so that it runs even when the header could not be rewritten. A
        // failure here replaces one from the voice log.
        if (std::fclose(_wav) != 0 || !ok || _writeFailed)
            status = Status::Fail("audio capture '" + _options.file.string() + "' could not be finished");
        _wav = nullptr;
    }
    return status;
}

} // namespace engine
