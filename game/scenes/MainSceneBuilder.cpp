#include "game/scenes/MainSceneBuilder.h"

#include "engine/anim/Armature.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/InitManager.h"
#include "game/app/LayersInfo.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/autopilot/Autopilot.h"
#include "game/character/ActionChecker.h"
#include "game/character/BoostDestroyer.h"
#include "game/character/CameraController.h"
#include "game/character/CameraFloor.h"
#include "game/character/CharacterAnimationController.h"
#include "game/character/CharacterController.h"
#include "game/character/CharacterState.h"
#include "game/character/CrouchColliderChecker.h"
#include "game/character/GroundColliderChecker.h"
#include "game/character/PlayerMagnetController.h"
#include "game/character/ShieldController.h"
#include "game/effects/ParticlesController.h"
#include "game/pickups/PickUpObjectFactory.h"
#include "game/pickups/Picker.h"
#include "game/player/ProgressManager.h"
#include "game/run/BoostSlider.h"
#include "game/run/BoostSliderPrt.h"
#include "game/run/GameController.h"
#include "game/run/GameSkinObject.h"
#include "game/run/MainSceneSkinResolver.h"
#include "game/run/RunControls.h"
#include "game/run/RunFlowAutoplay.h"
#include "game/run/RunReport.h"
#include "game/run/Score.h"
#include "game/run/TruckRider.h"
#include "game/run/TutorialController.h"
#include "game/run/UIController.h"
#include "game/scenes/EffectPrefabs.h"
#include "game/scenes/PickUpPrefabs.h"
#include "game/scenes/RunInterfaceBuilder.h"
#include "game/scenes/RunPanelShowcase.h"
#include "game/scenes/SceneParts.h"
#include "game/scenes/TrackPrefabs.h"
#include "game/world/DifficultyInfoHolder.h"
#include "game/world/Parallax.h"
#include "game/world/PatternLibrary.h"
#include "game/world/PlatformsController.h"
#include "game/world/SpawnController.h"

#include <array>
#include <memory>
#include <string>

using namespace engine;

namespace {

std::string g_difficultyTable = "data/difficulty.json";

/// The boost bubble's layer: it meets obstacles and nothing else, so that no platform, pick-up or
/// sensor takes it for the hero.
constexpr int kBoostBubbleLayer = 24;
/// The bubble picture is 1.6 units across at scale 1; its contact area is the picture's circle.
constexpr float kBoostBubbleRadius = 0.8f;
constexpr std::array<const char*, 4> kSkinNames = {"MainCat", "Catpire", "HeroCat", "WendyCat"};

/// The magnet's reach: the radius of its field around the hero's middle, in units. Wide enough
/// to gather a jump's row of crackers above or below his path, well short of the screen's height.
constexpr float kMagnetReach = 2.5f;
/// The field's picture is 4 units across at scale 1.
constexpr float kMagnetArtSize = 4.0f;

} // namespace

