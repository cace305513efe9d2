/*
 * Turns short descriptions of pick-ups into prefabs and gathers them in one factory. Each
 * description is captured by a recipe that builds the object only when the prefab is instantiated,
 * so making the factory puts nothing in the scene. The recipe makes a root with the pick-up logic,
 * trigger and animator, and a child that carries the picture. Contact depends on the layer matrix
 * as well, which is set separately and has to agree with the layer the recipe gives its objects.
 */
#include "game/scenes/PickUpPrefabs.h"

#include "engine/anim/Animator.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/app/LayersInfo.h"
#include "game/pickups/PickUp.h"
#include "game/pickups/PickUpObjectFactory.h"

#include <string>

using namespace engine;

namespace {

/// Above the platforms and obstacles, below the hero.
constexpr int kPickUpOrder = 7;
/// The magnet pull constant of everything the magnet pulls: at 3 units a pick-up comes 5 units
/// a second, at 1 unit 15.
constexpr float kMagnetPull = 15.0f;

// What differs from one pick-up to the next. It is filled by position, so the order of the fields
// matters. The names are plain pointers that the recipes keep, so they must outlive the prefabs;
// string literals do.
struct PickUpArt {
    const char* name;
    const char* art; // under art/pickups/
    PickUpValue type;
    float radius; // of the trigger
    bool magnitable;
    Color minColor, maxColor;
    const char* animator; // under animators/
};

// The description is captured by value because the recipe runs long after the caller's local or
// temporary one is gone. Each run of the recipe builds a fresh root under the given parent and
// returns it.
Prefab PickUpPrefab(const PickUpArt& a) {
    return {a.name, [a](Transform* parent) {
                GameObject* root = GameObject::Create(a.name, parent);
                root->SetLayer(LayersInfo::WhatIsPickUp);
                auto* p = root->AddComponent<PickUp>();
                p->Type = a.type;
                // Set on the power-ups too, although their Magnitable is false.
                p->Speed = kMagnetPull;
                p->Magnitable = a.magnitable;
                p->_minColor = a.minColor;
                p->_maxColor = a.maxColor;
                auto* trigger = root->AddComponent<CircleCollider2D>();
                trigger->SetRadius(a.radius);
                trigger->SetIsTrigger(true);
                p->PickCollider = trigger;
                // The clips move, scale and fade the art, never the root: the root is what flies to
                // the mouth, is pulled by the magnet and blobs.
                GameObject* art = GameObject::Create("Art", &root->transform());
                art->SetLayer(LayersInfo::WhatIsPickUp);
                auto* sprite = art->AddComponent<SpriteRenderer>();
                sprite->SetSprite(Sprite::Load(std::string("art/pickups/") + a.art, 100.0f, {0.5f, 0.5f}));
                sprite->SetSortingOrder(kPickUpOrder);
                auto* animator = root->AddComponent<Animator>();
                animator->LoadController(std::string("animators/") + a.animator);
                p->_animator = animator;
                return root;
            }};
}

Color Rgb(int r, int g, int b) { return Color::FromBytes(r, g, b); }

} // namespace

// Goes through all 32 layers and overwrites the pick-up layer's setting with each, so exceptions
// made earlier for that layer are lost. Pairs that don't involve the pick-up layer are left as
// they were.
void SetUpPickUpLayers(int upperBodyLayer) {
    for (int layer = 0; layer < 32; ++layer) {
        const bool meets =
            layer == LayersInfo::WhatIsPlayer || layer == upperBodyLayer || layer == LayersInfo::WhatIsMagnet;
        // The last argument means "ignore", hence the negation: for the magnet's layer meets is
        // true and false is passed, so contact stays on. Unless it is one of the three layers
        // above, the pick-up layer also ignores itself, and pick-ups don't touch each other.
        Physics2D::IgnoreLayerCollision(LayersInfo::WhatIsPickUp, layer, !meets);
    }
}

