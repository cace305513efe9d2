/*
 * Turns a pattern's authoring records into a live object tree. Instantiate hands the recipe to
 * Resources, whose build function is Build; that makes the root with its Pattern, then the
 * platforms with their riders, the loose obstacles and spawn points, and the marks, portals and
 * zones. Parts are made from the factory's templates and placed through Rebuild or their local
 * position. A part that cannot be made is left out and the rest of the pattern still gets built.
 */
#include "game/world/PatternTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/world/MovingPlatform.h"
#include "game/world/Obstacle.h"
#include "game/world/Pattern.h"
#include "game/world/PatternPrefabsFactory.h"
#include "game/world/PlatformMovement.h"
#include "game/world/SpawnPoint.h"

#include <utility>

namespace {

/// The art's width of the save platform, which its Width scales.
constexpr float kSavePlatformArtWidth = 4.0f;

// Gives the component of type T on the new object's root. When the object lacks one it is
// destroyed again, so no half-made part stays in the tree; callers have to handle nullptr.
template <class T> T* Make(const engine::Prefab& prefab, engine::Transform& parent, const std::string& file) {
    engine::GameObject* go = engine::Resources::Instantiate(prefab, &parent);
    T* part = go != nullptr ? go->GetComponent<T>() : nullptr;
    if (part == nullptr) {
        engine::Log::Error(file + ": the template '" + prefab.name + "' made no usable part");
        if (go != nullptr)
            engine::Object::Destroy(go);
    }
    return part;
}

Obstacle* MakeObsticle(const PatternTemplate::ObsticlePart& o, engine::Transform& parent,
                       const std::string& file) {
    Obstacle* obstacle = Make<Obstacle>(*o.prefab, parent, file);
    if (obstacle != nullptr)
        obstacle->Rebuild(o.info, o.data.Position);
    return obstacle;
}

SpawnPoint* MakeSpawnPoint(const engine::Prefab& prefab, const PatternTemplate::SpawnPointPart& s,
                           engine::Transform& parent, bool late, const std::string& file) {
    SpawnPoint* point = Make<SpawnPoint>(prefab, parent, file);
    if (point == nullptr)
        return nullptr;
    // Rebuild comes first, then the trigger is switched: on for late points, which fill when the
    // hero passes, off for the others.
    point->Rebuild(s.data.Position, s.info.WhatToSpawn);
    // Spawn points filled when their pattern is placed must not fill again when the hero passes.
    if (point->TriggerCollider)
        point->TriggerCollider->SetEnabled(late);
    return point;
}

} // namespace

PatternTemplate::PatternTemplate(std::shared_ptr<const PatternPrefabsFactory> factory)
    : _factory(std::move(factory)) {
    // The recipe captures this object's address, so the template must stay where it is for as long
    // as the recipe can run.
    _prefab.build = [this](engine::Transform* parent) { return Build(parent); };
}

engine::GameObject* PatternTemplate::Instantiate(engine::Transform* parent) const {
    engine::GameObject* root = engine::Resources::Instantiate(_prefab, parent);
    if (root != nullptr)
        root->SetName(name + "(Clone)");
    return root;
}

int PatternTemplate::SpawnPointCount() const {
    // With 3 ordinary points, 1 late one and two platforms carrying 2 and 0, the result is 6.
    std::size_t n = spawnPoints.size() + lateSpawnPoints.size();
    for (const PlatformPart& p : platforms)
        n += p.spawnPoints.size();
    return static_cast<int>(n);
}

