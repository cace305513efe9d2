#pragma once

// A sound recipe (assets/sounds/<name>.json) read into plain data. docs/sound.md describes the
// format; Recipe::Load checks every field and names the file and the field in its errors.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace synth {

/// A recipe that cannot be used; what() names the file and the field.
class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Saw, Square, Pulse, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };
enum class SweepCurve { Exponential, Linear };

/// Attack-decay-sustain-release (seconds; sustain 0..1), or a list of (seconds, level) points
/// when `points` is not empty.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;
    std::vector<std::pair<double, double>> points;

    /// The level t seconds after the start of a note held for `gate` seconds.
    double Value(double t, double gate) const;
    /// Seconds until the level is 0 for good.
    double Length(double gate) const;
};

/// One oscillator with its pitch movement, filter and envelope.
struct Layer {
    std::string where; // "layers[2]" or "instruments.lead.layers[0]", for messages
    Wave wave = Wave::Sine;
    /// A fixed frequency (Hz); without it the layer follows the note, times `ratio`.
    std::optional<double> freq;
    double ratio = 1.0;
    /// Where the pitch glides to (Hz, or a ratio of the note), over sweepTime seconds.
    std::optional<double> freqEnd;
    std::optional<double> ratioEnd;
    double sweepTime = 0.0; // 0: over the whole note
    SweepCurve sweep = SweepCurve::Exponential;
    double detuneCents = 0.0;
    int unisonVoices = 1;
    double unisonSpreadCents = 0.0;
    double duty = 0.5;
    /// Phase modulation of a sine by a sine at fmRatio times its frequency.
    double fmRatio = 0.0;
    double fmIndex = 0.0;
    double fmIndexEnd = 0.0;
    double fmTime = 0.0; // seconds for the index to move from fmIndex to fmIndexEnd
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0; // semitones
    double vibratoDelay = 0.0;
    double tremoloRate = 0.0;
    double tremoloDepth = 0.0; // 0..1
    Envelope envelope;
    FilterType filter = FilterType::None;
    double cutoff = 1000.0;
    std::optional<double> cutoffEnd;
    double filterTime = 0.0; // 0: over the whole note
    double q = 0.707;
    double gain = 1.0; // linear
    /// One-shot layers of an effect: when the layer starts and how long it is held.
    double start = 0.0;
    std::optional<double> length;
};

struct Instrument {
    std::string name;
    std::vector<Layer> layers;
    double gain = 1.0; // linear
    /// The part of a note's written length that it is held (the rest is its release).
    double gate = 0.9;
};

/// One note of a pattern: when (beats from the pattern's start), how long, which pitches (empty
/// for a drum hit "x") and how loud (0..1).
struct Note {
    double beat = 0.0;
    double beats = 1.0;
    std::vector<double> freqs;
    double velocity = 1.0;
};

struct Track {
    std::string where;
    std::string instrument;
    double gain = 1.0; // linear
    double pan = 0.0;  // -1 left .. 1 right
    double reverbSend = 0.0;
    double delaySend = 0.0;
    std::optional<double> gate;
    /// One pass of the pattern; it repeats to fill the piece.
    std::vector<Note> notes;
    double patternBeats = 0.0;
};

struct ReverbSettings {
    double decay = 1.8; // seconds to fall by 60 dB
    double damping = 0.35;
    double size = 1.0;
    double mix = 1.0; // level of the wet signal
};

struct DelaySettings {
    double beats = 0.75;
    double feedback = 0.35;
    double mix = 1.0;
};

struct Recipe {
    std::string source; // file name, for messages
    int sampleRate = 44100;
    int channels = 1;
    std::uint32_t seed = 1;
    bool loop = false;
    /// Seconds: the loop's length, or the whole sound's.
    double length = 0.0;
    double tempo = 120.0;
    int beatsPerBar = 4;
    int bars = 0;
    double peakDb = -3.0;
    std::optional<double> rmsDb;
    double fadeIn = 0.001;
    double fadeOut = 0.005;
    std::optional<ReverbSettings> reverb;
    std::optional<DelaySettings> delay;
    std::map<std::string, Instrument> instruments;
    std::vector<Track> tracks;
    /// One-shot (or, in a loop, continuous) layers outside any track.
    std::vector<Layer> layers;

    double SecondsPerBeat() const { return 60.0 / tempo; }

    /// Reads and checks a recipe. Instrument libraries named by "use" are read relative to the
    /// recipe's folder. Throws RecipeError.
    static Recipe Load(const std::filesystem::path& file);
    /// The same from text; `folder` resolves "use".
    static Recipe Parse(const std::string& text, const std::string& source,
                        const std::filesystem::path& folder);
};

/// The frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb2"; none when it is not one.
std::optional<double> NoteFrequency(const std::string& name);

} // namespace synth
