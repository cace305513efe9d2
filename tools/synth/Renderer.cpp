/*
 * Turns a Recipe into finished samples by additive mixing. RenderVoice synthesises a single voice
 * into a scratch buffer, RenderTracks and RenderLayers place those voices on the four buses of a
 * Mix, and RenderMix then runs the reverb and delay over their send buses and removes DC. Render
 * keeps one recipe length of that mix, scales it to the wanted level and interleaves it. A loop is
 * rendered for two passes and only the second is kept, so that tails from the end of the first
 * pass already sound at its start. LoopMismatch checks this by comparing a second pass with a
 * third.
 */
#include "tools/synth/Renderer.h"

#include "tools/synth/Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace synth {
namespace {

/// Where a voice is rendered and how it must behave.
struct VoiceSetup {
    const Layer* layer = nullptr;
    // With 0, a layer that follows the note gets 0 Hz, so drum layers need a fixed freq or noise
    // to be heard.
    double noteFreq = 0.0; // 0 for a drum hit
    double velocity = 1.0;
    double gate = 0.0; // seconds held
    std::uint32_t seed = 1;
    /// For a continuous layer of a loop: the loop length in samples (else 0).
    std::size_t periodic = 0;
};

double Wrap(double phase) { return phase - std::floor(phase); }

// Takes phase in cycles, 0 up to 1, and dt as cycles per sample, which PolyBlep needs to smooth
// each jump over the neighbouring samples.
double WaveSample(Wave wave, double phase, double dt, double duty) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0 * kPi * phase);
    case Wave::Triangle:
        // Starts at 0 and rises, like the sine.
        return 1.0 - 4.0 * std::abs(Wrap(phase + 0.25) - 0.5);
    case Wave::Saw:
        return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Wave::Square:
        // The falling edge is at phase 0.5, so the second correction shifts the phase by half a
        // cycle to bring that edge to 0.
        return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(Wrap(phase + 0.5), dt);
    case Wave::Pulse:
        // Adding 1 - duty moves the falling edge to a wrapped phase of 0: with duty 0.25, phase
        // 0.25 becomes 1.0, which wraps to 0.
        return (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(Wrap(phase + 1.0 - duty), dt);
    case Wave::Noise:
        // RenderVoice draws noise itself and does not come here for it.
        return 0.0;
    }
    return 0.0;
}

/// Rounds a frequency to a whole number of cycles in `periodSeconds`.
double WholeCycles(double hz, double periodSeconds) {
    // A rate of 0 means the effect is off and must stay 0, not be raised to one cycle by the
    // minimum below.
    if (periodSeconds <= 0.0 || hz <= 0.0)
        return hz;
    // Over 2 s, 440.3 Hz is 880.6 cycles, rounded to 881, giving 440.5 Hz. A rate of 0.1 Hz would
    // round to no cycles and is raised to one, 0.5 Hz.
    return std::max(1.0, std::round(hz * periodSeconds)) / periodSeconds;
}

