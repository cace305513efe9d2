/*
 * Turns a JSON sound recipe into a checked Recipe, and works out the level and length of its
 * envelopes. Load reads the text and hands it to Parse, which wraps the JSON objects in Fields
 * readers; these check types and ranges, remember which keys were asked for, and refuse the
 * leftovers in Finish. Parse goes in order of dependence: the sample rate bounds the frequencies,
 * libraries come before the recipe's own instruments, instruments before the tracks that name
 * them, and the length before the loop checks. The first broken rule throws a RecipeError, so no
 * half-read Recipe is returned.
 */
#include "tools/synth/Recipe.h"

#include "tools/synth/Dsp.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace synth {
namespace {

using Json = nlohmann::ordered_json;

// Binary mode keeps the bytes as they are in the file. An empty file gives an empty string, which
// ParseText then refuses as JSON.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw RecipeError(file.string() + ": cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns the library's parse error into a RecipeError that names the source, so bad syntax reaches
// callers in the same form as a bad field. The ordered JSON type keeps keys in the order they were
// written.
Json ParseText(const std::string& text, const std::string& source) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw RecipeError(source + ": not valid JSON (" + e.what() + ")");
    }
}

/// Reads the fields of one JSON object, with messages that name the file and the field, and
/// refuses keys it was not asked about (a misspelt key would otherwise be silently ignored).
class Fields {
public:
    // Keeps a reference to the object, so the parsed document must outlive the reader; source and
    // path are the reader's own copies. An empty path means the top level.
    Fields(const Json& object, std::string source, std::string path)
        : _object(object), _source(std::move(source)), _path(std::move(path)) {
        if (!_object.is_object())
            Fail("must be an object");
    }

    [[noreturn]] void Fail(const std::string& message) const {
        throw RecipeError(_source + ": " + (_path.empty() ? std::string("(top level)") : _path) + ": " +
                          message);
    }
    [[noreturn]] void FailAt(const std::string& key, const std::string& message) const {
        throw RecipeError(_source + ": " + Child(key) + ": " + message);
    }

    // Builds the path shown in messages: "gain" inside "tracks[0]" becomes "tracks[0].gain", and
    // at the top level the key stands alone.
    std::string Child(const std::string& key) const { return _path.empty() ? key : _path + "." + key; }

    // Asking is what makes a key known to Finish, whether it is present or not. Dropping a Has
    // call can therefore turn a valid key into an error.
    bool Has(const std::string& key) {
        _asked.insert(key);
        return _object.contains(key);
    }

    // at() throws the JSON library's own exception for a missing key, so callers check Has first
    // to get a message with the file and field.
    const Json& Raw(const std::string& key) {
        _asked.insert(key);
        return _object.at(key);
    }

    // The fallback is returned without a range check; the limits apply to values written in the
    // recipe.
    double Number(const std::string& key, double fallback, double min, double max) {
        if (!Has(key))
            return fallback;
        return RequiredNumber(key, min, max);
    }

    double RequiredNumber(const std::string& key, double min, double max) {
        if (!Has(key))
            FailAt(key, "is required");
        const Json& v = _object.at(key);
        if (!v.is_number())
            FailAt(key, std::string("must be a number, not ") + v.type_name());
        const double d = v.get<double>();
        // The finite test is needed because NaN compares false with both limits and would slip
        // through. Both limits are themselves allowed.
        if (!std::isfinite(d) || d < min || d > max) {
            std::ostringstream m;
            m << "must be between " << min << " and " << max << ", not " << v.dump();
            FailAt(key, m.str());
        }
        return d;
    }

    // Keeps "not given" apart from a given number, for fields where absence has a meaning of its
    // own, such as a glide that is not wanted.
    std::optional<double> OptionalNumber(const std::string& key, double min, double max) {
        if (!Has(key))
            return std::nullopt;
        return RequiredNumber(key, min, max);
    }

    // Reads through double, so 4.0 is accepted as 4 and 4.5 is refused. The range is checked
    // first, which makes the cast to int fit.
    int Integer(const std::string& key, int fallback, int min, int max) {
        const double d = Number(key, fallback, min, max);
        if (std::trunc(d) != d)
            FailAt(key, "must be a whole number");
        return static_cast<int>(d);
    }

    bool Bool(const std::string& key, bool fallback) {
        if (!Has(key))
            return fallback;
        const Json& v = _object.at(key);
        if (!v.is_boolean())
            FailAt(key, "must be true or false");
        return v.get<bool>();
    }

    std::string String(const std::string& key, const std::string& fallback) {
        if (!Has(key))
            return fallback;
        const Json& v = _object.at(key);
        if (!v.is_string())
            FailAt(key, std::string("must be a text, not ") + v.type_name());
        return v.get<std::string>();
    }

