#pragma once

// Small signal-processing pieces of the synthesiser: band-limited oscillators, a state-variable
// filter, envelopes' curve shapes, a noise source, a reverb and a ping-pong delay. Everything is
// deterministic: the same input and seed give the same samples on every machine.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr double kPi = 3.14159265358979323846;

/// Decibels to a linear factor.
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
/// A linear factor to decibels (-inf for 0).
inline double GainToDb(double gain) { return gain > 0.0 ? 20.0 * std::log10(gain) : -INFINITY; }

/// A falling exponential that starts at 1 and reaches exactly 0 at x = 1, so that decays and
/// releases end in silence instead of a step.
inline double FallingCurve(double x) {
    constexpr double k = 4.0;
    static const double tail = std::exp(-k);
    x = std::clamp(x, 0.0, 1.0);
    return (std::exp(-k * x) - tail) / (1.0 - tail);
}

/// 0 -> 1 with zero slope at both ends (a soft attack).
inline double RisingCurve(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

/// The polynomial band-limited step correction for a discontinuity at phase 0; t is the phase
/// (0..1) and dt the phase increment per sample.
inline double PolyBlep(double t, double dt) {
    if (dt <= 0.0)
        return 0.0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

/// A 32-bit xorshift generator: white noise in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : _state(seed != 0 ? seed : 0x9E3779B9u) {}
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t _state;
};

/// Mixes two words into a seed (for per-note and per-layer noise that repeats exactly).
inline std::uint32_t MixSeed(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x85EBCA6Bu ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h != 0 ? h : 1u;
}

/// A topology-preserving state-variable filter: low-, high- and band-pass outputs, stable when
/// its cutoff moves every sample.
class StateVariableFilter {
public:
    void SetCoefficients(double cutoffHz, double q, double sampleRate) {
        const double fc = std::clamp(cutoffHz, 10.0, 0.45 * sampleRate);
        const double g = std::tan(kPi * fc / sampleRate);
        _k = 1.0 / std::max(q, 0.05);
        _a1 = 1.0 / (1.0 + g * (g + _k));
        _a2 = g * _a1;
        _a3 = g * _a2;
    }
    /// Runs one sample; read low(), band(), high() afterwards.
    void Process(double v0) {
        const double v3 = v0 - _ic2;
        const double v1 = _a1 * _ic1 + _a2 * v3;
        const double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
        _ic1 = 2.0 * v1 - _ic1;
        _ic2 = 2.0 * v2 - _ic2;
        _low = v2;
        _band = v1;
        _high = v0 - _k * v1 - v2;
    }
    double low() const { return _low; }
    double band() const { return _band; }
    double high() const { return _high; }

private:
    double _k = 1.0, _a1 = 0.0, _a2 = 0.0, _a3 = 0.0;
    double _ic1 = 0.0, _ic2 = 0.0;
    double _low = 0.0, _band = 0.0, _high = 0.0;
};

/// A fixed delay line of whole samples.
class DelayLine {
public:
    explicit DelayLine(std::size_t length = 1) : _buffer(std::max<std::size_t>(length, 1), 0.0) {}
    /// The sample written `length` samples ago.
    double Read() const { return _buffer[_index]; }
    void Write(double value) {
        _buffer[_index] = value;
        _index = (_index + 1) % _buffer.size();
    }
    std::size_t length() const { return _buffer.size(); }

private:
    std::vector<double> _buffer;
    std::size_t _index = 0;
};

/// A Schroeder all-pass diffuser.
class AllPass {
public:
    AllPass(std::size_t length, double gain) : _line(length), _gain(gain) {}
    double Process(double x) {
        const double delayed = _line.Read();
        const double v = x + _gain * delayed;
        _line.Write(v);
        return delayed - _gain * v;
    }

private:
    DelayLine _line;
    double _gain;
};

/// A stereo reverb: input diffusion through four all-passes, then an eight-line feedback delay
/// network mixed by a Hadamard matrix, with a low-pass in each line for a darker tail.
class Reverb {
public:
    /// decaySeconds is the time for the tail to fall by 60 dB; damping 0..1 darkens it; size
    /// scales the line lengths.
    Reverb(double sampleRate, double decaySeconds, double damping, double size) {
        const double scale = sampleRate / 44100.0 * size;
        static constexpr std::array<int, 4> diffusers = {142, 107, 379, 277};
        for (int d : diffusers)
            _diffusion.emplace_back(static_cast<std::size_t>(d * scale) + 1, 0.7);
        static constexpr std::array<int, 8> lengths = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2797};
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const auto length = static_cast<std::size_t>(lengths[i] * scale) + 1;
            _lines[i] = DelayLine(length);
            _feedback[i] = std::pow(10.0, -3.0 * static_cast<double>(length) / (decaySeconds * sampleRate));
        }
        _damp = std::clamp(damping, 0.0, 0.95);
        _preDelay = DelayLine(static_cast<std::size_t>(0.015 * sampleRate) + 1);
    }

    /// One mono input sample in, a stereo pair out.
    void Process(double input, double& left, double& right) {
        _preDelay.Write(input);
        double x = _preDelay.Read();
        for (AllPass& a : _diffusion)
            x = a.Process(x);
        std::array<double, 8> out{};
        for (std::size_t i = 0; i < 8; ++i) {
            // One-pole low-pass inside the loop: high frequencies die sooner.
            _lowpass[i] = _lines[i].Read() * (1.0 - _damp) + _lowpass[i] * _damp;
            out[i] = _lowpass[i];
        }
        std::array<double, 8> mixed = out;
        Hadamard(mixed);
        for (std::size_t i = 0; i < 8; ++i)
            _lines[i].Write(x + _feedback[i] * mixed[i]);
        left = (out[0] - out[2] + out[4] - out[6]) * 0.5;
        right = (out[1] - out[3] + out[5] - out[7]) * 0.5;
    }

private:
    /// The orthonormal 8x8 Hadamard transform in place.
    static void Hadamard(std::array<double, 8>& v) {
        for (std::size_t h = 1; h < 8; h *= 2)
            for (std::size_t i = 0; i < 8; i += 2 * h)
                for (std::size_t j = i; j < i + h; ++j) {
                    const double a = v[j], b = v[j + h];
                    v[j] = a + b;
                    v[j + h] = a - b;
                }
        const double norm = 1.0 / std::sqrt(8.0);
        for (double& x : v)
            x *= norm;
    }

    std::vector<AllPass> _diffusion;
    std::array<DelayLine, 8> _lines;
    std::array<double, 8> _feedback{};
    std::array<double, 8> _lowpass{};
    double _damp = 0.3;
    DelayLine _preDelay;
};

/// A ping-pong echo: the first repeat on the left, the next on the right, and so on, each one
/// `feedback` quieter and slightly darker.
class PingPongDelay {
public:
    PingPongDelay(double sampleRate, double seconds, double feedback)
        : _left(static_cast<std::size_t>(seconds * sampleRate) + 1),
          _right(static_cast<std::size_t>(seconds * sampleRate) + 1), _feedback(feedback) {}

    void Process(double input, double& left, double& right) {
        left = _left.Read();
        right = _right.Read();
        _toneLeft = 0.7 * left + 0.3 * _toneLeft;
        _toneRight = 0.7 * right + 0.3 * _toneRight;
        _left.Write(input + _feedback * _toneRight);
        _right.Write(_feedback * _toneLeft);
    }

private:
    DelayLine _left, _right;
    double _feedback;
    double _toneLeft = 0.0, _toneRight = 0.0;
};

} // namespace synth
