/*
 * Checks the path from a playing particle system to the screen: one test plays a burst, renders a
 * frame and reads back a pixel on the burst and another well away from it.
 */
#include "engine/anim/ParticleSystem.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
class ParticleDrawTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        Application::AddModule(std::make_unique<ParticleModule>());
        RenderFixture::SetUp();
    }
};
} // namespace

TEST_F(ParticleDrawTest, ParticlesAreDrawnAsTintedSprites) {
    // A still, opaque, long-lived green burst at world (2, 1): pixel (100, 70) from the bottom left.
    auto* ps = GameObject::Create("burst")->AddComponent<ParticleSystem>();
    ps->transform().SetPosition({2.0f, 1.0f, 0.0f});
    ps->startSpeed = MinMaxFloat(0.0f);
    ps->startSize = MinMaxFloat(1.0f);
    ps->startLifetime = MinMaxFloat(10.0f);
    // With no radius and no start speed the five particles stay stacked on the emitter, so the
    // sampled pixel is covered whatever directions they are given.
    ps->shapeRadius = 0.0f;
    ps->fadeOut = false;
    ps->startColor = MinMaxColor(Color::green());
    ps->bursts = {{0.0f, 5}};
    ps->Play();
    const Pixels frame = Frame();
    const Color32 centre = frame.GetPixel(100, 70);
    EXPECT_GT(centre.g, 150);
    EXPECT_LT(centre.r, 40);
    EXPECT_LT(centre.b, 40);
    EXPECT_TRUE(Near(frame.GetPixel(20, 20), Color32{0, 0, 0, 255})); // nothing far from it
}
