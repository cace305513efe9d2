/*
 * Reads a WAV file and a CSV log of voice events, and turns them into figures such as loudness,
 * peak, clipping, silent gaps and energy by group. ReadWav converts either sample format to
 * interleaved floats, which Analyse goes through separately for peaks, K-weighted loudness and
 * silence. ReadVoiceLog produces the events that Summarise tallies, and the two paths share no
 * state. Both readers return false with a message naming the file, and may by then have filled
 * part of their output.
 */
#include "tools/mixcheck/MixAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>

namespace mixcheck {
namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Bytes are combined from the lowest up, so the result does not depend on the host's byte order.
// Each is widened before the shift, because a top byte of 128 or more shifted by 24 would not fit
// a signed int.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// A second-order filter section (direct form I).
struct Biquad {
    // The coefficients are already divided by a0, and the defaults pass the input through
    // unchanged. The past two inputs and outputs carry over from call to call, so one instance can
    // serve only one channel, fed in order.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/// The two stages of the BS.1770 K-weighting (a high shelf for the head, then the RLB high-pass),
/// from their analogue prototypes by the bilinear transform, so any sample rate works; at 48 kHz
/// they are the coefficients the recommendation tabulates.
void KWeighting(int rate, Biquad& shelf, Biquad& highPass) {
    const double pi = std::numbers::pi;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        // The tangent makes up for the frequency warping of the bilinear transform, so the corner
        // stays at f0 whatever the rate.
        const double k = std::tan(pi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        // This numerator is left undivided by a0, as in the recommendation's own table; scaling it
        // would shift the loudness readings slightly.
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
}

// The floor keeps the logarithm finite: pure silence reads about -300.7 instead of minus infinity.
// The offset of -0.691 cancels the K-weighting's gain near 1 kHz.
double Lufs(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-30)); }

std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::stringstream s(line);
    while (std::getline(s, field, ','))
        out.push_back(field);
    // getline gives nothing after a final comma, so "a,b," would count as two fields; this adds
    // the empty third.
    if (!line.empty() && line.back() == ',')
        out.emplace_back();
    return out;
}

} // namespace

bool ReadWav(const std::filesystem::path& file, Audio& audio, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be opened";
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is tested first, because the comparisons read up to byte 12.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = file.string() + ": not a RIFF/WAVE file";
        return false;
    }
    const std::uint8_t* fmt = nullptr;
    std::size_t fmtSize = 0, dataStart = 0, dataSize = 0;
    bool haveData = false;
    // Walks the chunks, each an 8-byte header of name and size followed by its body. Chunks with
    // other names are stepped over, and 'fmt ' and 'data' may come in either order.
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const std::size_t size = U32(bytes.data() + pos + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0) {
            fmt = bytes.data() + body;
            fmtSize = std::min(size, available);
        } else if (std::memcmp(bytes.data() + pos, "data", 4) == 0 && !haveData) {
            // A capture that never closed says 0 bytes: read to the end of the file.
            dataStart = body;
            dataSize = size == 0 || size > available ? available : size;
            haveData = true;
        }
        // Chunks are padded to an even length, so a body of 5 bytes takes up 6. Limiting the size
        // to what is available keeps a false one from carrying the position far past the end.
        pos = body + std::min(size, available) + (size & 1u);
        if (size > available)
            break;
    }
    if (fmt == nullptr || fmtSize < 16 || !haveData) {
        error = file.string() +
                (fmt == nullptr || fmtSize < 16 ? ": no usable 'fmt ' chunk" : ": no 'data' chunk");
        return false;
    }
    std::uint16_t format = U16(fmt);
    audio.channels = U16(fmt + 2);
    audio.sampleRate = static_cast<int>(U32(fmt + 4));
    audio.bits = U16(fmt + 14);
    // 0xFFFE marks the extensible header, where the real format code is the first two bytes of the
    // sub-format at offset 24; hence the need for at least 26 bytes.
    if (format == 0xFFFE && fmtSize >= 26)
        format = U16(fmt + 24);
    audio.isFloat = format == 3;
    if (audio.channels < 1 || audio.channels > 2 || audio.sampleRate < 1000 ||
        !((format == 1 && audio.bits == 16) || (format == 3 && audio.bits == 32))) {
        error = file.string() + ": only 16-bit PCM or 32-bit float, mono or stereo, is read (format " +
                std::to_string(format) + ", " + std::to_string(audio.bits) + " bits, " +
                std::to_string(audio.channels) + " channels)";
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(audio.bits / 8);
    // Dividing and multiplying by the channel count drops an incomplete last frame: 1003 bytes of
    // 16-bit stereo hold 501 samples, of which 500 are kept.
    const std::size_t count = dataSize / width / static_cast<std::size_t>(audio.channels) *
                              static_cast<std::size_t>(audio.channels);
    audio.samples.resize(count);
    const std::uint8_t* p = bytes.data() + dataStart;
    for (std::size_t i = 0; i < count; ++i, p += width) {
        if (audio.isFloat) {
            const std::uint32_t raw = U32(p);
            float v;
            std::memcpy(&v, &raw, sizeof v);
            audio.samples[i] = v;
        } else {
            // The cast restores the sign. Dividing by 32768 maps -32768 to exactly -1, while 32767
            // stays just below 1.
            audio.samples[i] = static_cast<std::int16_t>(U16(p)) / 32768.0f;
        }
    }
    return true;
}