    /// One of the listed words.
    template <class E>
    E Choice(const std::string& key, E fallback, const std::vector<std::pair<const char*, E>>& words) {
        if (!Has(key))
            return fallback;
        const std::string word = String(key, "");
        // Collects the words passed over so far; when the loop ends without a match it holds the
        // whole list for the message.
        std::string known;
        for (const auto& [name, value] : words) {
            if (word == name)
                return value;
            known += (known.empty() ? "" : ", ") + std::string(name);
        }
        FailAt(key, "'" + word + "' is not one of " + known);
    }

    /// A nested object, or nothing.
    std::optional<Fields> Object(const std::string& key) {
        if (!Has(key))
            return std::nullopt;
        // The nested reader has its own set of asked keys, so it needs its own Finish; the
        // parent's Finish checks just the key that leads to it.
        return Fields(_object.at(key), _source, Child(key));
    }

    /// Call once every field was read: any other key is an error.
    void Finish() const {
        for (const auto& [key, value] : _object.items()) {
            // A "comment" key is accepted in any object read this way, since JSON has no comments
            // of its own.
            if (key == "comment")
                continue;
            if (!_asked.contains(key))
                FailAt(key, "is not a known field (check the spelling; see docs/sound.md)");
        }
    }

    const std::string& source() const { return _source; }
    const std::string& path() const { return _path; }

private:
    const Json& _object;
    std::string _source;
    std::string _path;
    // Keys asked for through Has or Raw, present or not; Finish compares the object with this set.
    std::set<std::string> _asked;
};

// The highest frequency a recipe may ask for, a little under half the sample rate: 19845 Hz at
// 44100. StateVariableFilter clamps its cutoff to the same 0.45, so a cutoff accepted here is not
// lowered there.
double Nyquist(int sampleRate) { return 0.45 * sampleRate; }

// Fields left out keep the defaults of Envelope. When "points" is given the four other values are
// still checked, but Envelope::Value and Envelope::Length go by the points alone.
Envelope ReadEnvelope(Fields& f) {
    Envelope e;
    e.attack = f.Number("attack", e.attack, 0.0, 30.0);
    e.decay = f.Number("decay", e.decay, 0.0, 30.0);
    e.sustain = f.Number("sustain", e.sustain, 0.0, 1.0);
    e.release = f.Number("release", e.release, 0.0, 30.0);
    if (f.Has("points")) {
        const Json& points = f.Raw("points");
        if (!points.is_array() || points.size() < 2)
            f.FailAt("points", "must be a list of at least two [seconds, level] pairs");
        // Starts below 0 so that a first point at 0 counts as rising.
        double last = -1.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Json& p = points[i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                f.FailAt("points", "entry " + std::to_string(i) + " must be [seconds, level]");
            const double t = p[0].get<double>();
            const double level = p[1].get<double>();
            // Written as a negation so that NaN fails too. Times must rise strictly, because
            // Envelope::Value divides by the distance between neighbouring points. A first time of
            // -0.5 passes here and is caught by the first-point check below.
            if (!(t > last) || t > 60.0)
                f.FailAt("points",
                         "entry " + std::to_string(i) + ": times must rise from 0 (and stay under 60 s)");
            if (!(level >= 0.0 && level <= 1.0))
                f.FailAt("points", "entry " + std::to_string(i) + ": the level must be between 0 and 1");
            if (i == 0 && t != 0.0)
                f.FailAt("points", "the first point must be at 0 s");
            e.points.emplace_back(t, level);
            last = t;
        }
        if (e.points.front().second != 0.0 || e.points.back().second != 0.0)
            f.FailAt("points", "must start and end at level 0 (no click at either end)");
    }
    f.Finish();
    return e;
}

