/*
 * Moves voices along by the clock and, while a capture is set, mixes them into it. Calls that
 * change how a voice plays or read its progress first bring all voices up to the present through
 * CatchUp, so frames already due keep the old settings and a change touches only later ones.
 * CatchUp turns clock time into output frames and hands each voice in use to Advance, which moves
 * its position and, for a capture, adds its samples. The shared mark `_mixed` says how far this
 * has got.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioCapture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MasterLimiter.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {
// Clock sums of float frame steps land a hair either side of whole seconds.
constexpr double kEndTolerance = 1e-6;
// A gain change glides over this many output frames at most (about 5 ms at 48 kHz), as a mixer
// that ramps its gains does, so that a fade stepped once a frame does not buzz.
constexpr float kGlideFrames = 256.0f;

/// The gain a voice mixes at: as OpenAL takes it, 0..1.
float MixTarget(float gain) { return std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f; }

bool Sounding(VoiceState s) { return s == VoiceState::Playing || s == VoiceState::Paused; }

// Cuts at N - 1 bytes and ends with a zero: with N = 48, a 60-byte name keeps its first 47.
template <std::size_t N> void CopyLabel(std::array<char, N>& to, std::string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, to.begin());
    to[n] = '\0';
}

} // namespace

NullAudioBackend::NullAudioBackend() {
    // Room for every voice a scene plays at once, so that a new voice mid-run allocates nothing.
    _voices.reserve(kReservedVoices);
    _free.reserve(kReservedVoices);
}

NullAudioBackend::~NullAudioBackend() {
    if (_capture)
        (void)FinishCapture();
}

// Ids start at 1; 0, unknown and freed ids give null. The pointer holds only until CreateVoice
// grows the vector.
NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) {
    if (voice == 0 || voice > _voices.size() || !_voices[voice - 1].used)
        return nullptr;
    return &_voices[voice - 1];
}

// Rounded, not cut off, so a reading that comes to 799.9999 frames counts as 800.
std::int64_t NullAudioBackend::DueFrame() const { return std::llround(Time::unscaledTime() * _rate); }

void NullAudioBackend::Log(const char* event, VoiceId id, const Voice& v, std::int64_t frame) {
    if (_capture)
        _capture->LogVoice(event, id, frame, v.sound.data(), v.group.data(),
                           v.clip ? std::string_view(v.clip->name()) : std::string_view(), v.gain, v.energy);
}

void NullAudioBackend::CatchUp() {
    const std::int64_t due = DueFrame();
    if (due < _mixed) { // the clock started again (a new engine start in the same process)
        _mixed = due;
        return;
    }
    while (_mixed < due) {
        std::size_t n = static_cast<std::size_t>(due - _mixed);
        float* out = nullptr;
        // A capture is fed in blocks that fit `_block`, so 800 due frames go as 512 and then 288.
        // Without one the whole gap is a single step.
        if (_capture) {
            n = std::min(n, BLOCK_FRAMES);
            out = _block.data();
            std::fill_n(out, 2 * n, 0.0f);
        }
        for (std::size_t i = 0; i < _voices.size(); ++i)
            if (_voices[i].used)
                Advance(static_cast<VoiceId>(i + 1), _voices[i], out, n, _mixed);
        if (_capture)
            _capture->Write(out, n);
        _mixed += static_cast<std::int64_t>(n);
    }
}

void NullAudioBackend::Advance(VoiceId id, Voice& v, float* out, std::size_t frames, std::int64_t first) {
    if (v.state != VoiceState::Playing || !v.clip)
        return;
    const AudioClip& clip = *v.clip;
    const std::int64_t count = static_cast<std::int64_t>(clip.samples());
    const double length = static_cast<double>(count);
    // Clip frames per output frame: a 44100 Hz clip at pitch 2 moves 1.8375 per frame at 48000 Hz.
    const double step = clip.frequency() * static_cast<double>(v.pitch) / _rate;
    const double tolerance = kEndTolerance * clip.frequency();

    if (out == nullptr) { // keeping time only
        const double pos = v.position + step * static_cast<double>(frames);
        if (pos + tolerance < length) {
            v.position = pos;
        } else if (v.loop) {
            // Several rounds may pass in one step: position 250 in a clip of 100 frames becomes
            // 50. A result within the tolerance of the end counts as the start of the next round.
            v.position = std::fmod(pos, length);
            if (v.position + tolerance >= length)
                v.position = 0.0;
        } else {
            v.state = VoiceState::Stopped;
            v.position = 0.0;
        }
        return;
    }

    const std::span<const std::int16_t> data = clip.data();
    const int channels = clip.channels();
    const bool loop = v.loop;
    // A sample of one channel; outside the clip a loop reads round to its other end and a
    // one-shot reads silence, so the interpolation runs over the seam as over any other sample.
    auto at = [&](std::int64_t k, int c) -> float {
        if (k < 0 || k >= count) {
            if (!loop)
                return 0.0f;
            // C++ remainders keep the sign, hence the added count: -1 in a clip of 100 frames
            // becomes 99.
            k = ((k % count) + count) % count;
        }
        return data[static_cast<std::size_t>(k * channels + c)] * (1.0f / 32768.0f);
    };
    // A Catmull-Rom curve from sample k (t = 0) towards k + 1 (t = 1). It can pass beyond the
    // samples: 0, 1, 1, 0 at t = 0.5 gives 1.125.
    auto cubic = [&](std::int64_t k, float t, int c) {
        const float y0 = at(k - 1, c), y1 = at(k, c), y2 = at(k + 1, c), y3 = at(k + 2, c);
        const float c1 = 0.5f * (y2 - y0);
        const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        return ((c3 * t + c2) * t + c1) * t + y1;
    };

    double base = v.position; // position of output frame 0 of this block
    double energy = 0.0;
    const float glide = 1.0f / kGlideFrames;
    const float target = MixTarget(v.gain);
    for (std::size_t i = 0; i < frames; ++i) {
        // Multiplying from the block's base, instead of adding step after step, keeps rounding
        // errors from piling up.
        double pos = base + step * static_cast<double>(i);
        if (pos + tolerance >= length) {
            if (!loop) {
                // Added before the log call, which reports v.energy.
                v.energy += energy / _rate;
                v.state = VoiceState::Stopped;
                v.position = 0.0;
                Log("end", id, v, first + static_cast<std::int64_t>(i));
                return;
            }
            // The base moves too, so the frames after this one follow on. A clip shorter than one
            // step needs several turns. The tolerance can leave pos just under 0, and at() then
            // reads from the clip's far end.
            while (pos + tolerance >= length) {
                base -= length;
                pos -= length;
            }
        }
        // At most 1/256 per frame, so going from 0 to 1 takes 256 frames and from 0.5 to 1 takes
        // 128.
        if (v.mixGain != target)
            v.mixGain += std::clamp(target - v.mixGain, -glide, glide);
        const double whole = std::floor(pos);
        const auto k = static_cast<std::int64_t>(whole);
        const auto t = static_cast<float>(pos - whole);
        float left, right;
        if (channels == 1) {
            left = right = cubic(k, t, 0) * v.mixGain * MONO_CENTRE_GAIN;
        } else {
            left = cubic(k, t, 0) * v.mixGain;
            right = cubic(k, t, 1) * v.mixGain;
        }
        out[2 * i] += left;
        out[2 * i + 1] += right;
        // This voice's own share, both sides, before other voices are added. Divided by the rate
        // it counts in seconds: one second at a steady 0.5 on both sides adds 0.5.
        energy += static_cast<double>(left) * left + static_cast<double>(right) * right;
    }
    v.position = base + step * static_cast<double>(frames);
    v.energy += energy / _rate;
}

void NullAudioBackend::Update() { CatchUp(); }

void NullAudioBackend::SetCapture(std::unique_ptr<AudioCapture> capture) {
    if (_capture)
        (void)FinishCapture();
    // Frames still due are counted at the old rate, before `_rate` changes. The mark is then
    // restated at the new one: 0.5 s is frame 24000 at 48000 Hz but 22050 at 44100 Hz.
    CatchUp();
    if (!capture)
        return;
    _capture = std::move(capture);
    _rate = _capture->sampleRate();
    _mixed = DueFrame();
    _block.assign(2 * BLOCK_FRAMES, 0.0f);
}

// Returns true when there is nothing to finish. The figures are read after Close but before the
// reset frees the capture. A failed close drops the capture too, so a second call returns true.
bool NullAudioBackend::FinishCapture() {
    if (!_capture)
        return true;
    CatchUp();
    for (std::size_t i = 0; i < _voices.size(); ++i)
        if (_voices[i].used && Sounding(_voices[i].state))
            Log("playing", static_cast<VoiceId>(i + 1), _voices[i], _mixed);
    const Status closed = _capture->Close();
    const AudioCapture& c = *_capture;
    if (closed.ok()) {
        char figures[320];
        const MasterLimiter& l = c.limiter();
        // The 1e-10 floor makes pure silence read as -200 dBFS, not minus infinity.
        int n = std::snprintf(figures, sizeof figures, "%.3f s, peak %.2f dBFS, %lld clipped samples",
                              static_cast<double>(c.framesWritten()) / c.sampleRate(),
                              20.0 * std::log10(std::max(static_cast<double>(c.peak()), 1e-10)),
                              static_cast<long long>(c.clippedSamples()));
        if (!c.limiterOn())
            std::snprintf(figures + n, sizeof figures - static_cast<std::size_t>(n), "; limiter off");
        else
            std::snprintf(figures + n, sizeof figures - static_cast<std::size_t>(n),
                          "; before the limiter %.2f dBFS and %lld samples at full scale; %lld frames turned "
                          "down, by %.2f dB at most",
                          20.0 * std::log10(std::max(static_cast<double>(l.inputPeak()), 1e-10)),
                          static_cast<long long>(l.inputOvers()), static_cast<long long>(l.limitedFrames()),
                          -20.0 * std::log10(std::max(static_cast<double>(l.lowestGain()), 1e-10)));
        engine::Log::Info("audio: captured " + c.file().string() + " (" + figures + ")");
    } else {
        engine::Log::Error("audio: " + closed.error());
    }
    _capture.reset();
    return closed.ok();
}

// Hands out the most recently freed id first; with none free, the id is the new size of the list,
// so the first is 1.
VoiceId NullAudioBackend::CreateVoice() {
    CatchUp();
    VoiceId id = 0;
    if (!_free.empty()) {
        id = _free.back();
        _free.pop_back();
    } else {
        _voices.emplace_back();
        id = static_cast<VoiceId>(_voices.size());
    }
    _voices[id - 1] = Voice{};
    _voices[id - 1].used = true;
    return id;
}

// Logs before the reset wipes the labels and energy. The reset also clears `used`, so a second
// call finds no voice and the id cannot enter the free list twice.
void NullAudioBackend::DestroyVoice(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        CatchUp();
        if (Sounding(v->state))
            Log("stop", voice, *v, _mixed);
        *v = Voice{};
        _free.push_back(voice);
    }
}

// The voice comes out stopped and rewound even when given the clip it already had. The log call
// comes first because it names the old clip.
void NullAudioBackend::SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
    if (Voice* v = Find(voice)) {
        CatchUp();
        if (Sounding(v->state))
            Log("stop", voice, *v, _mixed);
        v->clip = std::move(clip);
        v->state = VoiceState::Stopped;
        v->position = 0.0;
    }
}

void NullAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = Find(voice)) {
        CatchUp();
        // Kept as given and limited only by MixTarget: 1.5 mixes at 1, while Gain returns 1.5.
        v->gain = gain;
        // Set in the instant the voice starts: it starts at that gain, as Play does.
        if (v->started == _mixed)
            v->mixGain = MixTarget(gain);
    }
}

void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
    if (Voice* v = Find(voice)) {
        CatchUp();
        v->pitch = std::max(pitch, 0.01f);
    }
}

void NullAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = Find(voice)) {
        CatchUp();
        v->loop = loop;
    }
}

// A replay logs the old take as stopped before its energy is cleared. The mix gain jumps to its
// target, so the opening of the clip is not faded in.
void NullAudioBackend::Play(VoiceId voice) {
    if (Voice* v = Find(voice); v != nullptr && v->clip) {
        CatchUp();
        if (Sounding(v->state))
            Log("stop", voice, *v, _mixed);
        v->state = VoiceState::Playing;
        v->position = 0.0;
        v->mixGain = MixTarget(v->gain);
        v->started = _mixed;
        v->energy = 0.0;
        Log("start", voice, *v, _mixed);
    }
}

void NullAudioBackend::Pause(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        CatchUp();
        // Checked after CatchUp, which may just have run a one-shot to its end.
        if (v->state == VoiceState::Playing) {
            v->state = VoiceState::Paused;
            Log("pause", voice, *v, _mixed);
        }
    }
}

void NullAudioBackend::Resume(VoiceId voice) {
    if (Voice* v = Find(voice); v != nullptr && v->state == VoiceState::Paused) {
        // Runs while the voice is still paused, so the time it was held is skipped and not played.
        CatchUp();
        v->state = VoiceState::Playing;
        v->mixGain = MixTarget(v->gain);
        Log("resume", voice, *v, _mixed);
    }
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        CatchUp();
        if (Sounding(v->state))
            Log("stop", voice, *v, _mixed);
        v->state = VoiceState::Stopped;
        v->position = 0.0;
    }
}

VoiceState NullAudioBackend::State(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr)
        return VoiceState::Stopped;
    CatchUp();
    return v->state;
}

double NullAudioBackend::Time(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || !v->clip)
        return 0.0;
    CatchUp();
    // Seconds of clip, not of elapsed time: 22050 frames into a 44100 Hz clip is 0.5 at any pitch.
    return v->position / v->clip->frequency();
}

void NullAudioBackend::SetTime(VoiceId voice, double seconds) {
    if (Voice* v = Find(voice); v != nullptr && v->clip) {
        CatchUp();
        // Non-finite input goes to the start, and a time past the end to the end. The state is
        // untouched, so a playing one-shot moved to its end stops at the next advance.
        const double s = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, v->clip->length());
        v->position = s * v->clip->frequency();
    }
}

void NullAudioBackend::SetVoiceLabel(VoiceId voice, std::string_view sound, std::string_view group) {
    if (Voice* v = Find(voice)) {
        CopyLabel(v->sound, sound);
        CopyLabel(v->group, group);
    }
}

// Repeats the check in Find, which is not const and cannot be called here. Returns the gain asked
// for, not the one the glide has reached.
float NullAudioBackend::Gain(VoiceId voice) const {
    if (voice == 0 || voice > _voices.size() || !_voices[voice - 1].used)
        return 0.0f;
    return _voices[voice - 1].gain;
}

} // namespace engine
