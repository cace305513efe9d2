#include "game/world/SavePlatform.h"

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/CharacterState.h"

#include <cmath>

void SavePlatform::OnTriggerEnter2D(engine::Collider2D& other) {
    // Only the hero's save collider brings the platform out; his feet and picker pass by.
    if (CharacterState* hero = CharacterState::Instance();
        hero != nullptr && hero->_saveChecker && hero->_saveChecker.get() != &other)
        return;
    _target = &other.transform();
    _initialDistance = std::fabs(transform().position().x - other.transform().position().x);
    if (_sprite)
        _sprite->gameObject().SetActive(true);
    StartRoutine(ChangeAlpha());
}

float SavePlatform::AlphaFor(float targetX) const {
    const float distance = std::fabs(transform().position().x - targetX);
    // An entry level with the platform has no distance to scale by: it counts as level.
    const float ratio = _initialDistance > 1e-4f ? distance / _initialDistance : 0.0f;
    return _initialAlpha + (0.8f - ratio) * (1.0f - _initialAlpha);
}

engine::Routine SavePlatform::ChangeAlpha() {
    while (true) {
        if (_sprite && _target) {
            engine::Color c = engine::Color::white();
            c.a = AlphaFor(_target->position().x);
            _sprite->SetColor(c);
        }
        co_await engine::NextFrame{};
    }
}
