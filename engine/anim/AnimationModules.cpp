/*
 * Registers the four animation modules with the application, which takes ownership of each; they
 * are added in a fixed order: tweens, animators, armatures, then particles.
 */
#include "engine/anim/AnimationModules.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Application.h"

#include <memory>

namespace engine {

void AddAnimationModules() {
    Application::AddModule(std::make_unique<TweenModule>());
    Application::AddModule(std::make_unique<AnimatorModule>());
    Application::AddModule(std::make_unique<ArmatureModule>());
    Application::AddModule(std::make_unique<ParticleModule>());
}

} // namespace engine
