#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MasterLimiter.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// How a capture is written.
struct AudioCaptureOptions {
    /// The WAV file: 16-bit PCM, stereo, at `sampleRate`.
    std::filesystem::path file;
    /// Frames per second of the file (Hz).
    int sampleRate = 48000;
    /// The master limiter on (what the player hears); off only to measure what it catches.
    bool limiter = true;
};

/// Where the null back end's mix goes when a run is captured (--audio-capture): the master stage
/// (MasterLimiter), 16-bit quantisation and a WAV file written as the run goes, plus a voice log
/// beside it (VoiceLogPath) with a line for each voice that starts, stops, ends, pauses or
/// resumes. Memory stays the same however long the run: samples go to the file block by block
/// and the sizes in the WAV header are filled in when it closes (so a capture cut off by a crash
/// has a header that says 0 bytes; the samples before the crash are still in the file).
/// Main thread only.
class AudioCapture {
public:
    /// Creates both files (replacing old ones). Fails with the path and the reason.
    static Result<std::unique_ptr<AudioCapture>> Open(const AudioCaptureOptions& options);
    /// Closes the files if Close was not called.
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    /// "run.wav" -> "run.voices.csv".
    static std::filesystem::path VoiceLogPath(const std::filesystem::path& wavFile);

    int sampleRate() const { return _options.sampleRate; }
    const std::filesystem::path& file() const { return _options.file; }

    /// Takes `frames` interleaved stereo frames of the mix (full scale 1), runs the master stage
    /// on them in place and appends them to the file.
    void Write(float* stereo, std::size_t frames);

    /// One line of the voice log. `event` is start, stop, end, pause, resume or playing (a voice
    /// still sounding when the capture closed); `sample` is the output frame it happened at;
    /// `energy` is what the voice has put into the mix since it started (sum of its squared
    /// samples over both channels, divided by the sample rate: full-scale squared seconds).
    void LogVoice(std::string_view event, VoiceId voice, std::int64_t sample, std::string_view sound,
                  std::string_view group, std::string_view clip, float gain, double energy);

    /// Fills in the WAV sizes and closes both files; an error names the file. Later writes are
    /// dropped.
    Status Close();

    /// Frames written to the file so far.
    std::int64_t framesWritten() const { return _frames; }
    /// Samples that reached full scale after the master stage (clipped in the file).
    std::int64_t clippedSamples() const { return _clipped; }
    /// The highest sample written, as a linear level.
    float peak() const { return _peak; }
    const MasterLimiter& limiter() const { return _limiter; }
    bool limiterOn() const { return _options.limiter; }

private:
    explicit AudioCapture(const AudioCaptureOptions& options);

    AudioCaptureOptions _options;
    MasterLimiter _limiter;
    std::FILE* _wav = nullptr;
    std::FILE* _log = nullptr;
    std::int64_t _frames = 0;
    std::int64_t _clipped = 0;
    float _peak = 0.0f;
    bool _writeFailed = false;
};

} // namespace engine
