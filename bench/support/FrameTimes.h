#pragma once

// Per-frame times of a frame benchmark, kept in storage made before the measured frames so that
// recording them allocates nothing, with the core check (CoreCheck.h) run every few frames
// outside the measured time. The mean of a run moves with the seconds in which the shared
// machine slows the core; the median is the steady frame, and the median of the frames measured
// while the check stayed near its fastest is the frame on a core of its own.
// PAWBOLT_BENCH_FRAME_TIMES=DIR writes each benchmark's frame times (one per line, microseconds,
// in frame order) and its checks (one per kCheckEvery frames) into DIR/<benchmark>-frames.txt
// and DIR/<benchmark>-checks.txt, to see where a slow run lost its time.

#include "bench/support/CoreCheck.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench_support {

class FrameTimes {
public:
    using Clock = std::chrono::steady_clock;
    /// Frames per core check.
    static constexpr std::size_t kCheckEvery = 8;
    /// A check within this factor of the run's fastest counts as an unshared core.
    static constexpr double kFastCore = 1.05;

    explicit FrameTimes(std::size_t frames) {
        _us.reserve(frames);
        _checks.reserve(frames / kCheckEvery + 1);
    }

    static double Micros(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    }

    /// Records one frame's time in microseconds (frames beyond the reservation are dropped), and
    /// every kCheckEvery frames runs the core check (call it outside the measured time).
    void Add(double us) {
        if (_us.size() == _us.capacity())
            return;
        if (_us.size() % kCheckEvery == 0)
            _checks.push_back(CoreCheckMicros());
        _us.push_back(us);
    }

    std::size_t count() const { return _us.size(); }
    double Mean() const { return MeanOf(_us); }
    /// The value below which the fraction q of the frames lie (0.5: the median).
    double Quantile(double q) const { return QuantileOf(_us, q); }
    /// The median of the frames whose check was within kFastCore of the fastest.
    double FastCoreMedian() const {
        if (_checks.empty())
            return 0.0;
        const double fastest = *std::min_element(_checks.begin(), _checks.end());
        std::vector<double> fast;
        fast.reserve(_us.size());
        for (std::size_t i = 0; i < _us.size(); ++i)
            if (_checks[i / kCheckEvery] <= fastest * kFastCore)
                fast.push_back(_us[i]);
        return QuantileOf(fast, 0.5);
    }

    /// Adds `<prefix>_mean_us`, `_median_us`, `_p90_us`, `_p99_us`, `_max_us` and `_fast_core_median_us`,
    /// the share of frames on a fast core (`<prefix>s_fast_core`) and the check's median and
    /// fastest (`core_check_us`, `core_check_min_us`) to the benchmark's counters. `name` names
    /// the files of PAWBOLT_BENCH_FRAME_TIMES.
    void Report(benchmark::State& state, const std::string& prefix, const std::string& name) const {
        state.counters[prefix + "_mean_us"] = Mean();
        state.counters[prefix + "_median_us"] = Quantile(0.5);
        state.counters[prefix + "_p90_us"] = Quantile(0.9);
        state.counters[prefix + "_p99_us"] = Quantile(0.99);
        state.counters[prefix + "_max_us"] = Quantile(1.0); // a stall shows here, not in the mean
        state.counters[prefix + "_fast_core_median_us"] = FastCoreMedian();
        if (!_checks.empty()) {
            const double fastest = *std::min_element(_checks.begin(), _checks.end());
            const auto fast = std::count_if(_checks.begin(), _checks.end(),
                                            [&](double c) { return c <= fastest * kFastCore; });
            state.counters[prefix + "s_fast_core"] =
                static_cast<double>(fast) / static_cast<double>(_checks.size());
            state.counters["core_check_us"] = QuantileOf(_checks, 0.5);
            state.counters["core_check_min_us"] = fastest;
        }
        if (const char* dir = std::getenv("PAWBOLT_BENCH_FRAME_TIMES"); dir != nullptr && *dir != '\0') {
            Write(std::string(dir) + "/" + name + "-frames.txt", _us);
            Write(std::string(dir) + "/" + name + "-checks.txt", _checks);
        }
    }

private:
    static double MeanOf(const std::vector<double>& v) {
        double sum = 0.0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    }
    static double QuantileOf(std::vector<double> v, double q) {
        if (v.empty())
            return 0.0;
        const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    }
    static void Write(const std::string& path, const std::vector<double>& values) {
        std::ofstream out(path);
        for (double x : values)
            out << x << '\n';
    }

    std::vector<double> _us;
    std::vector<double> _checks;
};

} // namespace bench_support
