/*
 * Holds the frame clocks in one function-local static that the accessors read. BeginFrame moves
 * them once per frame from the raw delta. BeginFixedStep and EndFixedStep bracket each physics
 * step, and between them deltaTime reads as the fixed step. Reset puts the clocks, the time scale
 * and the fixed step back to their defaults.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {
namespace {

struct Clocks {
    float timeScale = 1.0f;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    std::int64_t frameCount = 0;
    std::int64_t fixedSteps = 0;
    bool inFixed = false;
};

Clocks& C() {
    static Clocks c;
    return c;
}

constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
constexpr float kMaximumTimeScale = 100.0f;
// A third of a second at ten times the speed, in 0.02 s steps.
constexpr int kMaximumFixedStepsPerFrame = 170;

} // namespace

float Time::timeScale() { return C().timeScale; }
// Keeps the scale in 0 to 100: 250 becomes 100, -1 becomes 0. The current deltaTime stays as
// computed; the next BeginFrame uses the new scale.
void Time::SetTimeScale(float scale) {
    // NaN fails every comparison: it reads as 0.
    C().timeScale = scale > 0.0f ? std::min(scale, kMaximumTimeScale) : 0.0f;
}
float Time::maximumTimeScale() { return kMaximumTimeScale; }
int Time::maximumFixedStepsPerFrame() { return kMaximumFixedStepsPerFrame; }
float Time::deltaTime() { return C().inFixed ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
// The step stays above zero. With this argument order std::max also turns NaN into 0.0001.
void Time::SetFixedDeltaTime(float seconds) { C().fixedDeltaTime = std::max(0.0001f, seconds); }
float Time::maximumDeltaTime() { return kMaximumDeltaTime; }
double Time::time() { return C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::realtimeSinceStartup() { return C().realtime; }
std::int64_t Time::frameCount() { return C().frameCount; }
std::int64_t Time::fixedStepCount() { return C().fixedSteps; }
bool Time::inFixedTimeStep() { return C().inFixed; }

void Time::BeginFrame(float unscaledDelta, double realtime) {
    Clocks& c = C();
    // Clamped before scaling: a 2 s hitch counts as 1/3 s, and at scale 2 deltaTime is then 2/3 s.
    c.unscaledDeltaTime = std::clamp(unscaledDelta, 0.0f, kMaximumDeltaTime);
    c.deltaTime = c.unscaledDeltaTime * c.timeScale;
    c.unscaledTime += c.unscaledDeltaTime;
    c.time += c.deltaTime;
    c.realtime = realtime;
    ++c.frameCount;
}

void Time::BeginFixedStep() { C().inFixed = true; }

void Time::EndFixedStep() {
    C().inFixed = false;
    ++C().fixedSteps;
}

void Time::Reset() { C() = Clocks{}; }

} // namespace engine