/// The average of e^(a sin x) over a whole cycle: the modified Bessel function I0(a).
double MeanOfExpSine(double a) {
    // Sums the power series whose k-th term is (a/2)^(2k) / (k!)^2, getting each term from the
    // previous one so that no factorial is computed.
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= (a / 2.0) * (a / 2.0) / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

/// Adds one layer's voice into out[0..out.size()).
void RenderVoice(const VoiceSetup& v, int sampleRate, std::span<double> out) {
    const Layer& l = *v.layer;
    const double sr = sampleRate;
    // A period above 0 marks a continuous loop layer and switches on the rounding below that makes
    // oscillators and modulation meet at the loop point.
    const double period = v.periodic > 0 ? static_cast<double>(v.periodic) / sr : 0.0;
    const bool gliding = l.freqEnd || l.ratioEnd;
    const double f0 = l.freq ? *l.freq : v.noteFreq * l.ratio;
    // freqEnd wins over ratioEnd; with neither, the glide ends where it began.
    const double f1 = l.freqEnd ? *l.freqEnd : (l.ratioEnd ? v.noteFreq * *l.ratioEnd : f0);
    // The 1 ms floor keeps the division by sweepTime valid for a voice with a gate of 0.
    const double sweepTime = l.sweepTime > 0.0 ? l.sweepTime : std::max(v.gate, 1e-3);
    const double detune = std::pow(2.0, l.detuneCents / 1200.0);

    // Unison voices spread evenly across the detune range, from scattered phases.
    const int voices = l.wave == Wave::Noise ? 1 : l.unisonVoices;
    Noise phaseNoise(MixSeed(v.seed, 77));
    // These arrays set the limit on unison: unisonVoices must be from 1 to 8.
    double spread[8] = {};
    double phase[8] = {};
    double modPhase[8] = {};
    for (int i = 0; i < voices; ++i) {
        // Runs from -spread to +spread: three voices with 10 cents give -10, 0 and +10. A single
        // voice is handled apart because voices - 1 would be 0.
        const double cents = voices > 1 ? l.unisonSpreadCents * (2.0 * i / (voices - 1) - 1.0) : 0.0;
        spread[i] = std::pow(2.0, cents / 1200.0) * detune;
        phase[i] = voices > 1 ? 0.5 + 0.5 * phaseNoise.Next() : 0.0;
        // Each voice is rounded by itself, after detuning, then stored as a ratio to f0 because
        // the sample loop multiplies it by the current frequency.
        if (period > 0.0)
            spread[i] = WholeCycles(f0 * spread[i], period) / f0;
    }
    // Voices at scattered phases add in power rather than amplitude, so four of them are each
    // scaled by 0.5.
    const double unisonGain = 1.0 / std::sqrt(static_cast<double>(voices));
    const double vibratoRate = period > 0.0 ? WholeCycles(l.vibratoRate, period) : l.vibratoRate;
    const double tremoloRate = period > 0.0 ? WholeCycles(l.tremoloRate, period) : l.tremoloRate;
    double fmRatio = l.fmRatio;
    if (period > 0.0 && fmRatio > 0.0)
        fmRatio = WholeCycles(f0 * fmRatio, period) / f0;
    // Vibrato raises the average frequency a little (2^x is not symmetric about 0); in a loop,
    // take that back out so that the phase still makes whole cycles in the loop.
    double vibratoMean = 1.0;
    // 2^(d sin x / 12) equals e^(a sin x) with a = d / 12 * ln 2. A depth of 1 semitone gives a of
    // about 0.058 and a mean of about 1.0008.
    if (period > 0.0 && l.vibratoDepth > 0.0)
        vibratoMean = MeanOfExpSine(l.vibratoDepth / 12.0 * std::log(2.0));

    Noise noise(v.seed);
    std::vector<double> table;
    // One loop length of noise is drawn up front and read cyclically, so every pass hears the same
    // samples. Fresh noise would differ between passes and break the join.
    if (l.wave == Wave::Noise && v.periodic > 0) {
        table.resize(v.periodic);
        for (double& x : table)
            x = noise.Next();
    }

    StateVariableFilter filter;
    const double filterTime = l.filterTime > 0.0 ? l.filterTime : std::max(v.gate, 1e-3);
    const bool filterMoves = l.cutoffEnd.has_value();
    if (l.filter != FilterType::None)
        filter.SetCoefficients(l.cutoff, l.q, sr);

    // A loop layer fills the whole buffer; a note stops once its envelope has ended, which spares
    // the silent remainder.
    const double length = v.periodic > 0 ? static_cast<double>(out.size()) / sr : l.envelope.Length(v.gate);
    const std::size_t count = std::min(out.size(), static_cast<std::size_t>(std::ceil(length * sr)) + 1);
    const double amplitude = l.gain * v.velocity * unisonGain;

    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / sr;
        // The huge gate keeps a loop layer from reaching its release.
        const double env = v.periodic > 0 ? l.envelope.Value(t, 1e9) : l.envelope.Value(t, v.gate);

        double freq = f0;
        if (gliding) {
            const double x = std::min(t / sweepTime, 1.0);
            // Halfway from 200 to 800 Hz the exponential curve is at 400, an even glide in pitch,
            // and the linear one at 500. The exponential form needs both ends above 0.
            freq = l.sweep == SweepCurve::Exponential ? f0 * std::pow(f1 / f0, x) : f0 + (f1 - f0) * x;
        }
        if (l.vibratoDepth > 0.0 && t >= l.vibratoDelay) {
            // Depth grows from 0 over 0.15 s. The sine runs on absolute time and may be anywhere
            // in its cycle when the delay ends, so without the ramp the pitch could jump.
            const double ramp = std::min((t - l.vibratoDelay) / 0.15, 1.0);
            freq *= std::pow(2.0, l.vibratoDepth * ramp * std::sin(2.0 * kPi * vibratoRate * t) / 12.0) /
                    vibratoMean;
        }

        double s = 0.0;
        if (l.wave == Wave::Noise) {
            s = table.empty() ? noise.Next() : table[n % table.size()];
        } else {
            double index = 0.0;
            // With fmRatio above 0 the carrier is a sine whatever `wave` says. The index equals
            // fmIndex where FallingCurve gives 1 and fmIndexEnd where it gives 0.
            if (fmRatio > 0.0) {
                const double span = l.fmTime > 0.0 ? l.fmTime : std::max(v.gate, 1e-3);
                index = l.fmIndexEnd + (l.fmIndex - l.fmIndexEnd) * FallingCurve(t / span);
            }
            for (int i = 0; i < voices; ++i) {
                const double f = freq * spread[i];
                const double dt = f / sr;
                if (fmRatio > 0.0) {
                    s += std::sin(2.0 * kPi * phase[i] + index * std::sin(2.0 * kPi * modPhase[i]));
                    modPhase[i] = Wrap(modPhase[i] + dt * fmRatio);
                } else {
                    s += WaveSample(l.wave, phase[i], dt, l.duty);
                }
                // The phase is accumulated instead of computed from t, so glides and vibrato
                // change the pitch without a jump in the waveform.
                phase[i] += dt;
                if (phase[i] >= 1.0)
                    phase[i] -= std::floor(phase[i]);
            }
        }

        if (l.filter != FilterType::None) {
            // Moving coefficients are refreshed every 16 samples, about 0.36 ms at 44100 Hz, to
            // avoid a pow and a coefficient update on each one. The cutoff moves exponentially:
            // 1000 to 4000 Hz passes 2000 halfway.
            if (filterMoves && n % 16 == 0) {
                const double x = std::min(t / filterTime, 1.0);
                filter.SetCoefficients(l.cutoff * std::pow(*l.cutoffEnd / l.cutoff, x), l.q, sr);
            }
            filter.Process(s);
            s = l.filter == FilterType::Lowpass    ? filter.low()
                : l.filter == FilterType::Highpass ? filter.high()
                                                   : filter.band();
        }
        double level = env * amplitude;
        // Tremolo only lowers the level, starting from full at t = 0: a depth of 0.4 swings
        // between 1.0 and 0.6.
        if (l.tremoloDepth > 0.0)
            level *= 1.0 - l.tremoloDepth * (0.5 - 0.5 * std::cos(2.0 * kPi * tremoloRate * t));
        out[n] += s * level;
    }
}

