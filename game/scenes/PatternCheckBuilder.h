#pragma once

namespace engine {
class Scene;
}

/// Builds one case of the pattern checker ("PatternCheckCase"): the run's physics, camera and
/// hero, a run controller at the case's speed, flat ground before and after the case's pattern,
/// the run controls and the autopilot.
void BuildPatternCheckCase(engine::Scene& scene);