engine::GameObject* PatternTemplate::Build(engine::Transform* parent) const {
    using engine::GameObject;
    GameObject* root = GameObject::Create(name, parent);
    engine::Transform& rt = root->transform();
    auto* pattern = root->AddComponent<Pattern>();
    pattern->Pivot = &rt;
    pattern->PatternPosition = &rt;
    pattern->PatternSizeX = PatternSizeX;
    pattern->Difficulty = Difficulty;
    pattern->_needTriggers = !tutorialTriggers.empty();
    engine::Transform& platformsParent = GameObject::Create("Platforms", &rt)->transform();
    engine::Transform& obsticlesParent = GameObject::Create("Obsticles", &rt)->transform();
    engine::Transform& spawnParent = GameObject::Create("SpawnPoints", &rt)->transform();
    pattern->ObsticlesParent = &obsticlesParent;
    pattern->SpawnPointsParent = &spawnParent;

    for (const PlatformPart& part : platforms) {
        Platform* platform = Make<Platform>(*part.prefab, platformsParent, file);
        if (platform == nullptr)
            continue;
        platform->Rebuild(part.info, part.data.Position);
        // Riders, trigger and steady speed apply to moving platforms alone; for other kinds those
        // fields of the part are not read.
        if (auto* moving = dynamic_cast<MovingPlatform*>(platform)) {
            if (moving->Trigger)
                moving->Trigger->gameObject().SetActive(part.hasTrigger);
            // Riders hang under the parent the platform names for them, else under the body that
            // moves, else under the platform itself, so that they travel with it.
            engine::Transform* carried =
                moving->PlatformObj ? &moving->PlatformObj->transform() : &moving->transform();
            engine::Transform& onObsticles = moving->ObsticlesParent ? *moving->ObsticlesParent : *carried;
            engine::Transform& onSpawns = moving->SpawnPointsParent ? *moving->SpawnPointsParent : *carried;
            for (const ObsticlePart& o : part.obsticles)
                if (Obstacle* obstacle = MakeObsticle(o, onObsticles, file))
                    moving->AddObsticle(*obstacle);
            // These points are registered with the platform and not in the pattern's own list,
            // which holds just the loose ones.
            for (const SpawnPointPart& s : part.spawnPoints)
                if (SpawnPoint* point = MakeSpawnPoint(_factory->SpawnPointPrefab, s, onSpawns, false, file))
                    moving->AddSpawnPoint(*point);
            // At 0 the platform keeps its tween. At 2.5, say, the far end is set to the target and
            // the speed to 2.5 before the mover is enabled, so it starts with both values in
            // place.
            if (part.linearSpeed > 0.0f)
                if (auto* mover = moving->GetComponent<PlatformMovement>()) {
                    if (mover->transformB)
                        mover->transformB->SetLocalPosition(part.info.Target);
                    mover->speed = part.linearSpeed;
                    mover->SetEnabled(true);
                }
        }
        pattern->_platforms.emplace_back(platform);
    }
    for (const ObsticlePart& o : obsticles)
        if (Obstacle* obstacle = MakeObsticle(o, obsticlesParent, file))
            pattern->_obsticles.emplace_back(obstacle);
    for (const SpawnPointPart& s : spawnPoints)
        if (SpawnPoint* point = MakeSpawnPoint(_factory->SpawnPointPrefab, s, spawnParent, false, file))
            pattern->_spawnPoints.emplace_back(point);
    // Late points are not added to _spawnPoints, so filling that list at placement leaves them
    // alone; they remain reachable through the tree.
    for (const SpawnPointPart& s : lateSpawnPoints)
        MakeSpawnPoint(_factory->SpawnPointPrefab, s, spawnParent, true, file);
    for (const SavePlatformPart& s : savePlatforms)
        if (GameObject* save =
                engine::Resources::Instantiate(_factory->SavePlatformPrefab, &platformsParent)) {
            save->transform().SetLocalPosition({s.Position.x, s.Position.y, 0.0f});
            // The scale is the wanted width over the art's width: a Width of 6 gives 6 / 4 = 1.5
            // along x, with height unchanged.
            save->transform().SetLocalScale({s.Width / kSavePlatformArtWidth, 1.0f, 1.0f});
        }
    for (const CameraMarkPart& m : cameraMarks)
        if (GameObject* mark = engine::Resources::Instantiate(_factory->CameraActionPrefab, &rt)) {
            mark->SetName(m.Tag);
            mark->SetTag(m.Tag);
            mark->transform().SetLocalPosition({m.Position.x, m.Position.y, 0.0f});
            // Any tag other than "CameraPostpone" goes to the bring-closer slot.
            engine::Ref<GameObject>& slot =
                m.Tag == "CameraPostpone" ? pattern->PostponeCameraAction : pattern->BringCloserCameraAction;
            // The first mark of a kind takes the slot. Later ones are still created and tagged but
            // do not replace it.
            if (!slot)
                slot = mark;
        }
    for (const PortalPart& p : portals)
        if (GameObject* pair = engine::Resources::Instantiate(_factory->PortalPrefab, &rt)) {
            // The children are looked up by name, so renaming them in the portal template would
            // leave them at their template positions.
            if (engine::Transform* entry = pair->transform().Find("PortalA"))
                entry->SetLocalPosition({p.Entry.x, p.Entry.y, 0.0f});
            if (engine::Transform* exit = pair->transform().Find("PortalB"))
                exit->SetLocalPosition({p.Exit.x, p.Exit.y, 0.0f});
        }
    for (const ZonePart& z : tutorialTriggers)
        if (GameObject* zone = engine::Resources::Instantiate(_factory->TutorialTriggerPrefab, &rt)) {
            zone->transform().SetLocalPosition({z.Position.x, z.Position.y, 0.0f});
            // The size goes to the collider and not to the transform's scale, so anything else on
            // the zone keeps its proportions.
            if (auto* box = zone->GetComponent<engine::BoxCollider2D>())
                box->SetSize(z.Size);
        }

    // Records are copied for each part of the template, even one that yielded no object, so an
    // index in these lists need not match the same index in the lists of live parts.
    for (const PlatformPart& p : platforms)
        pattern->_platformsData.push_back(p.data);
    for (const SpawnPointPart& s : spawnPoints)
        pattern->_spawnPointsData.push_back(s.data);
    for (const ObsticlePart& o : obsticles)
        pattern->_obsticlesData.push_back(o.data);
    return root;
}