/// The stereo buses a recipe is mixed on.
struct Mix {
    // The reverb and delay buses are mono sends. In a mono recipe the effects are added to `left`
    // alone, so `right` is incomplete and must not be read.
    std::vector<double> left, right, reverb, delay;
    explicit Mix(std::size_t frames) : left(frames), right(frames), reverb(frames), delay(frames) {}
};

/// Adds a stereo pair; a mono sound takes the middle of it.
void AddStereo(Mix& mix, std::size_t n, double left, double right, int channels) {
    if (channels == 2) {
        mix.left[n] += left;
        mix.right[n] += right;
    } else {
        mix.left[n] += 0.5 * (left + right);
    }
}

void RenderTracks(const Recipe& r, int passes, std::size_t totalFrames, std::size_t loopFrames, Mix& mix) {
    const double sr = r.sampleRate;
    const double spb = r.SecondsPerBeat();
    std::vector<double> scratch;
    for (std::size_t ti = 0; ti < r.tracks.size(); ++ti) {
        const Track& t = r.tracks[ti];
        const Instrument& inst = r.instruments.at(t.instrument);
        // Without a bar count the piece is one pattern long. With 8 bars of 4 beats and a 16-beat
        // pattern, repeats is 2.
        const double songBeats = r.bars > 0 ? static_cast<double>(r.bars) * r.beatsPerBar : t.patternBeats;
        const int repeats = static_cast<int>(std::lround(songBeats / t.patternBeats));
        // Equal-power panning, scaled so that the centre is unity: pan 0 gives 1.0 on both sides,
        // and pan -1 gives about 1.414 left and 0 right.
        const double angle = (t.pan + 1.0) * kPi / 4.0;
        const double toLeft = r.channels == 2 ? std::cos(angle) * std::sqrt(2.0) : 1.0;
        const double toRight = r.channels == 2 ? std::sin(angle) * std::sqrt(2.0) : 1.0;
        const double gain = t.gain * inst.gain;
        const double gate = t.gate.value_or(inst.gate);

        for (int pass = 0; pass < passes; ++pass) {
            for (int rep = 0; rep < repeats; ++rep) {
                for (std::size_t ni = 0; ni < t.notes.size(); ++ni) {
                    const Note& note = t.notes[ni];
                    // Whole samples from the pass's start, so every pass places its notes alike.
                    const auto start =
                        static_cast<std::size_t>(pass) * loopFrames +
                        static_cast<std::size_t>(std::llround((rep * t.patternBeats + note.beat) * spb * sr));
                    // Notes that begin past the end of the render are dropped.
                    if (start >= totalFrames)
                        continue;
                    const double held = note.beats * spb * gate;
                    std::vector<double> freqs = note.freqs;
                    // A drum hit has no pitches but still needs one trip through the voice loop.
                    if (freqs.empty())
                        freqs.push_back(0.0);
                    // The buffer must hold the longest-ringing layer. Its two spare frames cover
                    // the extra sample RenderVoice may write, and a tail is cut where the render
                    // ends.
                    double ring = 0.0;
                    for (const Layer& l : inst.layers)
                        ring = std::max(ring, l.envelope.Length(held));
                    const std::size_t frames =
                        std::min(totalFrames - start, static_cast<std::size_t>(std::ceil(ring * sr)) + 2);
                    scratch.assign(frames, 0.0);
                    for (std::size_t k = 0; k < freqs.size(); ++k)
                        for (std::size_t li = 0; li < inst.layers.size(); ++li) {
                            VoiceSetup v;
                            v.layer = &inst.layers[li];
                            v.noteFreq = freqs[k];
                            v.velocity = note.velocity;
                            v.gate = held;
                            // Track, note, chord pitch and layer each alter the seed, so voices
                            // differ: note 1, pitch 2, layer 3 gives (8 + 2) * 16 + 3 = 163. The
                            // packing stays unique up to 8 pitches and 16 layers. Pass and repeat
                            // are left out on purpose: a note must sound the same in every pass
                            // for the loop to match.
                            v.seed = MixSeed(MixSeed(r.seed, static_cast<std::uint32_t>(ti)),
                                             static_cast<std::uint32_t>((ni * 8 + k) * 16 + li));
                            RenderVoice(v, r.sampleRate, scratch);
                        }
                    for (std::size_t n = 0; n < frames; ++n) {
                        const double x = scratch[n] * gain;
                        mix.left[start + n] += x * toLeft;
                        mix.right[start + n] += x * toRight;
                        // Sends are taken after the track and instrument gain but before panning.
                        mix.reverb[start + n] += x * t.reverbSend;
                        mix.delay[start + n] += x * t.delaySend;
                    }
                }
            }
        }
    }
}

