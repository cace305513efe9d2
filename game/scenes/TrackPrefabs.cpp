/*
 * Defines the track's parts as recipes: a Prefab here is a name and a function that builds the
 * object tree under a given parent when it is called. MakeTrackPrefabs files the recipes in a
 * factory, platforms by type and size, obstacles by name and type. Moving parts share one shape:
 * the root stays where it is placed, a child moves and holds the solid or harmful collider, and
 * sensors that must stay put hang on the root. The recipes only wire components together by
 * pointer; the behaviour is in those components. The sensors also rely on the layer pairs that
 * SetUpTrackLayers switches off.
 */
#include "game/scenes/TrackPrefabs.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/app/LayersInfo.h"
#include "game/effects/PortalController.h"
#include "game/effects/PortalInfo.h"
#include "game/run/TutorialTrigger.h"
#include "game/scenes/SceneParts.h"
#include "game/world/FallingPlatform.h"
#include "game/world/FallingPlatformCollisionChecker.h"
#include "game/world/MovingObstacle.h"
#include "game/world/MovingPlatform.h"
#include "game/world/MovingPlatformCollisionChecker.h"
#include "game/world/MovingPlatformTriggerChecker.h"
#include "game/world/MovingPlatformWithPlayerChecker.h"
#include "game/world/ObjectPingPong.h"
#include "game/world/ObstacleTrigger.h"
#include "game/world/PatternPrefabsFactory.h"
#include "game/world/PlatformMovement.h"
#include "game/world/PlatformTrigger.h"
#include "game/world/SavePlatform.h"
#include "game/world/SpawnPoint.h"
#include "game/world/Stone.h"
#include "game/world/SwingObstacle.h"
#include "game/world/SwingObstacleTrigger.h"

#include <string>

using namespace engine;

