#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mixcheck {

/// A WAV file's samples as floats (full scale 1), interleaved.
struct Audio {
    int channels = 0;
    int sampleRate = 0;
    /// 16 for PCM, 32 for float.
    int bits = 0;
    bool isFloat = false;
    std::vector<float> samples;
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

/// Reads a 16-bit PCM or 32-bit float WAV (mono or stereo); an error names the file and the reason.
bool ReadWav(const std::filesystem::path& file, Audio& audio, std::string& error);

/// A stretch of near-silence.
struct Gap {
    double start = 0.0, end = 0.0; // seconds
};

/// One line of the game's voice log (run.voices.csv).
struct VoiceEvent {
    std::int64_t frame = 0;
    double time = 0.0;
    std::string event; // start, stop, end, pause, resume, playing
    unsigned voice = 0;
    std::string sound, group, clip;
    double gain = 0.0, energy = 0.0;
};

/// Reads a voice log; an error names the file, the line and the field.
bool ReadVoiceLog(const std::filesystem::path& file, std::vector<VoiceEvent>& events, std::string& error);

struct Figures {
    double seconds = 0.0;
    double peakDbfs = -200.0;
    /// Samples at full scale (16-bit: 32767, -32767 or -32768; float: magnitude 1 or more).
    std::int64_t clippedSamples = 0;
    /// ITU-R BS.1770-4 integrated loudness (gated), LUFS; nullopt when every block is gated out.
    std::optional<double> integratedLufs;
    /// The loudest 400 ms (momentary) and 3 s (short-term) windows, LUFS.
    std::optional<double> maxMomentaryLufs, maxShortTermLufs;
    double loudestShortTermAt = 0.0; // seconds: start of the loudest 3 s
    std::vector<Gap> silenceGaps;
};

struct Options {
    /// A 50 ms window quieter than this (RMS, dBFS) is silent.
    double silenceDb = -50.0;
    /// Gaps shorter than this (seconds) are not reported.
    double silenceMinSeconds = 0.5;
};

/// Peak, clipping, loudness and silence gaps of a mix.
Figures Analyse(const Audio& audio, const Options& options = {});

/// What the voice log says, summed up.
struct Timeline {
    struct Start {
        double time = 0.0;
        std::int64_t frame = 0;
        std::string sound, group;
    };
    std::vector<Start> starts;
    std::map<std::string, int> startsBySound;
    /// Energy each mixer group put into the mix (full-scale squared seconds).
    std::map<std::string, double> energyByGroup;
};
Timeline Summarise(const std::vector<VoiceEvent>& events);

} // namespace mixcheck
