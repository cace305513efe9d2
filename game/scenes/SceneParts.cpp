/*
 * Creates child objects and attaches configured sprites and box colliders to them, handing back
 * each new piece so that a scene recipe can adjust it further.
 */
#include "game/scenes/SceneParts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

GameObject* Child(Transform& parent, const char* name, Vector3 local, int layer) {
    GameObject* go = GameObject::Create(name, &parent);
    // The parent was given at creation, so this position is relative to it.
    go->transform().SetLocalPosition(local);
    go->SetLayer(layer);
    return go;
}

SpriteRenderer* AddSprite(GameObject& go, const std::string& art, Vector2 pivot, int order) {
    auto* r = go.AddComponent<SpriteRenderer>();
    // Callers leave out the folder: "cat.png" is loaded as "art/cat.png".
    r->SetSprite(Sprite::Load("art/" + art, 100.0f, pivot));
    r->SetSortingOrder(order);
    return r;
}

BoxCollider2D* AddBox(GameObject& go, Vector2 size, Vector2 offset, bool trigger) {
    auto* box = go.AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetOffset(offset);
    box->SetIsTrigger(trigger);
    return box;
}