namespace {

enum Order { kPlatformOrder = 2, kObstacleOrder = 6, kMarkOrder = 8 };

/// A solid one-way surface on the ground layer: the hero lands on it from above and passes
/// through it from below and the sides.
BoxCollider2D* AddSurface(GameObject& go, float width, float height) {
    // This sets the layer of the whole object, as AddSensor does, so one object cannot be both
    // surface and sensor. Recipes that need both put the sensor on a child.
    go.SetLayer(LayersInfo::WhatIsGround);
    go.AddComponent<PlatformEffector2D>();
    // Shifting the box down by half its height puts its top edge at the object's origin: a height
    // of 1.5 gives a centre of -0.75 and a span from -1.5 to 0. The object's position is therefore
    // the height feet stand at, and the platform art is pivoted at its top middle to match.
    return AddBox(go, {width, height}, {0.0f, -height / 2.0f}, false);
}

/// A trigger on the sensor layer, met only by the hero's action trigger.
BoxCollider2D* AddSensor(GameObject& go, Vector2 size, Vector2 offset) {
    go.SetLayer(TrackLayers::SensorLayer);
    return AddBox(go, size, offset, true);
}

/// The solid sides of a brick block: how thick, and how far under its top they start.
constexpr float kBrickWallThickness = 0.25f;
constexpr float kBrickWallDrop = 0.05f;

// The word is part of the art's file name, such as platforms/static_double.svg. Sizes other than 1
// and 2 all give "triple", so callers must keep to 1, 2 and 3.
const char* SizeName(int size) { return size == 1 ? "single" : size == 2 ? "double" : "triple"; }

Prefab StaticPlatform(PlatformType type, int size) {
    const std::string name(PlatformTypeName(type));
    // The recipe runs long after this function has returned, so it captures its values by copy; a
    // reference to name or size would dangle.
    return {name, [type, size, name](Transform* parent) {
                GameObject* root = GameObject::Create(name, parent);
                auto* p = root->AddComponent<Platform>();
                p->PlatformType = type;
                p->Size = size;
                AddSprite(*root, std::string("platforms/static_") + SizeName(size) + ".svg", {0.5f, 1.0f},
                          kPlatformOrder);
                // The brick body is solid from above and lets him jump up through it from below.
                const float width = 3.0f * static_cast<float>(size);
                // One unit of size is 3 wide, so a double platform is 6 wide and reaches from -3
                // to 3 around its root.
                AddSurface(*root, width, 1.5f);
                // Its sides are walls, as the bricks look: a hero who runs into one stops against
                // it instead of sinking into the block and through its open bottom. They end a
                // little under the top, so that feet running or landing on the top never catch them.
                for (const float side : {-1.0f, 1.0f}) {
                    // The walls are objects of their own because they carry no PlatformEffector2D:
                    // they block from the side, while the root's box stays one-way. For a double
                    // block their centres are at x = -2.875 and 2.875, so the outer faces are
                    // flush with the ends at -3 and 3, and they span from -0.05 down to -1.5.
                    GameObject* wall = Child(root->transform(), side < 0.0f ? "SideLeft" : "SideRight");
                    wall->SetLayer(LayersInfo::WhatIsGround);
                    AddBox(*wall, {kBrickWallThickness, 1.5f - kBrickWallDrop},
                           {side * (width - kBrickWallThickness) / 2.0f,
                            -kBrickWallDrop - (1.5f - kBrickWallDrop) / 2.0f},
                           false);
                }
                return root;
            }};
}

/// A moving platform or the ferry: the root stays, PlatformObj moves and carries the hero.
Prefab MovingPlatformPrefab(PlatformType type, int size) {
    const bool ferry = type == PlatformType::MovingWithPlayerPlatform;
    // The three ferries share one PlatformType, so the size is added to tell their names apart,
    // with "_double" for size 2. The other moving types each stand for a single size and need no
    // suffix.
    const std::string name =
        std::string(PlatformTypeName(type)) + (ferry ? std::string("_") + SizeName(size) : "");
    return {name, [type, size, ferry, name](Transform* parent) {
                const float width = 3.0f * static_cast<float>(size);
                GameObject* root = GameObject::Create(name, parent);
                auto* p = root->AddComponent<MovingPlatform>();
                p->PlatformType = type;
                p->Size = size;
                p->StopPlayerMovement = ferry;
                GameObject* obj = Child(root->transform(), "PlatformObj");
                AddSprite(*obj,
                          std::string(ferry ? "platforms/ferry_" : "platforms/moving_") + SizeName(size) +
                              ".svg",
                          {0.5f, 1.0f}, kPlatformOrder);
                p->PlatformObj = obj;
                // The surface belongs to PlatformObj and not to the root, so the collider travels
                // with the art. The ferry's deck is thinner, 0.24 against 0.45.
                p->PlatformCollider = AddSurface(*obj, width, ferry ? 0.24f : 0.45f);
                // Obstacles and spawn points placed under these two parents ride along, since both
                // hang on the moving object.
                p->ObsticlesParent = &Child(obj->transform(), "Obsticles")->transform();
                p->SpawnPointsParent = &Child(obj->transform(), "SpawnPoints")->transform();
                if (ferry) {
                    GameObject* carrier = Child(obj->transform(), "Carrier");
                    // The boarding zone is a separate child because the deck itself must stay on
                    // the ground layer. On a double ferry, whose deck runs from -3 to 3, it is 5
                    // wide around x = 0.3, so from -2.2 to 2.8, and it starts 0.05 above the deck.
                    GameObject* boarding = Child(obj->transform(), "Boarding");
                    // Starts a little in from the deck's left end, so the hero boards standing on it.
                    AddSensor(*boarding, {width - 1.0f, 1.0f}, {0.3f, 0.55f});
                    auto* checker = boarding->AddComponent<MovingPlatformWithPlayerChecker>();
                    checker->Parent = &carrier->transform();
                    checker->ParentPlatform = p;
                } else if (size == 3) {
                    // The long platform carries whoever stands in the zone over its deck.
                    GameObject* riders = Child(obj->transform(), "Riders");
                    // The zone covers the full 9 units of the deck and reaches from its surface to
                    // 1.2 above it.
                    AddSensor(*riders, {width, 1.2f}, {0.0f, 0.6f});
                    riders->AddComponent<MovingPlatformTriggerChecker>()->Parent = &obj->transform();
                } else {
                    // The shorter platforms use no zone: their checker sits on the object that
                    // owns the surface collider.
                    obj->AddComponent<MovingPlatformCollisionChecker>();
                }
                // A ferry gets neither this trigger nor a PlatformMovement, so code handling a
                // MovingPlatform must not count on its Trigger having been set here.
                if (!ferry) {
                    GameObject* trigger = Child(root->transform(), "Trigger");
                    // The trigger hangs on the root, so it stays put while the platform moves. It
                    // is a thin, tall gate from 2 below the root to 8 above, which catches the
                    // hero at different jump heights.
                    AddSensor(*trigger, {1.0f, 10.0f}, {0.0f, 3.0f});
                    trigger->AddComponent<PlatformTrigger>()->ParentPlatform = p;
                    trigger->SetActive(false); // on when the pattern places it
                    p->Trigger = &trigger->transform();
                    auto* mover = root->AddComponent<PlatformMovement>();
                    // Both ends are children of the root and not of PlatformObj; as children of
                    // the moving object they would move along with it and could never be reached.
                    mover->transformA = &Child(root->transform(), "EndA")->transform();
                    mover->transformB = &Child(root->transform(), "EndB")->transform();
                    mover->childTransform = &obj->transform();
                    mover->SetEnabled(false); // on for platforms that move at a steady speed
                }
                return root;
            }};
}

// The root stays and PlatformObj, which owns the surface, is the part handed to FallingPlatform to
// be moved. The collision checker sits beside that surface and points back to the platform on the
// root.
Prefab FallingPlatformPrefab() {
    return {"FallingPlatform", [](Transform* parent) {
                GameObject* root = GameObject::Create("FallingPlatform", parent);
                auto* p = root->AddComponent<FallingPlatform>();
                p->PlatformType = PlatformType::FallingPlatform;
                p->Size = 1;
                p->TargetPos = {0.0f, -14.0f};
                p->SpeedForAnimation = 5.0f;
                GameObject* obj = Child(root->transform(), "PlatformObj");
                AddSurface(*obj, 3.0f, 0.3f);
                obj->AddComponent<FallingPlatformCollisionChecker>()->Parent = p;
                // The art hangs under Visual, so Visual can be moved or shaken without shifting
                // the surface collider on PlatformObj.
                GameObject* visual = Child(obj->transform(), "Visual");
                AddSprite(*Child(visual->transform(), "Normal"), "platforms/falling.svg", {0.5f, 1.0f},
                          kPlatformOrder);
                // Two looks lie at the same place, and the cracked one starts hidden so that they
                // are not drawn over each other.
                GameObject* cracked = Child(visual->transform(), "Cracked");
                AddSprite(*cracked, "platforms/falling_cracked.svg", {0.5f, 1.0f}, kPlatformOrder);
                cracked->SetActive(false);
                // Unlike the animators made by AddLooks, this one is left enabled from the start.
                auto* animator = obj->AddComponent<Animator>();
                animator->LoadController("animators/falling_platform.json");
                p->PlatformAnimator = animator;
                p->PlatformObj = obj;
                return root;
            }};
}

/// The two looks of an obstacle (as it stands, and hit) under parent, and its reaction animator.
Animator* AddLooks(GameObject& at, const std::string& art, Vector2 pivot, const char* reaction) {
    // Both looks use the same pivot, so that the obstacle does not jump when one replaces the
    // other. The art name gives both files: "trash_bin" stands for obstacles/trash_bin.svg and
    // obstacles/trash_bin_hit.svg, so new art needs the pair.
    AddSprite(*Child(at.transform(), "Normal"), "obstacles/" + art + ".svg", pivot, kObstacleOrder);
    GameObject* hit = Child(at.transform(), "Hit");
    AddSprite(*hit, "obstacles/" + art + "_hit.svg", pivot, kObstacleOrder);
    hit->SetActive(false);
    auto* animator = at.AddComponent<Animator>();
    animator->LoadController(std::string("animators/") + reaction + ".json");
    animator->SetEnabled(false); // until the obstacle reacts
    return animator;
}

struct StaticObstacleArt {
    const char* name;
    ObstacleType type;
    const char* art;
    Vector2 size;
    Vector2 centre;
    const char* reaction;
};

Prefab StaticObstacle(const StaticObstacleArt& a) {
    // The row is captured by copy because the table is a local array that is gone when the recipe
    // runs. The copy still holds plain char pointers, so the names must be string literals or
    // otherwise outlive the prefab.
    return {a.name, [a](Transform* parent) {
                GameObject* root = GameObject::Create(a.name, parent);
                root->SetLayer(LayersInfo::WhatIsObsticle);
                auto* o = root->AddComponent<Obstacle>();
                o->Type = a.type;
                // A trigger: the hero's sensors report it, and an invincible hero runs through.
                AddBox(*root, a.size, a.centre, true);
                // The pivot at the bottom middle makes the obstacle stand on its root's position.
                o->ObstclAnimator = AddLooks(*root, a.art, {0.5f, 0.0f}, a.reaction);
                // Particles come from the middle of the trigger box and not from the foot.
                o->ParticleSpawnPosition =
                    &Child(root->transform(), "ParticlePoint", {a.centre.x, a.centre.y, 0})->transform();
                return root;
            }};
}

/// The hanging basket: Position is its hinge; the basket hangs 1.7 to 2.2 below it.
Prefab SwingingPrefab() {
    return {"Swinging", [](Transform* parent) {
                GameObject* root = GameObject::Create("Swinging", parent);
                auto* o = root->AddComponent<SwingObstacle>();
                o->Type = ObstacleType::SwingingObstacle;
                // The arm's sprite is pivoted at its top middle, so turning the arm swings it
                // about the root's position.
                GameObject* arm = Child(root->transform(), "Arm");
                AddSprite(*arm, "obstacles/swinging.svg", {0.5f, 1.0f}, kObstacleOrder);
                // Only the basket is on the obstacle layer, so the arm's upper part does no harm.
                // Its box is 0.5 high around -1.95, which gives the span from -2.2 to -1.7, and as
                // a child of the arm it follows the swing.
                GameObject* basket =
                    Child(arm->transform(), "Basket", {0.0f, -1.95f, 0.0f}, LayersInfo::WhatIsObsticle);
                AddBox(*basket, {0.8f, 0.5f}, {0.0f, 0.0f}, true);
                auto* animator = root->AddComponent<Animator>();
                animator->LoadController("animators/swinging.json");
                // The animator is off until the swing is started; here the obstacle's own animator
                // is the one that swings it, and there is no separate hit look.
                animator->SetEnabled(false);
                o->ObstclAnimator = animator;
                o->ParticleSpawnPosition = &basket->transform();
                // It starts to swing as the hero comes near.
                GameObject* trigger = Child(root->transform(), "SwingTrigger", {-5.0f, 0.0f, 0.0f});
                // The gate is 1 wide around x = -5, so it runs from 5.5 to 4.5 before the hinge,
                // and from 3 above it to 7 below. It hangs on the root and does not swing.
                AddSensor(*trigger, {1.0f, 10.0f}, {0.0f, -2.0f});
                trigger->AddComponent<SwingObstacleTrigger>()->Parent = o;
                return root;
            }};
}

/// A drone that flies its route; Position is its centre, TargetPos the route's other end
/// (relative to Position).
Prefab DronePrefab() {
    return {"Drone", [](Transform* parent) {
                GameObject* root = GameObject::Create("Drone", parent);
                auto* o = root->AddComponent<MovingObstacle>();
                o->Type = ObstacleType::LampObstacle; // sparks when hit
                o->TimeBaseAnim = true;
                // Body holds the box and both looks and is the TargetObject that moves, so the art
                // and the harmful area stay together on the route. The root and the trigger stay
                // behind.
                GameObject* body = Child(root->transform(), "Body", {}, LayersInfo::WhatIsObsticle);
                AddBox(*body, {1.0f, 0.5f}, {0.0f, 0.0f}, true);
                o->ObstclAnimator = AddLooks(*body, "moving", {0.5f, 0.5f}, "obstacle_hit_shake");
                o->TargetObject = body;
                o->ParticleSpawnPosition = &body->transform();
                GameObject* trigger = Child(root->transform(), "Trigger");
                // The gate reaches 5 above and 5 below its own position. The obstacle also gets a
                // pointer to it, so the gate can be placed apart from the drone.
                AddSensor(*trigger, {1.0f, 10.0f}, {0.0f, 0.0f});
                trigger->AddComponent<ObstacleTrigger>()->Target = o;
                o->Trigger = &trigger->transform();
                return root;
            }};
}

/// A drone hovering on the spot, bobbing up and down without end.
Prefab HoverDronePrefab() {
    return {"HoverDrone", [](Transform* parent) {
                GameObject* root = GameObject::Create("HoverDrone", parent);
                // Here the root itself carries the box, the looks and the bobbing, so all of them
                // move together. With no route there is no TargetObject and no trigger to wait
                // for.
                root->SetLayer(LayersInfo::WhatIsObsticle);
                auto* o = root->AddComponent<Obstacle>();
                o->Type = ObstacleType::LampObstacle;
                AddBox(*root, {1.0f, 0.5f}, {0.0f, 0.0f}, true);
                o->ObstclAnimator = AddLooks(*root, "moving", {0.5f, 0.5f}, "obstacle_hit_shake");
                o->ParticleSpawnPosition = &root->transform();
                auto* bob = root->AddComponent<ObjectPingPong>();
                // The upper end of the bob is 0.6 above the start, which is more than the box's
                // height of 0.5.
                bob->targetPos = &Child(root->transform(), "BobTo", {0.0f, 0.6f, 0.0f})->transform();
                bob->Time = 0.9f;
                return root;
            }};
}

/// A stone that rolls towards the hero; Position is its centre (0.45 above the ground it rests on).
Prefab StonePrefab() {
    return {"Stone", [](Transform* parent) {
                GameObject* root = GameObject::Create("Stone", parent);
                auto* o = root->AddComponent<Stone>();
                o->Type = ObstacleType::PlantObstacle; // it breaks into debris
                GameObject* body = Child(root->transform(), "Body", {}, LayersInfo::WhatIsObsticle);
                auto* circle = body->AddComponent<CircleCollider2D>();
                // The radius equals the height of the centre above the ground, so the circle just
                // touches the ground. Changing it means changing the height at which stones are
                // placed.
                circle->SetRadius(0.45f);
                circle->SetIsTrigger(true);
                // The stone has two animators on two objects: the rolling one on Body, enabled
                // from the start, and the hit reaction on Roll, which AddLooks leaves disabled.
                // This way the reaction can be switched on without touching the other.
                GameObject* roll = Child(body->transform(), "Roll");
                o->ObstclAnimator = AddLooks(*roll, "stone", {0.5f, 0.5f}, "obstacle_hit_shake");
                auto* rolling = body->AddComponent<Animator>();
                rolling->LoadController("animators/stone_roll.json");
                o->StoneAnimator = rolling;
                o->TargetObject = body;
                o->ParticleSpawnPosition = &body->transform();
                GameObject* trigger = Child(root->transform(), "Trigger");
                AddSensor(*trigger, {1.0f, 10.0f}, {0.0f, 0.0f});
                trigger->AddComponent<ObstacleTrigger>()->Target = o;
                o->Trigger = &trigger->transform();
                return root;
            }};
}

// A bare marker without art: a small trigger circle on the spawn point layer, to which the
// SpawnPoint component keeps a pointer.
Prefab SpawnPointPrefab() {
    return {"SpawnPoint", [](Transform* parent) {
                GameObject* root = GameObject::Create("SpawnPoint", parent);
                root->SetLayer(LayersInfo::WhatIsSpawnPoint);
                auto* s = root->AddComponent<SpawnPoint>();
                auto* circle = root->AddComponent<CircleCollider2D>();
                circle->SetRadius(0.3f);
                circle->SetIsTrigger(true);
                s->TriggerCollider = circle;
                return root;
            }};
}

/// Position is the platform's centre: its top is 0.25 above it. Hidden (and not solid) until the
/// hero's save collider reaches its tall trigger.
Prefab SavePlatformPrefab() {
    return {"SavePlatform", [](Transform* parent) {
                GameObject* root = GameObject::Create("SavePlatform", parent);
                auto* s = root->AddComponent<SavePlatform>();
                // The root's layer is not set to the sensor layer, since that layer is reserved
                // for the hero's action trigger and this zone waits for his save collider. It
                // spans from 1 below the position to 7 above.
                AddBox(*root, {4.0f, 8.0f}, {0.0f, 3.0f}, true);
                GameObject* shown = Child(root->transform(), "Platform");
                auto* sprite = AddSprite(*shown, "platforms/save.svg", {0.5f, 0.5f}, kPlatformOrder);
                // AddSurface is not used because it would put the top at the object's origin; here
                // the box is centred, to match art pivoted at its middle. Its half height of 0.25
                // gives the top. The solid box is a child, so hiding it leaves the root's trigger
                // working.
                shown->SetLayer(LayersInfo::WhatIsGround);
                shown->AddComponent<PlatformEffector2D>();
                AddBox(*shown, {3.8f, 0.5f}, {0.0f, 0.0f}, false);
                shown->SetActive(false);
                s->_sprite = sprite;
                return root;
            }};
}

Prefab CameraActionPrefab() {
    return {"CameraAction", [](Transform* parent) {
                GameObject* root = GameObject::Create("CameraAction", parent);
                // The mark is just a sensor, from 3 below the root to 9 above; the recipe adds no
                // component that reacts to it.
                AddSensor(*root, {0.5f, 12.0f}, {0.0f, 3.0f});
                return root;
            }};
}

Prefab TutorialTriggerPrefab() {
    return {
        "TutorialTrigger", [](Transform* parent) {
            GameObject* root = GameObject::Create("TutorialTrigger", parent);
            // The zone is centred on its position, reaching 3 up and 3 down, and the component
            // keeps a pointer to the collider that AddSensor returns.
            root->AddComponent<TutorialTrigger>()->_collider = AddSensor(*root, {1.0f, 6.0f}, {0.0f, 0.0f});
            return root;
        }};
}

/// The entry portal's trigger stands on its bottom middle, a little narrower and lower than its
/// art; the exit portal is art only. The hero comes out where the exit's bottom middle is.
Prefab PortalPrefab() {
    return {"Portal", [](Transform* parent) {
                GameObject* root = GameObject::Create("Portal", parent);
                auto* portals = root->AddComponent<PortalController>();
                GameObject* entry = Child(root->transform(), "PortalA");
                AddSensor(*entry, {0.6f, 2.2f}, {0.0f, 1.1f});
                AddSprite(*entry, "effects/portal_in.svg", {0.5f, 0.0f}, kMarkOrder);
                // Both portals carry a PortalInfo, but only the entry has a collider, so the hero
                // cannot be sent back by touching the exit.
                auto* entryInfo = entry->AddComponent<PortalInfo>();
                GameObject* exit = Child(root->transform(), "PortalB");
                AddSprite(*exit, "effects/portal_out.svg", {0.5f, 0.0f}, kMarkOrder);
                portals->_portalA = entryInfo;
                portals->_portalB = exit->AddComponent<PortalInfo>();
                // This subscription is the link that starts the transfer: the entry reports the
                // touch, and the controller on the root, which knows both ends, acts on it.
                entryInfo->_playerTouchedPortal.Add(portals, &PortalController::PortalPlayer);
                return root;
            }};
}

} // namespace