// Serves two kinds of layer. A one-shot layer stands alone and brings its own frequency and
// timing; an instrument's layer takes both pitch and timing from the notes, unless 'freq' fixes
// the pitch.
Layer ReadLayer(Fields& f, int sampleRate, bool oneShot) {
    Layer l;
    // Kept for checks made after this reader is gone, whose messages still have to name the layer.
    l.where = f.path();
    l.wave = f.Choice<Wave>("wave", Wave::Sine,
                            {{"sine", Wave::Sine},
                             {"triangle", Wave::Triangle},
                             {"saw", Wave::Saw},
                             {"square", Wave::Square},
                             {"pulse", Wave::Pulse},
                             {"noise", Wave::Noise}});
    if (!f.Has("wave"))
        f.FailAt("wave", "is required");
    const double top = Nyquist(sampleRate);
    l.freq = f.OptionalNumber("freq", 1.0, top);
    l.ratio = f.Number("ratio", 1.0, 0.01, 32.0);
    l.freqEnd = f.OptionalNumber("freqEnd", 1.0, top);
    l.ratioEnd = f.OptionalNumber("ratioEnd", 0.01, 32.0);
    // The two glide forms do not mix: a fixed 'freq' glides to 'freqEnd' in Hz, a layer on a
    // note's pitch glides to 'ratioEnd'. These two checks refuse the crossed pairs.
    if (l.freqEnd && !l.freq)
        f.FailAt("freqEnd", "needs a fixed 'freq' to glide from (use 'ratioEnd' for a note's pitch)");
    if (l.ratioEnd && l.freq)
        f.FailAt("ratioEnd", "goes with a note's pitch; a layer with a fixed 'freq' glides with 'freqEnd'");
    // Without a note there is nothing for a ratio to multiply, so a pitched layer needs its own
    // frequency; noise has no pitch and is let through.
    if (oneShot && !l.freq && l.wave != Wave::Noise)
        f.FailAt("freq", "is required for a layer outside an instrument");
    l.sweepTime = f.Number("sweepTime", 0.0, 0.0, 60.0);
    l.sweep = f.Choice<SweepCurve>("sweep", SweepCurve::Exponential,
                                   {{"exp", SweepCurve::Exponential}, {"linear", SweepCurve::Linear}});
    l.detuneCents = f.Number("detune", 0.0, -1200.0, 1200.0);
    if (auto u = f.Object("unison")) {
        l.unisonVoices = u->Integer("voices", 1, 1, 8);
        l.unisonSpreadCents = u->Number("spread", 0.0, 0.0, 100.0);
        u->Finish();
    }
    l.duty = f.Number("duty", 0.5, 0.05, 0.95);
    if (auto fm = f.Object("fm")) {
        if (l.wave != Wave::Sine)
            f.FailAt("fm", "only modulates a sine");
        l.fmRatio = fm->RequiredNumber("ratio", 0.05, 16.0);
        l.fmIndex = fm->RequiredNumber("index", 0.0, 20.0);
        // A missing 'indexEnd' takes the value of 'index', which the loop check in Parse reads as
        // no glide.
        l.fmIndexEnd = fm->Number("indexEnd", l.fmIndex, 0.0, 20.0);
        l.fmTime = fm->Number("time", 0.0, 0.0, 60.0);
        fm->Finish();
    }
    if (auto v = f.Object("vibrato")) {
        l.vibratoRate = v->RequiredNumber("rate", 0.0, 20.0);
        l.vibratoDepth = v->RequiredNumber("depth", 0.0, 2.0);
        l.vibratoDelay = v->Number("delay", 0.0, 0.0, 10.0);
        v->Finish();
    }
    if (auto t = f.Object("tremolo")) {
        l.tremoloRate = t->RequiredNumber("rate", 0.0, 60.0);
        l.tremoloDepth = t->RequiredNumber("depth", 0.0, 1.0);
        t->Finish();
    }
    if (auto e = f.Object("envelope"))
        l.envelope = ReadEnvelope(*e);
    if (auto flt = f.Object("filter")) {
        l.filter = flt->Choice<FilterType>("type", FilterType::Lowpass,
                                           {{"lowpass", FilterType::Lowpass},
                                            {"highpass", FilterType::Highpass},
                                            {"bandpass", FilterType::Bandpass}});
        l.cutoff = flt->RequiredNumber("cutoff", 10.0, top);
        l.cutoffEnd = flt->OptionalNumber("cutoffEnd", 10.0, top);
        l.filterTime = flt->Number("time", 0.0, 0.0, 60.0);
        l.q = flt->Number("q", 0.707, 0.1, 20.0);
        flt->Finish();
    }
    // Stored as a linear factor: 0 dB gives 1, -20 dB gives 0.1 and the lower limit of -60 dB
    // gives 0.001, so a layer can be made faint but not silent by its gain.
    l.gain = std::pow(10.0, f.Number("gain", 0.0, -60.0, 12.0) / 20.0);
    if (oneShot) {
        l.start = f.Number("start", 0.0, 0.0, 60.0);
        // Left optional because the need for it depends on the whole recipe: Parse refuses it in a
        // loop and otherwise requires it unless the envelope has points.
        l.length = f.OptionalNumber("length", 0.0, 60.0);
    } else {
        // Asked for so that the author of a recipe gets this explanation, not the unknown-field
        // message Finish would give.
        if (f.Has("start") || f.Has("length"))
            f.Fail("an instrument's layer takes its timing from the notes; remove 'start' and 'length'");
    }
    f.Finish();
    return l;
}

