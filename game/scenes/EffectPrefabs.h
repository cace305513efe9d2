#pragma once

#include "engine/core/Resources.h"

/// The run's effect templates (scene data), each an object whose root carries the effect:
/// - the pick-up burst: a short burst of small white sparkles, tinted per pick-up;
/// - the obstacle destroy burst: grey puffs with a few dark bits of debris falling out of them;
/// - the tree hit effect: green leaves falling from the hit point;
/// - the general hit effect: yellow stars around a white puff;
/// - the boost particle: a trail of sparks that runs in real time.
/// The two hit effects are made once and only moved to each hit point: they carry
/// ParticlesPlayOnMove, which plays them on each move.
engine::Prefab MakeItemPickUpParticle();
engine::Prefab MakeObstacleDestroyParticle();
engine::Prefab MakeTreeObstacleHitParticle();
engine::Prefab MakeObstacleHitParticle();
engine::Prefab MakeBoostParticle();