GameObject* BuildRunHero(CameraController& camera) {
    GameObject* hero = GameObject::Create("Hero");
    hero->SetTag("Player");
    hero->SetLayer(LayersInfo::WhatIsPlayer);
    auto* body = hero->AddComponent<Rigidbody2D>();
    body->SetMass(RunTuning::heroMass);
    body->SetFreezeRotation(true);
    Transform& t = hero->transform();

    GameObject* feet = Child(t, "GroundChecker", {0.1f, 0.05f, 0}, LayersInfo::WhatIsPlayer);
    auto* feetBox = AddBox(*feet, {0.6f, 0.5f}, {0.0f, 0.2f}, false);
    auto* ground = feet->AddComponent<GroundColliderChecker>();
    ground->GroundCollider = feetBox;

    GameObject* upper = Child(t, "CrouchChecker", {0.12f, 0.75f, 0}, kUpperBodyLayer);
    upper->SetTag("PlayerCrouchCollider");
    auto* upperBox = AddBox(*upper, {0.6f, 0.4f}, {0.0f, 0.0f}, false);
    auto* crouch = upper->AddComponent<CrouchColliderChecker>();
    crouch->CrouchCollider = upperBox;

    // A pick-up touched by any collider on the player layer can no longer be touched, so the
    // picker holds the feet and the save checker, standing and crouched: whatever touches them
    // touches the picker in the same step.
    GameObject* picker = Child(t, "Picker", {0.1f, 0.75f, 0}, LayersInfo::WhatIsPlayer);
    auto* pickerBox = AddBox(*picker, {1.1f, 1.5f}, {0.0f, 0.0f}, true);

    GameObject* save = Child(t, "SaveChecker", {0.1f, 0.45f, 0}, LayersInfo::WhatIsPlayer);
    auto* saveBox = AddBox(*save, {1.0f, 0.9f}, {0.0f, 0.0f}, true);
    saveBox->SetEnabled(false);

    GameObject* action = Child(t, "ActionTrigger", {0.1f, 0.5f, 0}, LayersInfo::WhatIsActionTrigger);
    AddBox(*action, {0.5f, 1.0f}, {0.0f, 0.0f}, true);
    action->AddComponent<ActionChecker>();

    // One figure per skin; the skin resolver shows the worn one when the run starts and hands
    // it to the animation controller.
    auto* resolver = hero->AddComponent<MainSceneSkinResolver>();
    GameSkinObject* chosen = nullptr;
    for (std::size_t i = 0; i < kSkinNames.size(); ++i) {
        // The worn one is "Figure", the others carry their skin's name.
        const bool worn = static_cast<int>(i) == MainSceneSkinResolver::ChosenSkin();
        GameObject* figureObject = Child(t, "Figure", {0, 0, 0}, LayersInfo::WhatIsPlayer);
        if (!worn)
            figureObject->SetName(std::string("Figure") + kSkinNames[i]);
        auto* armature = figureObject->AddComponent<Armature>();
        armature->Load("armatures/Hero.json", kSkinNames[i]);
        armature->SetSortingOrder(20);
        auto* skin = figureObject->AddComponent<GameSkinObject>();
        skin->Skin = static_cast<ZorvGames::InnerPlayer::CharacterSkin>(i);
        skin->Armature = armature;
        skin->_zezudMouth = armature->GetPoint("mouth");
        resolver->_kittens.push_back(skin);
        if (worn)
            chosen = skin;
        else
            figureObject->SetActive(false);
    }
    resolver->_defaultSkin = resolver->_kittens.front();
    if (chosen == nullptr)
        chosen = resolver->_kittens.front().get();
    Armature* figure = chosen->Armature.get();

    auto effect = [&t](const char* name, const char* art, Vector3 at, float scale, int order) {
        GameObject* go = Child(t, name, at, LayersInfo::WhatIsPlayer);
        AddSprite(*go, art, {0.5f, 0.5f}, order);
        go->transform().SetLocalScale({scale, scale, 1.0f});
        go->SetActive(false);
        return go;
    };
    // The shield grows from nothing; its controller sits on the bubble, so that switching the
    // shield off stops its clock and resets its blink.
    GameObject* shield = effect("Shield", "effects/shield_bubble.svg", {0.1f, 0.5f, -0.1f}, 0.0f, 40);
    auto* shieldCtrl = shield->AddComponent<ShieldController>();
    shieldCtrl->_shield = shield;
    shieldCtrl->_sprite = shield->GetComponent<SpriteRenderer>();
    shieldCtrl->_activeTime = 8.0f;

    // The magnet field: a trigger on the magnet layer whose radius is the reach (pick-ups inside
    // pull themselves to its middle), its picture and a ring of sparks drawn in toward the hero.
    GameObject* field = Child(t, "Magnet", {0.1f, 0.5f, 0.1f}, LayersInfo::WhatIsMagnet);
    field->transform().SetLocalScale({0.0f, 0.0f, 0.0f}); // grows when a magnet starts
    auto* reach = field->AddComponent<CircleCollider2D>();
    reach->SetRadius(kMagnetReach);
    reach->SetIsTrigger(true);
    GameObject* fieldArt = Child(field->transform(), "Art", {0, 0, 0}, LayersInfo::WhatIsMagnet);
    AddSprite(*fieldArt, "effects/magnet_field.svg", {0.5f, 0.5f}, 5);
    const float artScale = 2.0f * kMagnetReach / kMagnetArtSize;
    fieldArt->transform().SetLocalScale({artScale, artScale, 1.0f});
    GameObject* sparksObject = Child(field->transform(), "Visuals", {0, 0, 0}, LayersInfo::WhatIsMagnet);
    auto* sparks = sparksObject->AddComponent<ParticleSystem>();
    sparks->looping = true;
    sparks->duration = 1.0f;
    sparks->rateOverTime = 14.0f;
    sparks->maxParticles = 24;
    sparks->shape = ParticleShape::Circle;
    sparks->shapeRadius = kMagnetReach * 0.9f;
    sparks->startSpeed = MinMaxFloat(-2.6f, -1.8f); // inward, toward the hero
    sparks->startLifetime = MinMaxFloat(0.5f, 0.8f);
    sparks->startSize = MinMaxFloat(0.2f, 0.32f);
    sparks->startColor = MinMaxColor(Color::FromBytes(130, 70, 240), Color::FromBytes(250, 200, 255));
    sparks->useUnscaledTime = true; // the field's clock is real time too
    sparks->SetSortingOrder(6);
    field->SetActive(false);
    auto* magnetCtrl = hero->AddComponent<PlayerMagnetController>();
    magnetCtrl->_magnet = field;
    magnetCtrl->_visuals = sparks;
    magnetCtrl->_magnetAppearTime = 0.3f;
    magnetCtrl->_magnetHideTime = 0.4f;

    // The boost bubble rides ahead of the hero at height 0 (its own component places it) and
    // destroys the obstacles it meets; a trail of sparks behind the hero shows with it, and a
    // burst of sparks around him plays while the boost lasts.
    GameObject* bubble =
        effect("BoostBubble", "effects/boost_bubble.svg", {BoostDestroyer::kAhead, 0.0f, -0.1f}, 0.1f, 41);
    bubble->SetLayer(kBoostBubbleLayer);
    // Its picture is made at the grown size before the first boost, so that growing draws it
    // without rasterising it again at every step.
    bubble->GetComponent<SpriteRenderer>()->SetLargestDrawScale(BoostDestroyer::kGrownScale);
    auto* bubbleArea = bubble->AddComponent<CircleCollider2D>();
    bubbleArea->SetRadius(kBoostBubbleRadius);
    bubbleArea->SetIsTrigger(true);
    GameObject* trailObject = Child(t, "BoostTrail", {-0.4f, 0.5f, 0.05f}, LayersInfo::WhatIsPlayer);
    auto* trail = trailObject->AddComponent<ParticleSystem>();
    trail->looping = true;
    trail->playOnAwake = true;
    trail->duration = 1.0f;
    trail->rateOverTime = 30.0f;
    trail->maxParticles = 24;
    trail->shape = ParticleShape::Cone;
    trail->coneDirection = 180.0f;
    trail->coneAngle = 20.0f;
    trail->startSpeed = MinMaxFloat(1.5f, 2.5f);
    trail->startLifetime = MinMaxFloat(0.3f, 0.5f);
    trail->startSize = MinMaxFloat(0.25f);
    trail->startColor = MinMaxColor(Color::FromBytes(255, 138, 43), Color::FromBytes(255, 225, 77));
    trail->sprite = "art/effects/particle_sparkle.svg";
    trail->useUnscaledTime = true;
    trail->SetSortingOrder(16);
    trailObject->SetActive(false);
    auto* destroyer = bubble->AddComponent<BoostDestroyer>();
    destroyer->_destroyer = bubbleArea;
    destroyer->_characterPosition = &t;
    destroyer->_characterBoostPart = trailObject;
    GameObject* sparksAround = Child(t, "BoostSparks", {0.1f, 0.5f, 0.05f}, LayersInfo::WhatIsPlayer);
    auto* boostSparks = sparksAround->AddComponent<ParticleSystem>();
    boostSparks->looping = true;
    boostSparks->duration = 1.0f;
    boostSparks->rateOverTime = 12.0f;
    boostSparks->maxParticles = 16;
    boostSparks->shapeRadius = 0.6f;
    boostSparks->startSpeed = MinMaxFloat(0.3f, 0.8f);
    boostSparks->startLifetime = MinMaxFloat(0.4f, 0.7f);
    boostSparks->startSize = MinMaxFloat(0.2f);
    boostSparks->startColor = MinMaxColor(Color::FromBytes(255, 225, 77), Color::white());
    boostSparks->sprite = "art/effects/particle_sparkle.svg";
    boostSparks->useUnscaledTime = true;
    boostSparks->SetSortingOrder(42);
    GameObject* tail = effect("RocketTail", "effects/rocket_tail.svg", {-0.5f, 0.45f, 0.05f}, 1.0f, 15);

    auto* anim = hero->AddComponent<CharacterAnimationController>();
    anim->SetFigure(figure, chosen->GetMouth());
    resolver->SkinResolved.Add(anim, &CharacterAnimationController::SetNewSkin);
    anim->_shield = shieldCtrl;
    anim->_magnet = magnetCtrl;
    anim->_boostEffect = destroyer;
    anim->_rocketTail = tail;

    auto* state = hero->AddComponent<CharacterState>();
    auto* controller = hero->AddComponent<CharacterController>();
    state->_charAnimCtrl = anim;
    state->_groundChecker = ground;
    state->_crouchChecker = crouch;
    state->_characterRb = body;
    state->_saveChecker = saveBox;
    state->_picker = pickerBox;
    controller->_playerRb = body;
    controller->_charAnimCtrl = anim;
    controller->_charState = state;
    ground->Character = controller;
    crouch->Character = controller;
    picker->AddComponent<Picker>()->_character = controller;
    camera.Target = &t;
    return hero;
}