// The layer matrix belongs to Physics2D as a whole and not to a prefab, so this has to be in force
// before the hero meets a sensor. Just these two pairs are switched off; a new hero collider on
// some other layer would need its own line here. Calling it again sets the same values.
void SetUpTrackLayers() {
    Physics2D::IgnoreLayerCollision(LayersInfo::WhatIsPlayer, TrackLayers::SensorLayer, true);
    Physics2D::IgnoreLayerCollision(kUpperBodyLayer, TrackLayers::SensorLayer, true);
}

std::shared_ptr<PatternPrefabsFactory> MakeTrackPrefabs() {
    auto f = std::make_shared<PatternPrefabsFactory>();
    using T = PlatformType;
    // A row repeats the type and size that its recipe writes into the Platform component. The two
    // must agree, or the factory would hand out a platform that reports another type or size than
    // the one asked for.
    f->PlatformPrefabs = {
        {T::SingleStaticPlatform, 1, StaticPlatform(T::SingleStaticPlatform, 1)},
        {T::DoubleStaticPlatform, 2, StaticPlatform(T::DoubleStaticPlatform, 2)},
        {T::TripleStaticPlatform, 3, StaticPlatform(T::TripleStaticPlatform, 3)},
        {T::SingleMovingPlatform, 1, MovingPlatformPrefab(T::SingleMovingPlatform, 1)},
        {T::DoubleMovingPlatform, 2, MovingPlatformPrefab(T::DoubleMovingPlatform, 2)},
        {T::TripleMovingPlatform, 3, MovingPlatformPrefab(T::TripleMovingPlatform, 3)},
        // The ferry comes in three lengths; the double one is the default.
        {T::MovingWithPlayerPlatform, 2, MovingPlatformPrefab(T::MovingWithPlayerPlatform, 2)},
        {T::MovingWithPlayerPlatform, 1, MovingPlatformPrefab(T::MovingWithPlayerPlatform, 1)},
        {T::MovingWithPlayerPlatform, 3, MovingPlatformPrefab(T::MovingWithPlayerPlatform, 3)},
        {T::FallingPlatform, 1, FallingPlatformPrefab()},
    };
    using O = ObstacleType;
    const StaticObstacleArt statics[] = {
        {"TrashBin", O::TrashBinObstacle, "trash_bin", {0.56f, 0.94f}, {0.0f, 0.47f}, "obstacle_hit_shake"},
        {"Hydrant", O::HydrantObstacle, "hydrant", {0.5f, 0.95f}, {0.0f, 0.48f}, "obstacle_hit_shake"},
        {"Tree", O::TreeObstacle, "tree", {0.9f, 2.5f}, {0.0f, 1.25f}, "obstacle_hit_tilt"},
        {"Lamp", O::LampObstacle, "lamp", {0.14f, 2.4f}, {0.0f, 1.2f}, "obstacle_hit_tilt"},
        {"Plant", O::PlantObstacle, "plant", {0.6f, 0.85f}, {0.0f, 0.42f}, "obstacle_hit_shake"},
        {"MailBox", O::MailBoxObstacle, "mail_box", {0.62f, 1.0f}, {0.0f, 0.5f}, "obstacle_hit_shake"},
        {"Sign", O::SignObstacle, "sign", {0.7f, 1.5f}, {0.0f, 0.76f}, "obstacle_hit_tilt"},
    };
    // The third value is false for obstacles that stay at their place and true for Drone and
    // Stone, the two whose recipes have a TargetObject and an ObstacleTrigger.
    for (const StaticObstacleArt& a : statics)
        f->ObsticlePrefabs.push_back({a.name, a.type, false, StaticObstacle(a)});
    f->ObsticlePrefabs.push_back({"Swinging", O::SwingingObstacle, false, SwingingPrefab()});
    // The type does not identify an obstacle: Lamp, Drone and HoverDrone share LampObstacle, and
    // Plant and Stone share PlantObstacle. Lamp and HoverDrone even have the same flag, so the
    // name is what tells them apart.
    f->ObsticlePrefabs.push_back({"Drone", O::LampObstacle, true, DronePrefab()});
    f->ObsticlePrefabs.push_back({"HoverDrone", O::LampObstacle, false, HoverDronePrefab()});
    f->ObsticlePrefabs.push_back({"Stone", O::PlantObstacle, true, StonePrefab()});
    f->SpawnPointPrefab = SpawnPointPrefab();
    f->SavePlatformPrefab = SavePlatformPrefab();
    f->CameraActionPrefab = CameraActionPrefab();
    f->TutorialTriggerPrefab = TutorialTriggerPrefab();
    f->PortalPrefab = PortalPrefab();
    return f;
}