bool ReadVoiceLog(const std::filesystem::path& file, std::vector<VoiceEvent>& events, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be opened";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 || line.empty())
            continue; // the header
        const auto f = SplitCsv(line);
        const std::string at = file.string() + " line " + std::to_string(number);
        if (f.size() != 9) {
            error = at + ": " + std::to_string(f.size()) + " fields, expected 9";
            return false;
        }
        VoiceEvent e;
        // The conversions throw both for text that is no number and for values out of range, and
        // either one is reported with its line.
        try {
            e.frame = std::stoll(f[0]);
            e.time = std::stod(f[1]);
            e.voice = static_cast<unsigned>(std::stoul(f[3]));
            e.gain = std::stod(f[7]);
            e.energy = std::stod(f[8]);
        } catch (const std::exception&) {
            error = at + ": frame, time, voice, gain and energy must be numbers";
            return false;
        }
        e.event = f[2];
        e.sound = f[4];
        e.group = f[5];
        e.clip = f[6];
        events.push_back(std::move(e));
    }
    return true;
}

Figures Analyse(const Audio& audio, const Options& options) {
    Figures out;
    const std::size_t frames = audio.frames();
    const int ch = audio.channels;
    // Without samples the figures keep their defaults; the divisions below rely on there being at
    // least one frame and one channel.
    if (frames == 0 || ch == 0)
        return out;
    out.seconds = static_cast<double>(frames) / audio.sampleRate;

    double peak = 0.0;
    for (float v : audio.samples) {
        const double a = std::abs(static_cast<double>(v));
        peak = std::max(peak, a);
        if (audio.isFloat ? a >= 1.0 : a >= 32767.0 / 32768.0) // 16-bit: +-32767 and -32768
            ++out.clippedSamples;
    }
    // The floor makes digital silence read -200 dBFS.
    out.peakDbfs = 20.0 * std::log10(std::max(peak, 1e-10));

    // Loudness: K-weighted mean squares of 100 ms steps, summed over the channels.
    const std::size_t step = static_cast<std::size_t>(audio.sampleRate / 10);
    std::vector<double> steps;
    {
        // Each channel gets its own pair of filters, since their history must not mix.
        std::vector<Biquad> shelf(static_cast<std::size_t>(ch)), highPass(static_cast<std::size_t>(ch));
        for (int c = 0; c < ch; ++c)
            KWeighting(audio.sampleRate, shelf[static_cast<std::size_t>(c)],
                       highPass[static_cast<std::size_t>(c)]);
        double sum = 0.0;
        std::size_t inStep = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < ch; ++c) {
                const std::size_t k = static_cast<std::size_t>(c);
                const double y =
                    highPass[k].Run(shelf[k].Run(audio.samples[i * static_cast<std::size_t>(ch) + k]));
                sum += y * y;
            }
            // A step is 4800 frames at 48 kHz. A last step that is not full is never stored, so up
            // to 100 ms at the end does not count towards loudness.
            if (++inStep == step) {
                steps.push_back(sum);
                sum = 0.0;
                inStep = 0;
            }
        }
    }
    auto window = [&](std::size_t first, std::size_t count) {
        double s = 0.0;
        for (std::size_t i = first; i < first + count; ++i)
            s += steps[i];
        // The divisor counts frames, not samples, so channels add up: a tone in both channels
        // reads 3 dB louder than in one.
        return s / static_cast<double>(count * step);
    };
    std::vector<double> blocks; // 400 ms, 75 % overlap
    // A block starts at every step that has three more after it, so 20 s give 200 steps and 197
    // blocks. Audio shorter than 400 ms gives none, and its loudness figures stay unset.
    for (std::size_t j = 0; j + 4 <= steps.size(); ++j)
        blocks.push_back(window(j, 4));
    if (!blocks.empty()) {
        out.maxMomentaryLufs = Lufs(*std::max_element(blocks.begin(), blocks.end()));
        double sum = 0.0;
        int n = 0;
        for (double z : blocks)
            if (Lufs(z) > -70.0) {
                sum += z;
                ++n;
            }
        if (n > 0) {
            // The second gate lies 10 dB below the mean of the blocks that passed the first. With
            // half the blocks at -20 and half at -50, that mean is about -23 and the gate -33, so
            // the quiet half drops out and the result is -20. Averages are taken over mean
            // squares, not decibels.
            const double relativeGate = Lufs(sum / n) - 10.0;
            double gated = 0.0;
            int m = 0;
            for (double z : blocks)
                if (Lufs(z) > -70.0 && Lufs(z) > relativeGate) {
                    gated += z;
                    ++m;
                }
            if (m > 0)
                out.integratedLufs = Lufs(gated / m);
        }
    }
    // Thirty steps make a 3 s window, moved on by 100 ms. The time kept is the window's start, and
    // of equally loud windows the first wins.
    for (std::size_t j = 0; j + 30 <= steps.size(); ++j) {
        const double l = Lufs(window(j, 30));
        if (!out.maxShortTermLufs || l > *out.maxShortTermLufs) {
            out.maxShortTermLufs = l;
            out.loudestShortTermAt = static_cast<double>(j) / 10.0;
        }
    }

    // Silence: 50 ms windows of the plain signal below the threshold, joined into gaps.
    const std::size_t w = std::max<std::size_t>(1, static_cast<std::size_t>(audio.sampleRate / 20));
    // Dividing by 10 rather than 20 gives a power, to match the mean square it is compared with:
    // -60 dB becomes 0.000001.
    const double threshold = std::pow(10.0, options.silenceDb / 10.0); // mean square
    std::optional<double> gapStart;
    for (std::size_t first = 0; first < frames; first += w) {
        // The last window may be shorter, and its mean is taken over the frames it really has.
        const std::size_t n = std::min(w, frames - first);
        double s = 0.0;
        for (std::size_t i = first * static_cast<std::size_t>(ch);
             i < (first + n) * static_cast<std::size_t>(ch); ++i)
            s += static_cast<double>(audio.samples[i]) * audio.samples[i];
        // Here the mean is over all samples of all channels, unlike the loudness sum.
        const bool silent = s / static_cast<double>(n * static_cast<std::size_t>(ch)) < threshold;
        const double t = static_cast<double>(first) / audio.sampleRate;
        if (silent && !gapStart)
            gapStart = t;
        const bool last = first + w >= frames;
        if (gapStart && (!silent || last)) {
            // A gap ends where the first louder window starts, or at the end of the audio if the
            // last window is still silent. Without the test for the last window, a silent ending
            // would go unreported.
            const double end = silent ? out.seconds : t;
            if (end - *gapStart >= options.silenceMinSeconds)
                out.silenceGaps.push_back({*gapStart, end});
            gapStart.reset();
        }
    }
    return out;
}

// Starts keep the order of the log, and a voice without a sound name is listed under its clip.
// Energy from events without a group is collected under "(none)", while their starts keep the
// empty group.
Timeline Summarise(const std::vector<VoiceEvent>& events) {
    Timeline t;
    for (const VoiceEvent& e : events) {
        if (e.event == "start") {
            t.starts.push_back({e.time, e.frame, e.sound.empty() ? e.clip : e.sound, e.group});
            ++t.startsBySound[e.sound.empty() ? e.clip : e.sound];
        }
        // A voice's energy is reported once, when it stops, ends, is restarted or the capture closes.
        if (e.event == "stop" || e.event == "end" || e.event == "playing")
            t.energyByGroup[e.group.empty() ? "(none)" : e.group] += e.energy;
    }
    return t;
}

} // namespace mixcheck