void RenderLayers(const Recipe& r, std::size_t totalFrames, std::size_t loopFrames, Mix& mix) {
    std::vector<double> scratch;
    const double sr = r.sampleRate;
    for (std::size_t li = 0; li < r.layers.size(); ++li) {
        const Layer& l = r.layers[li];
        // noteFreq stays 0 here, so a pitched layer must have a fixed freq.
        VoiceSetup v;
        v.layer = &l;
        v.seed = MixSeed(r.seed, static_cast<std::uint32_t>(1000 + li));
        std::size_t start = 0;
        std::size_t frames = totalFrames;
        if (r.loop) {
            // In a loop the layer is one voice held through all passes, and its start and length
            // are not used. The period is still a single loop, not the whole render.
            v.gate = static_cast<double>(totalFrames) / sr;
            v.periodic = loopFrames;
        } else {
            v.gate = l.length.value_or(0.0);
            start = static_cast<std::size_t>(std::llround(l.start * sr));
            if (start >= totalFrames)
                continue;
            frames = std::min(totalFrames - start,
                              static_cast<std::size_t>(std::ceil(l.envelope.Length(v.gate) * sr)) + 2);
        }
        scratch.assign(frames, 0.0);
        RenderVoice(v, r.sampleRate, scratch);
        for (std::size_t n = 0; n < frames; ++n) {
            mix.left[start + n] += scratch[n];
            mix.right[start + n] += scratch[n];
            // Layers have no send setting: they feed the reverb bus at full level and the delay
            // bus not at all.
            mix.reverb[start + n] += scratch[n];
        }
    }
}

