/*
 * Computes a fade on demand from the clock and its stored start and target, so nothing has to be
 * updated per frame. SetStartValue or Stop fixes where a move begins; SetFinalValuesAndStart then
 * sets the target and the times.
 */
#include "game/audio/Interpolator.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace Zorv::Audio {
namespace {
// Within this many seconds of the target time a fade reads as finished.
constexpr double kFinishWindow = 0.05;
} // namespace

Interpolator::Interpolator(float startValue, CurveType type) { SetStartValue(startValue, type); }

void Interpolator::SetStartValue(float value, CurveType type) {
    m_Type = type;
    m_StartValue = m_TargetValue = value;
    m_StartTime = m_TargetTime = 0.0;
}

void Interpolator::SetFinalValuesAndStart(float FinalValue, float timeTointerpolate) {
    // The start value and curve type stay as they were: to fade from the current value, call Stop
    // first, or the move begins again at the old start value.
    m_TargetValue = FinalValue;
    m_StartTime = Now();
    m_TargetTime = m_StartTime + static_cast<double>(timeTointerpolate);
}

float Interpolator::GetValue() const {
    const double now = Now();
    // A move of 50 ms or less jumps straight to the target, and the zero times left by
    // SetStartValue or Stop give the held value.
    if (m_TargetTime - now <= kFinishWindow)
        return m_TargetValue;
    // The window above keeps the span positive; the clamp guards a start time in the future.
    const float a =
        static_cast<float>(std::clamp((now - m_StartTime) / (m_TargetTime - m_StartTime), 0.0, 1.0));
    const float d = m_TargetValue - m_StartValue;
    switch (m_Type) {
    case CurveType::SmoothDeparture:
        // Halfway, a is 0.5: this curve has covered 0.0625 of the distance, SmoothArrival 0.9375
        // and SmoothStep 0.5.
        return m_StartValue + a * a * a * a * d;
    case CurveType::SmoothArrival: {
        const float r = 1.0f - a;
        return m_StartValue + (1.0f - r * r * r * r) * d;
    }
    case CurveType::SmoothStep:
        return m_StartValue + a * a * (3.0f - 2.0f * a) * d;
    // None moves linearly, so a fade begun after Stop still runs.
    case CurveType::None:
    case CurveType::Linear:
    default:
        return m_StartValue + a * d;
    }
}

bool Interpolator::IsMoving() const { return Now() < m_TargetTime; }

float Interpolator::Direction() const { return m_TargetValue - m_StartValue; }

void Interpolator::Stop() {
    // Read first, because the lines below overwrite the fields it is computed from.
    const float value = GetValue();
    m_Type = CurveType::None;
    m_StartValue = m_TargetValue = value;
    m_StartTime = m_TargetTime = 0.0;
}

double Interpolator::Now() { return engine::Time::realtimeSinceStartup(); }

} // namespace Zorv::Audio