namespace {} // namespace

void SetRunSkin(int skin) {
    if (skin >= 0 && skin < static_cast<int>(kSkinNames.size()))
        MainSceneSkinResolver::skinOverride = skin;
    else
        MainSceneSkinResolver::skinOverride.reset();
}

int RunSkin() {
    const int skin = MainSceneSkinResolver::ChosenSkin();
    return skin >= 0 && skin < static_cast<int>(kSkinNames.size()) ? skin : 0;
}

void SetRunDifficultyTable(std::string relativePath) { g_difficultyTable = std::move(relativePath); }

void SetUpRunPhysics() {
    Physics2D::SetGravity({0.0f, RunTuning::gravityY});
    Physics2D::IgnoreLayerCollision(kUpperBodyLayer, LayersInfo::WhatIsGround, true);
    SetUpTrackLayers();
    SetUpPickUpLayers(kUpperBodyLayer);
    // The boost bubble meets obstacles only.
    for (int layer = 0; layer < 32; ++layer)
        Physics2D::IgnoreLayerCollision(kBoostBubbleLayer, layer, layer != LayersInfo::WhatIsObsticle);
    // The magnet field reaches far around the hero: it must pull pick-ups and touch nothing
    // else (platform and obstacle sensors would take it for the hero himself).
    for (int layer = 0; layer < 32; ++layer)
        Physics2D::IgnoreLayerCollision(LayersInfo::WhatIsMagnet, layer, layer != LayersInfo::WhatIsPickUp);
}