/// Every bus mixed down to left and right, over `passes` lengths of the recipe.
Mix RenderMix(const Recipe& r, int passes, std::size_t loopFrames) {
    const double sr = r.sampleRate;
    const std::size_t totalFrames = static_cast<std::size_t>(passes) * loopFrames;
    Mix mix(totalFrames);
    RenderTracks(r, passes, totalFrames, loopFrames, mix);
    RenderLayers(r, totalFrames, loopFrames, mix);

    // The effects run once all voices are on the buses, and straight through all passes, so their
    // tails carry from one pass into the next.
    if (r.reverb) {
        Reverb reverb(sr, r.reverb->decay, r.reverb->damping, r.reverb->size);
        for (std::size_t n = 0; n < totalFrames; ++n) {
            double wl = 0.0, wr = 0.0;
            reverb.Process(mix.reverb[n], wl, wr);
            AddStereo(mix, n, wl * r.reverb->mix, wr * r.reverb->mix, r.channels);
        }
    }
    if (r.delay) {
        // 0.75 beats at 120 BPM is a delay of 0.375 s.
        PingPongDelay delay(sr, r.delay->beats * r.SecondsPerBeat(), r.delay->feedback);
        for (std::size_t n = 0; n < totalFrames; ++n) {
            double dl = 0.0, dr = 0.0;
            delay.Process(mix.delay[n], dl, dr);
            AddStereo(mix, n, dl * r.delay->mix, dr * r.delay->mix, r.channels);
        }
    }

    // A gentle DC blocker (about 7 Hz) so that both ends of the sound sit at 0.
    for (std::vector<double>* bus : {&mix.left, &mix.right}) {
        double x1 = 0.0, y1 = 0.0;
        for (double& x : *bus) {
            // Works in place, so the input has to be saved in x1 before x is overwritten with the
            // output.
            const double y = x - x1 + 0.999 * y1;
            x1 = x;
            y1 = y;
            x = y;
        }
    }
    return mix;
}

double Peak(const Mix& mix, std::size_t first, std::size_t frames, int channels) {
    double peak = 0.0;
    for (std::size_t n = first; n < first + frames; ++n)
        peak = std::max({peak, std::abs(mix.left[n]), channels == 2 ? std::abs(mix.right[n]) : 0.0});
    return peak;
}

} // namespace

