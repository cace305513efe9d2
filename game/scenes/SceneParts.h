#pragma once

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <string>

namespace engine {
class BoxCollider2D;
class GameObject;
class SpriteRenderer;
class Transform;
} // namespace engine

// Small builders that the scene recipes share.

/// The hero's upper body has a layer of its own that passes through the ground, so that a dead
/// hero (feet off, upper body on) falls through platforms to the out-of-bounds floor; the track's
/// sensors ignore it too.
inline constexpr int kUpperBodyLayer = 19;

/// A child object at a local position, on a layer.
engine::GameObject* Child(engine::Transform& parent, const char* name, engine::Vector3 local = {},
                          int layer = 0);
/// A sprite from an art file under art/ (100 pixels a unit); pivot 0..1 from left and bottom.
engine::SpriteRenderer* AddSprite(engine::GameObject& go, const std::string& art, engine::Vector2 pivot,
                                  int order);
/// A box collider of that size and offset, solid or a trigger.
engine::BoxCollider2D* AddBox(engine::GameObject& go, engine::Vector2 size, engine::Vector2 offset,
                              bool trigger);