CameraController* BuildRunCamera(float clearBehind, bool scenery) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0.0f, RunTuning::cameraY, -10.0f});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(RunTuning::cameraSize);
    camera->SetBackgroundColor(Color::FromBytes(142, 205, 245));
    Transform& ct = cameraObject->transform();
    GameObject* spawn = GameObject::Create("SpawnTriggerPoint", &ct);
    spawn->transform().SetPosition({-12.0f, 0.02f, 0.0f});
    GameObject* follow = GameObject::Create("StartFollowingTrigger", &ct);
    // Below the view, solid, so that the hero's feet land on it: that marks him dead and ends the
    // fall. It keeps to the camera's height but follows it sideways only now and then (80 units
    // wide, it covers the widest view with 10 to spare on each side).
    GameObject* outOfBounds = GameObject::Create("OutOfBounds");
    outOfBounds->SetLayer(LayersInfo::WhatIsOutOfBounds);
    auto* floor = outOfBounds->AddComponent<CameraFloor>();
    floor->Camera = &ct;
    floor->Offset = {0.0f, -RunTuning::cameraSize - 4.5f, 10.0f};
    floor->Slack = 10.0f;
    outOfBounds->transform().SetPosition(ct.position() + floor->Offset);
    AddBox(*outOfBounds, {80.0f, 2.0f}, {0.0f, 0.0f}, false);
    // The track's marks ride with the camera: patterns are built ahead and cleared behind.
    GameObject* buildAhead = GameObject::Create("SpawnTrigger", &ct);
    buildAhead->transform().SetLocalPosition({RunTuning::buildAheadX, 0.0f, 10.0f});
    GameObject* clear = GameObject::Create("DestroyTrigger", &ct);
    clear->transform().SetLocalPosition({-clearBehind, 0.0f, 10.0f});
    if (scenery) {
        // The sky stays behind the camera; the far city and the near street are rows of pieces that
        // follow part of the camera's movement (the far one more, so it seems further away) and
        // move the piece that fell behind to the front.
        GameObject* sky = GameObject::Create("Sky", &ct);
        sky->transform().SetLocalPosition({0.0f, 0.0f, 60.0f});
        sky->transform().SetLocalScale({1.4f, 1.4f, 1.0f}); // covers the view of the widest screens
        AddSprite(*sky, "backdrop/sky.svg", {0.5f, 0.5f}, -100);
        struct Row {
            const char* name;
            const char* art;
            float width, y, z, speed;
            int order;
        };
        for (const Row& row : {Row{"CityFar", "backdrop/city_far_", 32.0f, -0.4f, 50.0f, 0.6f, -90},
                               Row{"StreetNear", "backdrop/street_near_", 24.0f, -6.6f, 40.0f, 0.25f, -80}}) {
            GameObject* rowObject = GameObject::Create(std::string(row.name) + "Row");
            for (int i = 0; i < 4; ++i) {
                GameObject* piece = GameObject::Create(row.name, &rowObject->transform());
                piece->transform().SetLocalPosition(
                    {-16.0f + row.width * static_cast<float>(i), row.y, row.z});
                AddSprite(*piece, std::string(row.art) + static_cast<char>('a' + i % 3) + ".svg",
                          {0.0f, 0.0f}, row.order);
            }
            auto* parallax = rowObject->AddComponent<Parallax>();
            parallax->backgroundSize = row.width;
            parallax->parallasxSpeed = row.speed;
        }
    }

    auto* cameraController = cameraObject->AddComponent<CameraController>();
    cameraController->MainCamera = camera;
    cameraController->SpawnTriggerPoint = spawn;
    cameraController->StartFollowingTrigger = &follow->transform();
    cameraController->StartFollTrg = &follow->transform();
    cameraController->SpawnTrigger = &buildAhead->transform();
    cameraController->DestroyTrg = &clear->transform();
    return cameraController;
}

