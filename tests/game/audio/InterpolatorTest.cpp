/*
 * Checks how an Interpolator moves a value along each curve and how it stops. The engine clock
 * drives it, so the tests advance time in whole frames of 1/60 s.
 */
#include "game/audio/Interpolator.h"

#include "engine/core/Application.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using Zorv::Audio::Interpolator;
using Curve = Interpolator::CurveType;

class InterpolatorTest : public testing_support::EngineTest {};

TEST_F(InterpolatorTest, CurvesAtMidwayAndTheFinishWindow) {
    struct Case {
        Curve curve;
        float midway; // value at half of a move from 0 to 1
    };
    // 0.0625 is 0.5^4 and 0.9375 is 1 - 0.5^4. The last case is a number outside the named curves,
    // which must give the same midpoint as Linear.
    const Case cases[] = {{Curve::None, 0.5f},
                          {Curve::Linear, 0.5f},
                          {Curve::SmoothDeparture, 0.0625f},
                          {Curve::SmoothArrival, 0.9375f},
                          {Curve::SmoothStep, 0.5f},
                          {static_cast<Curve>(9), 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.curve));
        Interpolator i(0.0f, c.curve);
        EXPECT_FLOAT_EQ(i.GetValue(), 0.0f);
        i.SetFinalValuesAndStart(1.0f, 1.0f);
        EXPECT_TRUE(i.IsMoving());
        EXPECT_FLOAT_EQ(i.Direction(), 1.0f);
        engine::Application::RunFrames(30);
        EXPECT_NEAR(i.GetValue(), c.midway, 1e-4f);
        engine::Application::RunFrames(28); // 0.967 s: inside the last 50 ms
        EXPECT_FLOAT_EQ(i.GetValue(), 1.0f);
        // The value reached its target early, but the move itself counts as running until the full
        // 60 frames have passed.
        engine::Application::RunFrames(2);
        EXPECT_FALSE(i.IsMoving());
    }
    // A quarter of a smooth step: 0.25^2 * (3 - 0.5) = 0.15625.
    Interpolator s(2.0f, Curve::SmoothStep);
    // 30 frames are 0.5 s, a quarter of this 2 s move.
    s.SetFinalValuesAndStart(6.0f, 2.0f);
    engine::Application::RunFrames(30);
    EXPECT_NEAR(s.GetValue(), 2.0f + 4.0f * 0.15625f, 1e-3f);
    // Stopping makes the present value, 2 + 4 * 0.15625 = 2.625, the new target and drops the
    // curve.
    s.Stop();
    EXPECT_EQ(s.InterpolateType(), Curve::None);
    EXPECT_NEAR(s.targetValue(), 2.625f, 1e-3f);
    EXPECT_FALSE(s.IsMoving());
}