// Each call makes a new factory with its own recipes.
std::shared_ptr<PickUpObjectFactory> MakePickUpPrefabs() {
    using V = PickUpValue;
    const char* cracker = "pickup_cracker.json";
    const char* coin = "pickup_coin.json";
    const char* powerUp = "pickup_powerup.json";
    // The power-ups are not pulled: the hero takes them by choice.
    const PickUpArt golden{"GoldenFish", "fish_golden.svg", V::LargeValue,      0.35f,
                           true,         Rgb(255, 200, 40), Rgb(255, 240, 150), cracker};
    const PickUpArt blue{"BlueFish", "fish_blue.svg",   V::SmallValue,      0.35f,
                         true,       Rgb(60, 140, 235), Rgb(160, 210, 255), cracker};
    const PickUpArt red{"RedFish", "fish_red.svg",   V::SmallValue,      0.35f,
                        true,      Rgb(225, 60, 50), Rgb(255, 160, 140), cracker};
    const PickUpArt purple{"PurpleFish", "fish_purple.svg", V::MediumValue,     0.35f,
                           true,         Rgb(140, 70, 200), Rgb(210, 160, 255), cracker};

    auto f = std::make_shared<PickUpObjectFactory>();
    f->GoldenFish = PickUpPrefab(golden);
    f->BlueFish = PickUpPrefab(blue);
    f->RedFish = PickUpPrefab(red);
    f->PurpleFish = PickUpPrefab(purple);
    // Has to come after the four assignments above, since it reads those fields. Of its four
    // entries two are small in value (blue and red), one is medium and one is large.
    f->RandomFishCracker = {f->GoldenFish, f->BlueFish, f->RedFish, f->PurpleFish};
    f->OrangeRound = PickUpPrefab({"OrangeRound", "orange_round.svg", V::SmallValue, 0.3f, true,
                                   Rgb(255, 140, 30), Rgb(255, 200, 120), cracker});
    f->GreenBean = PickUpPrefab({"GreenBean", "green_square.svg", V::SmallValue, 0.3f, true, Rgb(80, 190, 70),
                                 Rgb(180, 240, 150), cracker});
    f->BlueSquare = PickUpPrefab({"BlueSquare", "blue_square.svg", V::SmallValue, 0.3f, true,
                                  Rgb(50, 110, 220), Rgb(150, 190, 255), cracker});
    f->PinkArrow = PickUpPrefab({"PinkArrow", "pink_arrow.svg", V::SmallValue, 0.3f, true, Rgb(240, 90, 170),
                                 Rgb(255, 180, 220), cracker});
    f->GoldenStar = PickUpPrefab({"GoldenStar", "golden_star.svg", V::HugeValue, 0.35f, true,
                                  Rgb(255, 210, 30), Rgb(255, 250, 180), cracker});
    f->Brocoly = PickUpPrefab({"Brocoly", "broccoli.svg", V::HugeValue, 0.35f, true, Rgb(40, 150, 50),
                               Rgb(150, 220, 110), cracker});
    f->Coin = PickUpPrefab(
        {"Coin", "coin.svg", V::CoinValue, 0.3f, true, Rgb(240, 180, 20), Rgb(255, 235, 130), coin});
    // Has the same value type and colours as the plain coin; the art and the wider trigger, 0.45
    // against 0.3, set it apart.
    f->BigCoin = PickUpPrefab(
        {"BigCoin", "big_coin.svg", V::CoinValue, 0.45f, true, Rgb(240, 180, 20), Rgb(255, 235, 130), coin});
    // The three power-ups share a trigger radius of 0.42, a cleared magnet flag and their own
    // animator controller.
    f->Boost = PickUpPrefab(
        {"Boost", "boost.svg", V::BoostValue, 0.42f, false, Rgb(255, 120, 30), Rgb(255, 220, 80), powerUp});
    f->Magnet = PickUpPrefab({"Magnet", "magnet.svg", V::MagnetValue, 0.42f, false, Rgb(220, 40, 60),
                              Rgb(200, 210, 230), powerUp});
    f->Shield = PickUpPrefab({"Shield", "shield.svg", V::ShieldValue, 0.42f, false, Rgb(70, 170, 255),
                              Rgb(200, 240, 255), powerUp});
    return f;
}
