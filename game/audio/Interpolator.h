#pragma once

#include <cstdint>

namespace Zorv::Audio {

/// A value moving from a start value to a target value between two points of real time (the
/// engine's real time since start-up, which headless runs count in simulated seconds). Fades of
/// the sound system are made of these.
class Interpolator {
public:
    /// The shape of the move; stored as a 32-bit integer in sound tables.
    enum class CurveType : std::int32_t {
        None = 0,
        Linear = 1,
        SmoothDeparture = 2,
        SmoothArrival = 3,
        SmoothStep = 4
    };

    /// Type None, every value 0.
    Interpolator() = default;
    /// Start and target are startValue; both times 0.
    Interpolator(float startValue, CurveType type);

    /// The same as the constructor, on an existing one.
    void SetStartValue(float value, CurveType type);
    /// Moves toward FinalValue from now until now + timeTointerpolate seconds.
    void SetFinalValuesAndStart(float FinalValue, float timeTointerpolate);
    /// The value now along the curve; the target once less than 50 ms of the move are left.
    float GetValue() const;
    /// Now is before the target time.
    bool IsMoving() const;
    /// Target minus start value.
    float Direction() const;
    /// Type None; start and target = the current value; both times 0.
    void Stop();
    /// As Stop leaves it: type None, start and target the same, both times 0.
    bool IsStopped() const {
        return m_Type == CurveType::None && m_StartValue == m_TargetValue && m_StartTime == 0.0 &&
               m_TargetTime == 0.0;
    }

    CurveType InterpolateType() const { return m_Type; }
    float targetValue() const { return m_TargetValue; }

    /// The clock every interpolator reads: real seconds since start-up.
    static double Now();

private:
    CurveType m_Type = CurveType::None;
    // Seconds since start-up; kept in double so that fades stay exact in long sessions.
    double m_StartTime = 0.0;
    float m_StartValue = 0.0f;
    double m_TargetTime = 0.0;
    float m_TargetValue = 0.0f;
};

} // namespace Zorv::Audio
