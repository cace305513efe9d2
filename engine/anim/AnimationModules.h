#pragma once

namespace engine {

/// Adds the tween, animator, armature and particle modules to the application (before Init).
void AddAnimationModules();

} // namespace engine