GameController* BuildRunController(GameObject& hero, CameraController& camera, UIController* ui,
                                   std::shared_ptr<const DifficultyInfoHolder> table) {
    GameObject* gcObject = GameObject::Create("GameController");
    auto* gc = gcObject->AddComponent<GameController>();
    gc->_difficultyInfo = std::move(table);
    gc->_curHp = RunTuning::startHp;
    gc->_characterController = hero.GetComponent<CharacterController>();
    gc->_charState = hero.GetComponent<CharacterState>();
    gc->_uiController = ui;
    gc->_cameraController = &camera;
    hero.GetComponent<CharacterState>()->_gameController = gc;
    return gc;
}

/// The run's effects: the controller with its templates, and the container every effect it makes
/// goes under. Boost particles fly to the interface's boost meter.
ParticlesController* BuildParticlesController(UIController* ui) {
    GameObject* container = GameObject::Create("Particles");
    auto* particles = GameObject::Create("ParticlesController")->AddComponent<ParticlesController>();
    particles->_uiController = ui;
    particles->_particlesContainer = &container->transform();
    particles->_itemPickUpParticle = MakeItemPickUpParticle();
    particles->_obstacleDestroyParticle = MakeObstacleDestroyParticle();
    particles->_boostParticle = MakeBoostParticle();
    particles->_treeObstacleHitParticle = MakeTreeObstacleHitParticle();
    particles->_obstacleHitParticle = MakeObstacleHitParticle();
    particles->_boostParticleSpeed = 15.0f;
    particles->_itemPickUpParticlesReserved = 8;
    particles->_obstacleDestroyParticlesReserved = 3;
    particles->_boostParticlesReserved = 3;
    if (ui != nullptr)
        particles->_boostMeterPosition = [meterUi = Ref<UIController>(ui)] {
            return meterUi ? meterUi->GetBoostSliderPosition() : Vector2{};
        };
    return particles;
}

