/*
 * Lays the game's art out in the world on five pages side by side and moves a camera over them
 * without any input. BuildArtGallery places everything once, mostly through Row, which calls Piece
 * for each picture, then hands the camera, the caption and the four heroes to a GalleryDirector.
 * From there the director turns elapsed time into a step number, and the step into a page, an
 * animation and a caption. Layout and director share the page width and the page count, so a new
 * page has to be reflected in both.
 */
#include "game/scenes/ArtGalleryBuilder.h"

#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <array>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr std::array<const char*, 8> kAnimations = {"Run",       "Jump", "Slide_in",   "Slide_in_action",
                                                    "Slide_out", "Idle", "Hit_action", "Save_me"};
constexpr std::array<const char*, 4> kSkins = {"MainCat", "Catpire", "HeroCat", "WendyCat"};

/// Pages of the gallery, one world x offset apart; the camera visits them in turn while the
/// heroes on the first page play each animation.
constexpr float kPageWidth = 40.0f;
// Also how long each page after the first is held, since both kinds of step last equally long.
// With 8 animations and 5 pages a full round is 12 steps, or 24 seconds.
constexpr float kSecondsPerAnimation = 2.0f;

class GalleryDirector final : public Component {
public:
    std::vector<Ref<Armature>> heroes;
    Ref<Text> caption;
    Ref<Transform> cameraTransform;
    int pages = 1;

    void Start() override { Show(0); }
    void Update() override {
        _time += Time::deltaTime();
        // The step is worked out from the total time and not counted up, so a long frame jumps to
        // the step that is due: at 5.1 s it is 2, whatever was shown before. The test below limits
        // Show to frames where the step changes.
        const int step = static_cast<int>(_time / kSecondsPerAnimation);
        if (step != _step)
            Show(step);
    }

private:
    void Show(int step) {
        _step = step;
        // The hero page first for every animation, then each other page once.
        const int animations = static_cast<int>(kAnimations.size());
        // The minus 1 is the hero page, which is already counted through its animations. With 8
        // and 5 the cycle is 12: step 3 gives page 0 and Slide_in_action, step 8 gives page 1,
        // step 11 gives page 4, and step 12 is back at Run.
        const int cycle = animations + pages - 1;
        const int at = step % cycle;
        const int page = at < animations ? 0 : at - animations + 1;
        if (cameraTransform)
            cameraTransform->SetPosition({kPageWidth * static_cast<float>(page), 1.5f, -10.0f});
        if (page == 0) {
            const char* name = kAnimations[static_cast<std::size_t>(at)];
            for (auto& hero : heroes)
                if (hero)
                    hero->Play(name, 0);
            if (caption)
                caption->SetText(std::string("Hero: ") + name);
        } else if (caption) {
            static const std::array<const char*, 5> kTitles = {"", "Platforms and truck",
                                                               "Obstacles (hit frames below)",
                                                               "Pick-ups and effects", "Backdrop"};
            // min keeps the index inside the five titles, so a sixth page would be visited but
            // captioned like the fifth.
            caption->SetText(kTitles[static_cast<std::size_t>(std::min(page, 4))]);
        }
    }
    float _time = 0.0f;
    int _step = -1;
};

// The art path below art/ doubles as the object's name, so a picture used twice gives two objects
// of one name. The position is where the pivot lands: a pivot of (0.5, 1) hangs the picture from
// that point and (0.5, 0) stands it there.
void Piece(const std::string& art, Vector3 at, Vector2 pivot, float scale = 1.0f, int order = 0) {
    GameObject* go = GameObject::Create(art);
    go->transform().SetPosition(at);
    go->transform().SetLocalScale({scale, scale, 1.0f});
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(Sprite::Load("art/" + art, 100.0f, pivot));
    r->SetSortingOrder(order);
}

/// Lays pieces out left to right in rows from (x0, y0), wrapping at the page's width.
void Row(const std::vector<std::string>& arts, float x0, float y0, float spacing, Vector2 pivot,
         float scale = 1.0f) {
    // Only x moves, so one call makes one row at y0, and the caller chooses a start and spacing
    // that fit its page. The ten obstacles start 10.5 left of their page's middle at 2.3 apart, so
    // the last one stands 10.2 right of it.
    float x = x0;
    for (const auto& art : arts) {
        Piece(art, {x, y0, 0.0f}, pivot, scale);
        x += spacing;
    }
}

} // namespace

