#include "game/world/Obstacle.h"

#include "engine/core/GameObject.h"

void Obstacle::DestroyThis() { engine::Object::Destroy(&gameObject()); }

void Obstacle::PlayAnimation() {
    if (ObstclAnimator)
        ObstclAnimator->SetEnabled(true);
}