/// Parses "C#4", "Bb2", "A4" into Hz (A4 = 440 Hz, equal temperament).
std::optional<double> ParseNoteName(const std::string& name) {
    if (name.size() < 2)
        return std::nullopt;
    // Indexed by letter minus 'A' but counted from C, because octave numbers change at C and not
    // at A.
    static const int semitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    const char letter = name[0];
    if (letter < 'A' || letter > 'G')
        return std::nullopt;
    int n = semitone[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++n;
        ++i;
    } else if (name[i] == 'b') {
        // May go below 0, which is right: Cb4 gives -1, and the sum below makes it note 59, the
        // same as B3.
        --n;
        ++i;
    }
    if (i >= name.size())
        return std::nullopt;
    int octave = 0;
    bool negative = false;
    if (name[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one octave digit must be left, so "C10" and "A4x" are refused. With the minus sign
    // the octave runs from -9 to 9.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9')
        return std::nullopt;
    octave = (name[i] - '0') * (negative ? -1 : 1);
    // Note numbers put C-1 at 0 and A4 at 69: A4 is (4 + 1) * 12 + 9 = 69, which gives 440 Hz, and
    // Bb2 is 3 * 12 + 10 = 46, about 116.5 Hz.
    const int midi = (octave + 1) * 12 + n;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// An empty part in the middle is kept and one at the end is not: "A4::1" gives three parts, "A4:"
// gives one. An empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// Splits at white space, line breaks included. A "|" standing alone is a bar line for the eye and
// is dropped; nothing checks it against the beats.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        if (token != "|")
            out.push_back(token);
    return out;
}

// The whole text must be a finite number, otherwise ok is false and the result must not be used. A
// leading plus sign is accepted, which the rhythm's "x+12" relies on.
double ParseNumber(const std::string& text, bool& ok) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    ok = !text.empty() && end == text.c_str() + text.size() && std::isfinite(v);
    return v;
}

/// One token "PITCH:BEATS[:VELOCITY]" of a note list.
struct Token {
    std::string pitch;
    double beats = 0.0;
    double velocity = 1.0;
};

// "C4:0.5:0.8" gives pitch "C4", 0.5 beats and velocity 0.8; without the last part the velocity is
// 1. The pitch is left as text because notes, chords and rhythms read it differently. key serves
// the messages.
Token ParseToken(const Fields& f, const std::string& key, const std::string& token) {
    const std::vector<std::string> parts = Split(token, ':');
    if (parts.size() < 2 || parts.size() > 3)
        f.FailAt(key, "'" + token + "' must be PITCH:BEATS or PITCH:BEATS:VELOCITY");
    Token t;
    t.pitch = parts[0];
    bool ok = false;
    t.beats = ParseNumber(parts[1], ok);
    // A length above 0 is what lets the rhythm loop in ReadChords move forward and end.
    if (!ok || !(t.beats > 0.0) || t.beats > 256.0)
        f.FailAt(key, "'" + token + "': the length in beats must be a number above 0");
    if (parts.size() == 3) {
        t.velocity = ParseNumber(parts[2], ok);
        if (!ok || t.velocity < 0.0 || t.velocity > 1.0)
            f.FailAt(key, "'" + token + "': the velocity must be between 0 and 1");
    }
    return t;
}

// Splits a chord such as "C4+E4+G4" and keeps the order it was written in; token is passed along
// to be quoted in the message.
std::vector<double> ParsePitches(const Fields& f, const std::string& key, const std::string& token,
                                 const std::string& pitch) {
    std::vector<double> freqs;
    for (const std::string& name : Split(pitch, '+')) {
        const auto hz = ParseNoteName(name);
        if (!hz)
            f.FailAt(key, "'" + token + "': '" + name + "' is not a note name such as A4, C#5 or Bb2");
        freqs.push_back(*hz);
    }
    return freqs;
}

/// "notes": the pattern written out.
void ReadNotes(Fields& f, Track& track) {
    const std::string text = f.String("notes", "");
    // The running position in the pattern. "C4:1 r:0.5 E4:0.5" puts notes at beats 0 and 1.5 and
    // makes a pattern of 2 beats.
    double beat = 0.0;
    for (const std::string& token : Tokens(text)) {
        const Token t = ParseToken(f, "notes", token);
        if (t.pitch != "r") {
            Note n;
            n.beat = beat;
            n.beats = t.beats;
            n.velocity = t.velocity;
            // A hit "x" keeps an empty frequency list. Whether the instrument can play without a
            // pitch is checked in Parse, where the instrument is at hand.
            if (t.pitch != "x")
                n.freqs = ParsePitches(f, "notes", token, t.pitch);
            track.notes.push_back(std::move(n));
        }
        beat += t.beats;
    }
    if (beat <= 0.0)
        f.FailAt("notes", "has no notes");
    // Rests count, also at the end, so a pattern can be padded to divide the song evenly.
    track.patternBeats = beat;
}

// Chord sounds the notes together; the other modes play one note per sounding step, picked from
// the chord sorted by pitch.
enum class ArpMode { Chord, Up, Down, UpDown };

/// "chords" played through a "rhythm": each rhythm step "x" plays the chord (or, in an arpeggio
/// mode, its next note), "x+12" the same an octave up, "r" rests; the rhythm restarts with each
/// chord and is cut at the chord's end.
void ReadChords(Fields& f, Track& track) {
    const std::string chords = f.String("chords", "");
    const std::string rhythmText = f.String("rhythm", "");
    const ArpMode mode = f.Choice<ArpMode>("mode", ArpMode::Chord,
                                           {{"chord", ArpMode::Chord},
                                            {"up", ArpMode::Up},
                                            {"down", ArpMode::Down},
                                            {"updown", ArpMode::UpDown}});

    // One parsed rhythm step, kept so that the text is read once and then replayed for the chords
    // that follow.
    struct Step {
        bool rest = false;
        int semitones = 0;
        double beats = 0.0;
        double velocity = 1.0;
    };
    std::vector<Step> rhythm;
    for (const std::string& token : Tokens(rhythmText)) {
        const Token t = ParseToken(f, "rhythm", token);
        Step s;
        s.beats = t.beats;
        s.velocity = t.velocity;
        if (t.pitch == "r") {
            s.rest = true;
        } else if (t.pitch.starts_with("x")) {
            // What follows the x is the transposition: "x+12" leaves "+12", "x-5" leaves "-5", and
            // a bare "x" leaves nothing and keeps 0. Whole semitones up to 48 either way are
            // accepted.
            const std::string offset = t.pitch.substr(1);
            if (!offset.empty()) {
                bool ok = false;
                const double v = ParseNumber(offset, ok);
                if (!ok || std::trunc(v) != v || std::abs(v) > 48.0)
                    f.FailAt("rhythm", "'" + token + "': the step must be x, x+N or x-N (N semitones)");
                s.semitones = static_cast<int>(v);
            }
        } else {
            f.FailAt("rhythm", "'" + token + "': a step is x (play), x+N / x-N (transposed) or r (rest)");
        }
        rhythm.push_back(s);
    }

    double beat = 0.0;
    for (const std::string& token : Tokens(chords)) {
        const Token t = ParseToken(f, "chords", token);
        // A rest among the chords moves the position on and plays nothing; the rhythm does not run
        // through it.
        if (t.pitch == "r") {
            beat += t.beats;
            continue;
        }
        std::vector<double> freqs = ParsePitches(f, "chords", token, t.pitch);
        // Makes "up" and "down" follow the pitch whatever order the chord was written in.
        std::sort(freqs.begin(), freqs.end());
        // Without a rhythm the chord is struck once and held for its full length; the arpeggio
        // mode has no effect here.
        if (rhythm.empty()) {
            Note n;
            n.beat = beat;
            n.beats = t.beats;
            n.freqs = freqs;
            n.velocity = t.velocity;
            track.notes.push_back(std::move(n));
        } else {
            double at = 0.0;
            // Counts sounding steps, not rests, so a rest delays the arpeggio without skipping one
            // of its notes. It starts again at 0 with the next chord.
            std::size_t played = 0;
            // The small margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1,
            // and without it a sliver of an eleventh note would follow. The modulo repeats the
            // rhythm until the chord is filled.
            for (std::size_t i = 0; at < t.beats - 1e-9; i = (i + 1) % rhythm.size()) {
                const Step& s = rhythm[i];
                // Cuts the last step at the chord's end. Steps of 1.5 beats in a 4-beat chord
                // start at 0, 1.5 and 3, and the third lasts 1 beat.
                const double beats = std::min(s.beats, t.beats - at);
                if (!s.rest) {
                    Note n;
                    n.beat = beat + at;
                    n.beats = beats;
                    // The two velocities multiply: a step of 0.5 in a chord of 0.8 plays at 0.4.
                    n.velocity = s.velocity * t.velocity;
                    const double shift = std::pow(2.0, s.semitones / 12.0);
                    const std::size_t count = freqs.size();
                    std::size_t index = 0;
                    switch (mode) {
                    case ArpMode::Chord:
                        break;
                    case ArpMode::Up:
                        index = played % count;
                        break;
                    case ArpMode::Down:
                        // Counts down from the highest note: three notes give 2, 1, 0, then 2
                        // again.
                        index = count - 1 - played % count;
                        break;
                    case ArpMode::UpDown: {
                        // One trip up and back without repeating the top or bottom note: three
                        // notes have a period of 4 and give 0, 1, 2, 1. A single note would make
                        // the period 0 and the modulo invalid, hence the 1.
                        const std::size_t period = count > 1 ? 2 * count - 2 : 1;
                        const std::size_t k = played % period;
                        index = k < count ? k : period - k;
                        break;
                    }
                    }
                    if (mode == ArpMode::Chord)
                        for (double hz : freqs)
                            n.freqs.push_back(hz * shift);
                    else
                        n.freqs.push_back(freqs[index] * shift);
                    track.notes.push_back(std::move(n));
                    ++played;
                }
                at += beats;
            }
        }
        beat += t.beats;
    }
    if (beat <= 0.0)
        f.FailAt("chords", "has no chords");
    track.patternBeats = beat;
}

// Used for the recipe's own instruments and for those of a library; owner supplies the file name
// for messages. recipe.sampleRate must already be set, since it limits the layers' frequencies.
void ReadInstruments(Fields& owner, const std::string& key, Recipe& recipe) {
    const Json& all = owner.Raw(key);
    if (!all.is_object())
        owner.FailAt(key, "must be an object of named instruments");
    for (const auto& [name, value] : all.items()) {
        Fields f(value, owner.source(), owner.Child(key) + "." + name);
        Instrument inst;
        inst.name = name;
        inst.gain = std::pow(10.0, f.Number("gain", 0.0, -60.0, 12.0) / 20.0);
        // The part of a note's length that is held before the release starts; a track can override
        // it with its own 'gate'.
        inst.gate = f.Number("gate", 0.9, 0.05, 1.0);
        if (!f.Has("layers") || !f.Raw("layers").is_array() || f.Raw("layers").empty())
            f.FailAt("layers", "must be a non-empty list of layers");
        const Json& layers = f.Raw("layers");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            Fields lf(layers[i], owner.source(), f.Child("layers") + "[" + std::to_string(i) + "]");
            inst.layers.push_back(ReadLayer(lf, recipe.sampleRate, false));
        }
        f.Finish();
        // A name that already exists is replaced. Parse reads the libraries first, so a recipe can
        // redefine a library's instrument, and a later library wins over an earlier one.
        recipe.instruments[name] = std::move(inst);
    }
}

