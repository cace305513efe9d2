/*
 * Exercises the particle system through the frame loop: emission, the cap on live particles,
 * random start values, child effects, early buffer creation and unscaled time. The fixture
 * registers the particle module, starts the engine and builds one short effect that each test
 * adjusts before calling Play. Tests then step whole frames and read the particles back. Nothing
 * is drawn here.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
class ParticleSystemTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        Application::AddModule(std::make_unique<ParticleModule>());
        EngineTest::SetUp();
        ps = GameObject::Create("burst")->AddComponent<ParticleSystem>();
        // The burst fires at time 0, so its particles are gone by 0.3 s and the cycle by 0.5 s; 40
        // frames of 1/60 s (0.67 s) outlast both.
        ps->duration = 0.5f;
        ps->startLifetime = MinMaxFloat(0.3f);
        ps->bursts = {{0.0f, 12}};
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    ParticleSystem* ps = nullptr;
};
} // namespace

TEST_F(ParticleSystemTest, BurstEmitsItsCountAndTheEffectDiesOut) {
    ps->Play();
    // No frame has run yet: a burst at time 0 is emitted inside Play itself.
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->IsAlive());
    Application::RunFrames(40); // the cycle (0.5 s) and the particles (0.3 s) end
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
    ps->SetBurst(0, {0.0f, 30});
    EXPECT_EQ(ps->GetBurst(0).count, 30);
    ps->Play();
    // 30 rather than 42, because the first run left nothing behind.
    EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(ParticleSystemTest, APreparedEffectWakesWithTheBufferItWasGiven) {
    // Sparks under an object that stays off until mid-run.
    GameObject* holder = GameObject::Create("power-up");
    holder->SetActive(false);
    auto* sparks = GameObject::Create("sparks", &holder->transform())->AddComponent<ParticleSystem>();
    sparks->maxParticles = 40;
    sparks->bursts = {{0.0f, 40}};
    EXPECT_EQ(sparks->bufferSize(), 0u); // not awake: nothing made yet
    // The true argument takes in inactive objects; without it the sparks under the switched-off
    // holder would be missed.
    for (ParticleSystem* effect : GameObject::FindObjectsOfType<ParticleSystem>(true))
        effect->Prepare();
    EXPECT_EQ(sparks->bufferSize(), 40u);
    EXPECT_EQ(ps->bufferSize(), 100u); // the awake one keeps its own
    holder->SetActive(true);
    sparks->Play();
    EXPECT_EQ(sparks->particleCount(), 40);
    // Waking and playing keep the prepared buffer.
    EXPECT_EQ(sparks->bufferSize(), 40u);
    // Prepared again after a change, the buffer follows it.
    sparks->maxParticles = 10;
    sparks->Prepare();
    EXPECT_EQ(sparks->bufferSize(), 10u);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEmission) {
    ps->maxParticles = 5;
    ps->Play();
    // The burst asks for 12; the cap drops the other 7.
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleSystemTest, RandomStartColoursAndSpeedsStayWithinTheirRanges) {
    // A fixed seed gives the same draws on each run, so the spread check at the end cannot fail by
    // chance.
    Random::InitState(5);
    const Color lo{1.0f, 0.5f, 0.0f, 1.0f}, hi{1.0f, 0.9f, 0.2f, 1.0f};
    ps->startColor = MinMaxColor(lo, hi);
    ps->startSpeed = MinMaxFloat(5.0f, 7.0f);
    // The cap must rise with the burst, or fewer than 200 particles would be emitted.
    ps->maxParticles = 200;
    ps->SetBurst(0, {0.0f, 200});
    ps->Play();
    ASSERT_EQ(ps->particleCount(), 200);
    // Each starts at the opposite end of the range, so the first particle replaces both.
    float minG = 1, maxG = 0;
    for (int i = 0; i < ps->particleCount(); ++i) {
        const Particle& p = ps->particles()[i];
        EXPECT_GE(p.color.g, lo.g - 1e-6f);
        EXPECT_LE(p.color.g, hi.g + 1e-6f);
        EXPECT_GE(p.color.b, lo.b - 1e-6f);
        EXPECT_LE(p.color.b, hi.b + 1e-6f);
        const float speed = std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y);
        EXPECT_GE(speed, 5.0f - 1e-4f);
        EXPECT_LE(speed, 7.0f + 1e-4f);
        minG = std::min(minG, p.color.g);
        maxG = std::max(maxG, p.color.g);
    }
    // The green range is 0.4 wide, so the 200 draws must span more than half of it.
    EXPECT_GT(maxG - minG, 0.2f); // really random, not one colour
}

TEST_F(ParticleSystemTest, PlayAndIsAliveIncludeChildEffects) {
    auto* child = GameObject::Create("sparks", &ps->transform())->AddComponent<ParticleSystem>();
    // Two seconds outlast the 40 frames below, while the parent's cycle and particles are over by
    // then.
    child->duration = 2.0f;
    child->rateOverTime = 10.0f;
    ps->Play();
    EXPECT_TRUE(child->isPlaying());
    Application::RunFrames(40);
    // Passing false asks about the parent alone; the default also counts the child, which is still
    // emitting.
    EXPECT_FALSE(ps->IsAlive(false));
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_GT(child->particleCount(), 0);
    ps->Stop(true, true);
    // True at once, with no frame in between, so the stop also removed the child's live particles.
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, UnscaledEffectsRunWhilePausedAndGravityPullsDown) {
    ps->useUnscaledTime = true;
    ps->gravityModifier = 1.0f;
    ps->startSpeed = MinMaxFloat(0.0f);
    // Longer than the 30 frames run below, so index 0 is still the same particle when its height
    // is compared.
    ps->startLifetime = MinMaxFloat(5.0f);
    Time::SetTimeScale(0.0f);
    ps->Play();
    const float y0 = ps->particles()[0].position.y;
    Application::RunFrames(30);
    EXPECT_LT(ps->particles()[0].position.y, y0 - 0.5f); // about 1.2 units in half a second
}