void BuildArtGallery(Scene&) {
    // The camera gets no position here; the director's Start places it through Show(0).
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(6.5f);
    camera->SetBackgroundColor(Color::FromBytes(206, 236, 250));

    // Page 0: the four skins.
    std::vector<Ref<Armature>> heroes;
    for (std::size_t i = 0; i < kSkins.size(); ++i) {
        GameObject* go = GameObject::Create(kSkins[i]);
        go->transform().SetPosition({-7.5f + 5.0f * static_cast<float>(i), -1.0f, 0.0f});
        go->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
        auto* figure = go->AddComponent<Armature>();
        figure->Load("armatures/Hero.json", kSkins[i]);
        heroes.emplace_back(figure);
    }
    Piece("platforms/static_triple.svg", {-4.5f, -1.0f, 1.0f}, {0.5f, 1.0f}, 1.0f);
    Piece("platforms/static_triple.svg", {4.5f, -1.0f, 1.0f}, {0.5f, 1.0f}, 1.0f);

    // Page 1: platforms and the truck.
    const float p1 = kPageWidth;
    Row({"platforms/static_single.svg", "platforms/static_double.svg", "platforms/static_triple.svg"},
        p1 - 10.0f, 5.0f, 7.0f, {0.0f, 1.0f});
    Row({"platforms/moving_single.svg", "platforms/moving_double.svg", "platforms/moving_triple.svg"},
        p1 - 10.0f, 2.6f, 7.0f, {0.0f, 1.0f});
    Row({"platforms/ferry_single.svg", "platforms/ferry_double.svg", "platforms/ferry_triple.svg"},
        p1 - 10.0f, 1.0f, 7.0f, {0.0f, 1.0f});
    Row({"platforms/falling.svg", "platforms/falling_cracked.svg", "platforms/save.svg"}, p1 - 10.0f, -1.0f,
        5.0f, {0.0f, 1.0f});
    Piece("intro/truck_body.svg", {p1 + 6.0f, -4.2f, 0.0f}, {0.5f, 0.0f}, 1.0f, 0);
    Piece("intro/truck_wheel.svg", {p1 + 6.0f - 1.39f, -4.2f + 0.36f, -0.01f}, {0.5f, 0.5f}, 1.0f, 1);
    Piece("intro/truck_wheel.svg", {p1 + 6.0f + 1.45f, -4.2f + 0.36f, -0.01f}, {0.5f, 0.5f}, 1.0f, 1);

    // Page 2: obstacles, with their hit frames below.
    const std::vector<std::string> obstacles = {"trash_bin", "hydrant", "tree",     "lamp",   "plant",
                                                "mail_box",  "sign",    "swinging", "moving", "stone"};
    std::vector<std::string> normal, hit;
    // Each name stands for two files, so a new entry needs both name.svg and name_hit.svg. The two
    // rows share start and spacing, which puts each hit frame straight under its normal one.
    for (const auto& o : obstacles) {
        normal.push_back("obstacles/" + o + ".svg");
        hit.push_back("obstacles/" + o + "_hit.svg");
    }
    Row(normal, 2.0f * kPageWidth - 10.5f, 1.5f, 2.3f, {0.5f, 0.0f}, 0.9f);
    Row(hit, 2.0f * kPageWidth - 10.5f, -4.0f, 2.3f, {0.5f, 0.0f}, 0.9f);

    // Page 3: pick-ups and effects.
    const float p3 = 3.0f * kPageWidth;
    Row({"pickups/fish_golden.svg", "pickups/fish_blue.svg", "pickups/fish_red.svg",
         "pickups/fish_purple.svg", "pickups/orange_round.svg", "pickups/green_square.svg",
         "pickups/blue_square.svg", "pickups/pink_arrow.svg"},
        p3 - 9.5f, 4.5f, 2.6f, {0.5f, 0.5f}, 1.8f);
    Row({"pickups/golden_star.svg", "pickups/coin.svg", "pickups/big_coin.svg", "pickups/broccoli.svg",
         "pickups/boost.svg", "pickups/magnet.svg", "pickups/shield.svg"},
        p3 - 9.5f, 1.8f, 2.6f, {0.5f, 0.5f}, 1.8f);
    Row({"effects/magnet_field.svg", "effects/shield_bubble.svg", "effects/boost_bubble.svg"}, p3 - 8.0f,
        -2.6f, 5.0f, {0.5f, 0.5f}, 0.7f);
    Row({"effects/rocket_tail.svg", "effects/particle_sparkle.svg", "effects/particle_puff.svg",
         "effects/particle_leaf.svg"},
        p3 + 6.0f, -2.6f, 1.8f, {0.5f, 0.5f}, 1.0f);

    // Page 4: the backdrop rows tiled.
    const float p4 = 4.0f * kPageWidth;
    Piece("backdrop/sky.svg", {p4, 1.5f, 5.0f}, {0.5f, 0.5f}, 1.9f, -10);
    for (int i = 0; i < 3; ++i) {
        // 'a' + i is an int, and the cast makes it a char again so that it can be appended: i = 1
        // gives city_far_b.svg. City tiles start 32 units apart and street tiles 24; sorting
        // orders -10, -9 and -8 layer sky, city and street from back to front.
        Piece(std::string("backdrop/city_far_") + static_cast<char>('a' + i) + ".svg",
              {p4 - 22.0f + 32.0f * static_cast<float>(i), -3.0f, 4.0f}, {0.0f, 0.0f}, 1.0f, -9);
        Piece(std::string("backdrop/street_near_") + static_cast<char>('a' + i) + ".svg",
              {p4 - 22.0f + 24.0f * static_cast<float>(i), -4.5f, 3.0f}, {0.0f, 0.0f}, 1.0f, -8);
    }

    // Caption.
    GameObject* canvasObject = &RectTransform::Create("Caption")->gameObject();
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1920.0f, 1080.0f});
    scaler->SetMatchWidthOrHeight(0.5f);
    RectTransform* label = RectTransform::Create("Text", &canvasObject->transform());
    label->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    label->SetPivot({0.5f, 1.0f});
    label->SetAnchoredPosition({0.0f, -30.0f});
    label->SetSizeDelta({1400.0f, 100.0f});
    auto* text = label->gameObject().AddComponent<Text>();
    text->SetFontSize(64);
    text->SetBold(true);
    text->SetAlignment(TextAnchor::UpperCenter);
    text->SetColor(Color::FromBytes(42, 34, 56));

    auto* director = GameObject::Create("Gallery")->AddComponent<GalleryDirector>();
    director->heroes = heroes;
    director->caption = text;
    director->cameraTransform = &cameraObject->transform();
    // Pages 0 to 4 as laid out above; a lower number would leave the last pages unvisited.
    director->pages = 5;
}
