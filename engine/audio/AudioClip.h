#pragma once

#include "engine/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Sound data: 16-bit samples, mono or stereo, interleaved, at a sample rate. Immutable once made,
/// so many voices can share one clip (hold it in a std::shared_ptr<const AudioClip>).
class AudioClip {
public:
    /// Reads a WAV file: PCM 16-bit or 32-bit float (also in the extensible header), mono or
    /// stereo. A file that is missing or does not decode is an error naming the file and the
    /// reason. Float samples are converted to 16 bits. Only the header is read now; the samples
    /// are read and converted the first time data() is called (a run whose sound back end only
    /// keeps time never reads them).
    static Result<std::shared_ptr<const AudioClip>> LoadWav(const std::filesystem::path& file);
    /// The same from bytes already in memory; name is used in messages and as the clip's name.
    static Result<std::shared_ptr<const AudioClip>> FromWavBytes(std::span<const std::uint8_t> bytes,
                                                                 std::string name);
    /// A clip from float samples in -1..1 (interleaved when stereo); values outside are clipped.
    /// Fails on a bad channel count (1 or 2), a rate outside 1000..384000 Hz or no whole frame.
    static Result<std::shared_ptr<const AudioClip>> Create(std::string name, std::span<const float> samples,
                                                           int channels, int frequency);

    /// The file stem for loaded clips.
    const std::string& name() const { return _name; }
    int channels() const { return _channels; }
    /// Sample frames per second (Hz).
    int frequency() const { return _frequency; }
    /// Sample frames (one sample per channel each).
    std::size_t samples() const { return _frames; }
    /// Seconds.
    double length() const { return static_cast<double>(samples()) / _frequency; }
    /// Interleaved 16-bit samples. The first call on a clip from LoadWav reads them from the
    /// file (a file that went away since gives silence of the same length, with an error
    /// logged). Safe from any thread.
    std::span<const std::int16_t> data() const;
    /// Whether the samples are in memory (false for a clip from LoadWav until data() is called).
    bool isDecoded() const;

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    /// Where a WAV file's samples are and what they are.
    struct WavLayout {
        int channels = 1;
        int frequency = 44100;
        bool float32 = false;
        std::size_t dataOffset = 0;
        std::size_t frames = 0; // 0: the header goes on past the bytes given
        bool truncated = false;
    };
    /// Reads the chunks of a WAV file from its first bytes (`head`) of `total`. An error names
    /// `source` and the reason; frames is 0 when the header reaches past `head`.
    static Result<WavLayout> ReadLayout(std::span<const std::uint8_t> head, std::size_t total,
                                        const std::string& source);
    static std::vector<std::int16_t> Convert(const WavLayout& layout, std::span<const std::uint8_t> data);
    /// Reads the samples of a clip opened from a file.
    void Decode() const;
    struct Deferred {
        std::filesystem::path file;
        WavLayout layout;
        std::once_flag once;
    };

    /// Decodes WAV bytes; `source` names them in messages, `name` becomes the clip's name.
    static Result<std::shared_ptr<const AudioClip>> DecodeWav(std::span<const std::uint8_t> bytes,
                                                              const std::string& source, std::string name);
    AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> data);

    std::string _name;
    int _channels = 1;
    int _frequency = 44100;
    std::size_t _frames = 0;
    mutable std::vector<std::int16_t> _data;
    std::unique_ptr<Deferred> _deferred; // set for a clip whose samples are read on first use
};

} // namespace engine