void ReadLibrary(Fields& f, Recipe& recipe, const std::filesystem::path& folder) {
    std::vector<std::string> names;
    const Json& use = f.Raw("use");
    if (use.is_string())
        names.push_back(use.get<std::string>());
    else if (use.is_array())
        for (const Json& n : use) {
            if (!n.is_string())
                f.FailAt("use", "must list file names");
            names.push_back(n.get<std::string>());
        }
    else
        f.FailAt("use", "must be a file name or a list of them");
    for (const std::string& name : names) {
        const std::filesystem::path relative(name);
        // Refuses two dots anywhere in the name, so a harmless "a..b.json" is turned down along
        // with "../b.json".
        if (relative.is_absolute() || name.find("..") != std::string::npos)
            f.FailAt("use", "'" + name + "' must be a path inside the recipes' folder");
        const std::filesystem::path file = folder / relative;
        const std::string source = file.string();
        // Needs a name of its own: the readers below keep references into it until the instruments
        // have been copied out.
        const Json library = ParseText(ReadText(file), source);
        Fields lib(library, source, "");
        if (!lib.Has("instruments"))
            lib.FailAt("instruments", "is required in an instrument library");
        ReadInstruments(lib, "instruments", recipe);
        // Apart from a comment, "instruments" is the one key allowed in a library, so a library
        // cannot pull in others with 'use'.
        lib.Finish();
    }
}