Rendered Renderer::Render(const Recipe& r) {
    const double sr = r.sampleRate;
    const auto loopFrames = static_cast<std::size_t>(std::llround(r.length * sr));
    Mix mix = RenderMix(r, r.loop ? 2 : 1, loopFrames);

    const std::size_t first = r.loop ? loopFrames : 0;
    const std::size_t frames = loopFrames;
    // Fades apply to one-shots only, since in a loop they would leave a dip at the join. They come
    // before the peak is measured, so the final level accounts for them.
    if (!r.loop) {
        const auto fadeIn = std::min(frames, static_cast<std::size_t>(r.fadeIn * sr));
        const auto fadeOut = std::min(frames, static_cast<std::size_t>(r.fadeOut * sr));
        for (std::size_t n = 0; n < fadeIn; ++n) {
            // A raised cosine from 0 through 0.5 at the midpoint. The fade-out mirrors it from the
            // last sample, which becomes exactly 0.
            const double g = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(n) / fadeIn);
            mix.left[n] *= g;
            mix.right[n] *= g;
        }
        for (std::size_t n = 0; n < fadeOut; ++n) {
            const double g = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(n) / fadeOut);
            mix.left[frames - 1 - n] *= g;
            mix.right[frames - 1 - n] *= g;
        }
    }

    double peak = 0.0, sumSquares = 0.0;
    for (std::size_t n = first; n < first + frames; ++n) {
        const double l = mix.left[n];
        // Mono counts its one channel twice, so the division by 2 * frames below holds for both
        // layouts.
        const double rr = r.channels == 2 ? mix.right[n] : l;
        peak = std::max({peak, std::abs(l), std::abs(rr)});
        sumSquares += l * l + rr * rr;
    }
    // Brings the peak to peakDb: a target of -3 dB is about 0.708, so a peak of 0.5 gets a gain of
    // about 1.42. Silence keeps a gain of 1 to avoid dividing by 0.
    double gain = peak > 0.0 ? DbToGain(r.peakDb) / peak : 1.0;
    if (r.rmsDb && sumSquares > 0.0) {
        const double rms = std::sqrt(sumSquares / (2.0 * static_cast<double>(frames)));
        // The RMS target can only lower the gain, so the peak stays at or below peakDb.
        gain = std::min(gain, DbToGain(*r.rmsDb) / rms);
    }

    Rendered out;
    out.channels = r.channels;
    out.sampleRate = r.sampleRate;
    out.samples.reserve(frames * static_cast<std::size_t>(r.channels));
    for (std::size_t n = first; n < first + frames; ++n) {
        out.samples.push_back(static_cast<float>(mix.left[n] * gain));
        if (r.channels == 2)
            out.samples.push_back(static_cast<float>(mix.right[n] * gain));
    }
    return out;
}

double Renderer::LoopMismatch(const Recipe& r) {
    if (!r.loop)
        return 0.0;
    const auto loopFrames = static_cast<std::size_t>(std::llround(r.length * r.sampleRate));
    // The first pass starts from silence and lacks earlier tails, so the second and third are
    // compared. Any difference is what a listener would hear at the repeat.
    const Mix mix = RenderMix(r, 3, loopFrames);
    const double peak = Peak(mix, loopFrames, loopFrames, r.channels);
    if (peak <= 0.0)
        return 0.0;
    double worst = 0.0;
    for (std::size_t n = loopFrames; n < 2 * loopFrames; ++n) {
        worst = std::max(worst, std::abs(mix.left[n] - mix.left[n + loopFrames]));
        if (r.channels == 2)
            worst = std::max(worst, std::abs(mix.right[n] - mix.right[n + loopFrames]));
    }
    // Expressed at output level, as if the second pass had been scaled to put its peak at peakDb.
    return worst * DbToGain(r.peakDb) / peak;
}

// Both levels are taken over the interleaved samples of all channels together, which matches how
// Render computes its RMS.
Levels Renderer::Measure(const Rendered& sound) {
    Levels l;
    double peak = 0.0, sum = 0.0;
    for (float s : sound.samples) {
        peak = std::max(peak, static_cast<double>(std::abs(s)));
        sum += static_cast<double>(s) * s;
    }
    l.peakDb = GainToDb(peak);
    l.rmsDb = sound.samples.empty() ? -INFINITY
                                    : GainToDb(std::sqrt(sum / static_cast<double>(sound.samples.size())));
    l.seconds = static_cast<double>(sound.frames()) / sound.sampleRate;
    return l;
}

} // namespace synth
