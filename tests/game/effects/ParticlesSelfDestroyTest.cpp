/*
 * Builds a one-shot effect with a longer-lived child effect, adds ParticlesSelfDestroy and runs
 * frames until the object is gone. Along the way it records whether the parent effect was seen
 * finished while the child still had particles, since only then does the removal prove that the
 * children were waited for.
 */
#include "game/effects/ParticlesSelfDestroy.h"

#include "engine/anim/AnimationModules.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ParticlesSelfDestroyTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        AddAnimationModules();
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
};

} // namespace

TEST_F(ParticlesSelfDestroyTest, TheObjectGoesOnceItsEffectAndChildEffectsHaveFinished) {
    // A one-shot burst whose particles outlive its emission, with a child that lives longer.
    GameObject* go = GameObject::Create("Burst");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->duration = 0.1f;
    ps->bursts = {ParticleBurst{0.0f, 5}};
    ps->startLifetime = MinMaxFloat(0.3f);
    ps->playOnAwake = true;
    GameObject* childObject = GameObject::Create("Trail", &go->transform());
    auto* child = childObject->AddComponent<ParticleSystem>();
    child->duration = 0.1f;
    child->bursts = {ParticleBurst{0.0f, 3}};
    child->startLifetime = MinMaxFloat(0.6f);
    go->AddComponent<ParticlesSelfDestroy>();
    ps->Play(true);
    // The Ref turns false once the object is destroyed, which a plain pointer could not tell.
    Ref<GameObject> self = go;

    int frames = 0;
    bool parentFinishedFirst = false;
    while (self && frames < 120) {
        Application::RunFrame();
        ++frames;
        // self is tested first because ps and child belong to the object and must not be touched
        // after it has gone. The lifetimes of 0.3 s and 0.6 s leave several frames in which this
        // state can be seen.
        if (self && ps->particleCount() == 0 && !ps->isPlaying() && child->particleCount() > 0)
            parentFinishedFirst = true;
    }
    EXPECT_FALSE(self) << "still there after " << frames << " frames";
    EXPECT_TRUE(parentFinishedFirst) << "it waited for its child effect";
    EXPECT_GE(frames, 30); // the child's particles live 0.6 s
}