/// Seconds a note of `beats` rings on the instrument: its held part plus the longest release.
double NoteRing(const Instrument& inst, double heldSeconds) {
    double ring = 0.0;
    // The layers share the held time but have their own envelopes, so the slowest to fade decides.
    for (const Layer& l : inst.layers)
        ring = std::max(ring, l.envelope.Length(heldSeconds));
    return ring;
}

} // namespace

// The level t seconds after the note starts, when it is held for gate seconds. An envelope made of
// points ignores the gate and plays through; otherwise attack, decay and sustain run until the
// gate and the release follows.
double Envelope::Value(double t, double gate) const {
    if (t < 0.0)
        return 0.0;
    if (!points.empty()) {
        if (t >= points.back().first)
            return 0.0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (t < points[i].first) {
                const auto [t0, v0] = points[i - 1];
                const auto [t1, v1] = points[i];
                // A straight line between neighbours. With points (0.1, 1) and (0.5, 0), t = 0.3
                // lies halfway and gives 0.5.
                return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
            }
        }
        return 0.0;
    }
    // The level while held, without regard to the gate. An attack or decay of 0 fails its
    // comparison and so is not divided by.
    auto held = [this](double at) {
        if (at < attack)
            return RisingCurve(at / attack);
        if (at < attack + decay)
            return sustain + (1.0 - sustain) * FallingCurve((at - attack) / decay);
        return sustain;
    };
    if (t < gate)
        return held(t);
    if (release <= 0.0)
        return 0.0;
    // Falls from the level reached at the gate, not from the sustain level, so a note let go early
    // has no jump. With an attack of 0.2 s and a gate of 0.1 s the release starts from 0.5.
    // FallingCurve clamps, so the level stays 0 afterwards.
    return held(gate) * FallingCurve((t - gate) / release);
}

// The time after which Value gives 0.
double Envelope::Length(double gate) const {
    if (!points.empty())
        return points.back().first;
    // With no sustain the note is silent once the decay ends, even if it is held longer. Attack
    // 0.01, decay 0.3, release 0.5 and a gate of 2 s give 0.31 s, not 2.5 s.
    if (sustain <= 0.0)
        return std::min(gate + release, attack + decay);
    return gate + release;
}

// Makes the note-name parser of this file available to other code; a name it cannot read gives
// nullopt and no exception.
std::optional<double> NoteFrequency(const std::string& name) { return ParseNoteName(name); }

// The recipe's own folder becomes the base for the library names in 'use'.
Recipe Recipe::Load(const std::filesystem::path& file) {
    return Parse(ReadText(file), file.string(), file.parent_path());
}