engine::Result<PatternLibrary> LoadTrackPatterns() { return PatternLibrary::Load(MakeTrackPrefabs()); }

void BuildMainScene(Scene&) {
    // The track comes first: a run is not built on patterns that do not read.
    auto patterns = LoadTrackPatterns();
    if (!patterns.ok()) {
        Application::Fail("MainScene: the run is not built, a pattern file is wrong: " + patterns.error());
        return;
    }
    const PatternLibrary& library = patterns.value();
    SetUpRunPhysics();
    // Tween records for a busy stretch of the run (the reference autopilot's runs had at most 7
    // tweens going at once), so that the tweens of platforms and the hero start without
    // allocating.
    Tween::Reserve(16);
    // Routines of the boost meter, the ferries and the effects, started the first time mid-run.
    RoutineScheduler::Reserve(32, 4);
    // "Front" draws over the whole world: the save-me hero and its dimmer.
    SortingLayer::SetLayers({"Default", "Front"});

    // The run's sounds; the sound system itself outlives the scene.
    if (!Zorv::Audio::Hidden::SoundSystem::isExist())
        GameObject::Create("SoundSystem")->AddComponent<Zorv::Audio::Hidden::SoundSystem>();
    // Voices for the run's busiest moments (the reference autopilot's runs kept 9 busy at once).
    if (auto* sounds = Zorv::Audio::Hidden::SoundSystem::Instance())
        sounds->ReserveVoices(12);
    Zorv::Audio::SoundsAndMusicHolder::CreateForScene("MainScene");

    // Clear a pattern once even the widest one has left the widest view.
    CameraController* cameraController =
        BuildRunCamera(RunTuning::clearBehindMargin + library.MaxPatternWidth(), true);
    GameObject* hero = BuildRunHero(*cameraController);

    // The intro truck, from the left edge of the screen (its nose in view) to past its right edge.
    GameObject* truck = GameObject::Create("Truck");
    truck->SetLayer(LayersInfo::WhatIsTruck);
    truck->transform().SetPosition({RunTuning::truckStartX, 0.0f, 0.5f});
    AddSprite(*truck, "intro/truck_body.svg", {0.5f, 0.0f}, 10);
    for (float wx : {-1.39f, 1.45f}) {
        GameObject* wheel = GameObject::Create("Wheel", &truck->transform());
        wheel->transform().SetLocalPosition({wx, 0.36f, -0.01f});
        AddSprite(*wheel, "intro/truck_wheel.svg", {0.5f, 0.5f}, 11);
    }
    GameObject* target = GameObject::Create("TruckTarget");
    target->transform().SetPosition({RunTuning::truckTargetX, 0.0f, 0.0f});
    GameObject* startRun = GameObject::Create("TruckStartRun");
    startRun->transform().SetPosition({RunTuning::truckStartRunX, 0.0f, 0.0f});
    hero->AddComponent<TruckRider>()->truck = truck;

    GameObject* introObject = GameObject::Create("InitManager");
    auto* intro = introObject->AddComponent<InitManager>();
    intro->_track = truck;
    intro->_trackTargetPos = &target->transform();
    intro->_trackStartRunPos = &startRun->transform();
    intro->_trackSpeed = RunTuning::truckSpeed;

    UIController* ui = BuildRunInterface(*intro, cameraController->transform());
    intro->_uiController = ui;
    if (GameObject* sparks = GameObject::Find("BoostSparks"); sparks != nullptr && ui->BoostSlider)
        ui->BoostSlider->_particles = sparks->GetComponent<ParticleSystem>();

    // The run controller.
    std::shared_ptr<const DifficultyInfoHolder> difficulty;
    auto table = DifficultyInfoHolder::Load(g_difficultyTable);
    if (table.ok())
        difficulty = std::make_shared<const DifficultyInfoHolder>(std::move(table.value()));
    else
        Application::Fail("MainScene: the difficulty table cannot be used: " + table.error());
    GameController* gc = BuildRunController(*hero, *cameraController, ui, std::move(difficulty));
    BuildParticlesController(ui);

    // The track: the pattern stream and the pick-ups' spawner with the run's pick-up templates.
    GameObject::Create("SpawnController")->AddComponent<SpawnController>()->PickUpsFactoryAsset =
        MakePickUpPrefabs();
    GameObject* trackObject = GameObject::Create("PlatformsController");
    GameObject* holder = GameObject::Create("Patterns");
    auto* track = trackObject->AddComponent<PlatformsController>();
    track->SpawnPoint = &cameraController->SpawnTrigger->gameObject();
    track->DestroyTrigger = cameraController->DestroyTrg;
    track->PatternsHolder = &holder->transform();
    track->StartingPattern = library.StartingPattern;
    track->TutorialPattern = library.TutorialPattern;
    track->EasyPatterns = library.EasyPatterns;
    track->MediumPatterns = library.MediumPatterns;
    track->HardPatterns = library.HardPatterns;
    track->RewardPatterns = library.RewardPatterns;
    track->_gameInfo = gc;

    // The tutorial stretch's lessons (idle once the player has finished them).
    auto* tutorial = GameObject::Create("TutorialController")->AddComponent<TutorialController>();
    tutorial->UiController = ui;

    if (RunControls::autoplay) {
        auto* pilot = GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        pilot->continueAfterDeath = RunControls::autoplayContinues;
        pilot->TakeRunSettings();
        // The autopilot's own continue stands in for the offer in long measuring runs;
        // otherwise the panels are played too.
        if (!RunControls::autoplayContinues) {
            // A run of the whole game ends: after a while the hero is left to himself, so the
            // offer, the saves and the result screen are played too. A run measured to its first
            // death is played to the end.
            if (!pilot->quitAtDeath)
                pilot->playSeconds = RunFlowAutoplay::kPlaySeconds;
            auto* flow = pilot->gameObject().AddComponent<RunFlowAutoplay>();
            flow->_ui = ui;
            flow->_saveMe = ui->_saveMeScreen;
            flow->_result = ui->_resultScreen;
        }
    }
    gc->gameObject().AddComponent<RunReport>();
    if (!RunPanelShowcase::panel.empty())
        gc->gameObject().AddComponent<RunPanelShowcase>();

    // Effects that wake only mid-run (the magnet's and the boost's sparks, on their first
    // activation) get their buffers now.
    for (ParticleSystem* effect : GameObject::FindObjectsOfType<ParticleSystem>(true))
        effect->Prepare();
}