Recipe Recipe::Parse(const std::string& text, const std::string& source,
                     const std::filesystem::path& folder) {
    // Must stay alive until the end of the function, because f and the readers made from it refer
    // into it.
    const Json root = ParseText(text, source);
    Fields f(root, source, "");
    Recipe r;
    r.source = source;
    // Read before the layers and instruments, whose frequency limits depend on it.
    r.sampleRate = f.Integer("sampleRate", 44100, 8000, 96000);
    r.channels = f.Integer("channels", 1, 1, 2);
    r.seed = static_cast<std::uint32_t>(f.Integer("seed", 1, 0, 1 << 30));
    r.loop = f.Bool("loop", false);
    if (auto level = f.Object("level")) {
        r.peakDb = level->Number("peak", -3.0, -24.0, -1.5);
        r.rmsDb = level->OptionalNumber("rms", -40.0, -6.0);
        level->Finish();
    }
    if (auto fade = f.Object("fade")) {
        r.fadeIn = fade->Number("in", r.fadeIn, 0.0, 2.0);
        r.fadeOut = fade->Number("out", r.fadeOut, 0.0, 5.0);
        fade->Finish();
    }
    if (auto rev = f.Object("reverb")) {
        // An empty "reverb" object is enough to switch the effect on with these defaults; without
        // the key r.reverb stays unset. The delay below works the same way.
        ReverbSettings s;
        s.decay = rev->Number("decay", s.decay, 0.1, 8.0);
        s.damping = rev->Number("damping", s.damping, 0.0, 0.95);
        s.size = rev->Number("size", s.size, 0.3, 3.0);
        s.mix = rev->Number("mix", s.mix, 0.0, 2.0);
        rev->Finish();
        r.reverb = s;
    }

    // Noted before the defaults are filled in, because afterwards a tempo of 120 that was written
    // looks the same as one that was not. 'bars' alone is enough and uses the default tempo.
    const bool timed = f.Has("tempo") || f.Has("bars");
    r.tempo = f.Number("tempo", 120.0, 40.0, 240.0);
    r.beatsPerBar = f.Integer("beatsPerBar", 4, 1, 12);
    r.bars = f.Integer("bars", 0, 0, 64);
    if (auto d = f.Object("delay")) {
        DelaySettings s;
        s.beats = d->Number("beats", s.beats, 0.05, 4.0);
        s.feedback = d->Number("feedback", s.feedback, 0.0, 0.8);
        s.mix = d->Number("mix", s.mix, 0.0, 2.0);
        d->Finish();
        r.delay = s;
    }
    // Libraries first, so that the recipe's own instruments can replace theirs; both must be in
    // place before the tracks look them up.
    if (f.Has("use"))
        ReadLibrary(f, r, folder);
    if (f.Has("instruments"))
        ReadInstruments(f, "instruments", r);

    if (f.Has("tracks")) {
        const Json& tracks = f.Raw("tracks");
        if (!tracks.is_array())
            f.FailAt("tracks", "must be a list of tracks");
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            Fields tf(tracks[i], source, "tracks[" + std::to_string(i) + "]");
            Track t;
            t.where = tf.path();
            t.instrument = tf.String("instrument", "");
            if (!r.instruments.contains(t.instrument))
                tf.FailAt("instrument",
                          "'" + t.instrument + "' is not defined (in 'instruments' or a 'use' library)");
            t.gain = std::pow(10.0, tf.Number("gain", 0.0, -60.0, 12.0) / 20.0);
            t.pan = tf.Number("pan", 0.0, -1.0, 1.0);
            t.reverbSend = tf.Number("reverb", 0.0, 0.0, 1.0);
            t.delaySend = tf.Number("delay", 0.0, 0.0, 1.0);
            t.gate = tf.OptionalNumber("gate", 0.05, 1.0);
            const bool notes = tf.Has("notes");
            const bool chords = tf.Has("chords");
            // Equal means both or neither was given; a track takes exactly one source for its
            // pattern.
            if (notes == chords)
                tf.Fail("give either 'notes' or 'chords' (with an optional 'rhythm' and 'mode')");
            if (notes)
                ReadNotes(tf, t);
            else
                ReadChords(tf, t);
            // Asking here gives a clearer message than the unknown-field error of Finish; for a
            // chord track ReadChords has already asked for both.
            if (!chords && (tf.Has("rhythm") || tf.Has("mode")))
                tf.Fail("'rhythm' and 'mode' go with 'chords'");
            tf.Finish();
            const Instrument& inst = r.instruments.at(t.instrument);
            // Catches an "x" hit on an instrument that needs a pitch. Layers with a fixed 'freq'
            // and noise layers can play without one.
            for (const Note& n : t.notes)
                if (n.freqs.empty())
                    for (const Layer& l : inst.layers)
                        if (!l.freq && l.wave != Wave::Noise)
                            tf.FailAt("notes", "a hit 'x' has no pitch, but " + l.where +
                                                   " follows the note's pitch; give it a fixed 'freq'");
            r.tracks.push_back(std::move(t));
        }
    }

    if (f.Has("layers")) {
        const Json& layers = f.Raw("layers");
        if (!layers.is_array())
            f.FailAt("layers", "must be a list of layers");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            Fields lf(layers[i], source, "layers[" + std::to_string(i) + "]");
            r.layers.push_back(ReadLayer(lf, r.sampleRate, true));
        }
    }
    if (r.tracks.empty() && r.layers.empty())
        f.Fail("has nothing to play: give 'layers' or 'tracks'");

    // The length: bars of the tempo for music, else seconds.
    const double songBeats = static_cast<double>(r.bars) * r.beatsPerBar;
    // Musical length wins when there are bars: 8 bars of 4 beats make 32 beats, turned into
    // seconds by the tempo. A 'length' beside them is refused so that the two cannot disagree.
    if (r.bars > 0) {
        r.length = songBeats * r.SecondsPerBeat();
        if (f.Has("length"))
            f.FailAt("length", "comes from 'bars' and 'tempo'; give one or the other");
    } else {
        if (!f.Has("length"))
            f.FailAt("length", "is required (seconds), or give 'bars' and 'tempo'");
        r.length = f.RequiredNumber("length", 0.02, 60.0);
    }
    if (r.loop && !r.tracks.empty() && r.bars == 0)
        f.FailAt("bars", "is required for a looping piece with tracks");
    if (!timed && !r.tracks.empty())
        f.FailAt("tempo", "is required with tracks");

    for (const Track& t : r.tracks) {
        const Instrument& inst = r.instruments.at(t.instrument);
        if (r.bars > 0) {
            const double repeats = songBeats / t.patternBeats;
            // The pattern must fit a whole number of times: 8 beats go into 32 four times, while
            // 12 beats give 2.67 and are refused. The margin allows for rounding in summed beats.
            if (std::abs(repeats - std::round(repeats)) > 1e-6) {
                std::ostringstream m;
                m << t.where << ": its pattern lasts " << t.patternBeats
                  << " beats, which does not divide the " << songBeats << " beats of " << r.bars << " bars";
                throw RecipeError(source + ": " + m.str());
            }
        }
        if (r.loop) {
            for (const Note& n : t.notes) {
                // The track's gate, if given, replaces the instrument's. The release comes on top
                // of this held time, in NoteRing.
                const double held = n.beats * r.SecondsPerBeat() * t.gate.value_or(inst.gate);
                if (NoteRing(inst, held) >= r.length) {
                    throw RecipeError(source + ": " + t.where + ": a note rings longer than the loop (" +
                                      std::to_string(r.length) + " s)");
                }
            }
        }
    }

    if (r.loop) {
        // What rings past the end of the loop is heard again at its start; it must have died away
        // (below the 16-bit floor, 96 dB down) within one loop, or the loop would not close.
        constexpr double kFloorDb = 96.0;
        // 'decay' is the time for a fall of 60 dB, so the left side is the fall within one loop. A
        // loop of 8 s allows a decay of 5 s: 60 * 8 / 5 = 96.
        if (r.reverb && 60.0 * r.length / r.reverb->decay < kFloorDb)
            f.FailAt("reverb", "its tail outlasts the loop; give a 'decay' of at most " +
                                   std::to_string(r.length * 60.0 / kFloorDb) + " s");
        if (r.delay && r.delay->feedback > 0.0) {
            const double repeats = r.length / (r.delay->beats * r.SecondsPerBeat());
            // The loss per echo times the echoes that fit in the loop. A feedback of 0.5 loses
            // about 6 dB each time, so 16 echoes must fit to pass 96 dB.
            if (-20.0 * std::log10(r.delay->feedback) * repeats < kFloorDb)
                f.FailAt("delay", "its echoes outlast the loop; lower 'feedback'");
        }
        // Layers outside tracks sound for the whole loop: they cannot glide or stop.
        for (const Layer& l : r.layers) {
            const auto fail = [&](const std::string& why) {
                throw RecipeError(source + ": " + l.where + ": in a loop a layer sounds throughout, so " +
                                  why);
            };
            // An explicit 'start' of 0 is harmless and passes; a 'length' is refused whatever its
            // value.
            if (l.start != 0.0 || l.length)
                fail("it takes no 'start' or 'length'");
            if (l.freqEnd || l.ratioEnd || l.cutoffEnd || l.fmIndexEnd != l.fmIndex)
                fail("it cannot glide ('freqEnd', 'cutoffEnd', 'fm.indexEnd')");
            if (!l.envelope.points.empty())
                fail("its envelope cannot be a list of points");
        }
    } else {
        // Outside a loop a layer needs an end: either the seconds it is held, or an envelope of
        // points that ends by itself.
        for (const Layer& l : r.layers)
            if (!l.length && l.envelope.points.empty())
                throw RecipeError(source + ": " + l.where +
                                  ": 'length' is required (seconds the layer is held)");
    }
    if (r.channels == 1)
        for (const Track& t : r.tracks)
            if (t.pan != 0.0)
                throw RecipeError(source + ": " + t.where + ": 'pan' needs \"channels\": 2");

    // Comes last because the keys are asked for all through the function; earlier, a valid key not
    // yet read would be reported as unknown.
    f.Finish();
    return r;
}

} // namespace synth
