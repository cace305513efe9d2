/*
 * Builds the loading screen in code and connects the objects that drive it. The mask inside the
 * bar's frame goes to LoadingSlider, the status label to GameInitManager, and the canvas object to
 * a newly made AppController. The sound system and the application object may already live when
 * the scene is built again, so both are looked up first and made only when absent. The canvas
 * pieces have to be made before the components that take pointers to them.
 */
#include "game/scenes/StartupSceneBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsHost.h"
#include "game/ads/AdsManager.h"
#include "game/app/AppController.h"
#include "game/app/GameInitManager.h"
#include "game/app/LoadingSlider.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/autopilot/MenuAutopilot.h"
#include "game/menus/MenuKit.h"

using namespace engine;

void BuildStartupScene(Scene&) {
    if (!Zorv::Audio::Hidden::SoundSystem::isExist())
        GameObject::Create("SoundSystem")->AddComponent<Zorv::Audio::Hidden::SoundSystem>();
    Zorv::Audio::SoundsAndMusicHolder::CreateForScene("Startup");

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(5.0f);
    camera->SetBackgroundColor(Color::FromBytes(142, 211, 247));

    Canvas* canvas = MenuKit::MakeCanvas("Loading", 0);
    Transform& root = canvas->transform();
    // Wide enough to cover every screen from 4:3 to 2.4:1 at the canvas's scale.
    MenuKit::MakeImage(root, "Backdrop", "ui/loading_backdrop.svg", {0.5f, 0.5f}, {0.0f, 0.0f},
                       {2600.0f, 1080.0f})
        ->rectTransform()
        ->SetPivot({0.5f, 0.5f});
    MenuKit::MakeImage(root, "Logo", "ui/logo.svg", {0.5f, 0.5f}, {-330.0f, 150.0f}, {520.0f, 300.0f})
        ->rectTransform()
        ->SetPivot({0.5f, 0.5f});
    Text* title = MenuKit::MakeLabel(root, "Title", {0.5f, 0.5f}, {230.0f, 150.0f}, {700.0f, 200.0f}, 150,
                                     TextAnchor::MiddleCenter, "PawBolt");
    title->rectTransform()->SetPivot({0.5f, 0.5f});

    // The bar: a frame, and inside it a mask 18941 units wide when full, scaled down to the
    // frame's inner width, that shows as much of the fill as it is wide.
    RectTransform* frame =
        MenuKit::MakeRect(root, "LoadingBar", {0.5f, 0.5f}, {0.0f, -200.0f}, {1240.0f, 90.0f});
    frame->SetPivot({0.5f, 0.5f});
    auto* frameImage = frame->gameObject().AddComponent<Image>();
    frameImage->SetSprite(MenuKit::LoadSprite("ui/bar_frame.svg", {45.0f, 45.0f, 45.0f, 45.0f}));
    frameImage->SetType(Image::Type::Sliced);
    // The bar's numbers depend on each other: the frame is 1240 wide, and an inset of 20 on either
    // side leaves the 1200 of barInnerWidth. Change one and the others must follow.
    RectTransform* scale =
        MenuKit::MakeRect(frame->transform(), "Scale", {0.0f, 0.5f}, {20.0f, 3.0f},
                          {static_cast<float>(LoadingSlider::MaxMaskValue), StartupTuning::barInnerHeight});
    // Only x shrinks, by 1200 / 18941 or about 0.063, and the mask and fill below inherit it: a
    // mask width of 9470 shows as about 600 canvas units. The height keeps its 52 units.
    scale->transform().SetLocalScale(
        {StartupTuning::barInnerWidth / static_cast<float>(LoadingSlider::MaxMaskValue), 1.0f, 1.0f});
    // The mask starts with no width, so none of the fill shows until the slider widens it. The
    // fill itself is made at full width and is cut off by the mask, so its art is not squeezed
    // while the bar is short.
    RectTransform* mask = MenuKit::MakeRect(scale->transform(), "Mask", {0.0f, 0.5f}, {0.0f, 0.0f},
                                            {0.0f, StartupTuning::barInnerHeight});
    mask->gameObject().AddComponent<RectMask2D>();
    MenuKit::MakeImage(mask->transform(), "Fill", "ui/bar_fill.svg", {0.0f, 0.5f}, {0.0f, 0.0f},
                       {static_cast<float>(LoadingSlider::MaxMaskValue), StartupTuning::barInnerHeight});

    Text* status = MenuKit::MakeLabel(root, "Status", {0.5f, 0.5f}, {0.0f, -300.0f}, {1400.0f, 80.0f}, 54,
                                      TextAnchor::MiddleCenter, "");
    status->rectTransform()->SetPivot({0.5f, 0.5f});

    auto* bar = frame->gameObject().AddComponent<LoadingSlider>();
    bar->MaskSlider = mask;
    bar->_step = StartupTuning::barDelay;

    auto* init = GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();
    init->textLoading = status;

    // The canvas object and the ads manager are given to a newly made controller only; a kept one
    // is just subscribed to the new bar.
    if (AppController::GetInstance() == nullptr) {
        GameObject* app = GameObject::Create("AppController");
        app->SetTag(AppController::TAG);
        auto* controller = app->AddComponent<AppController>();
        controller->OnLoadClose = &canvas->gameObject();
        controller->AdsManager = Services::Ads::AddAdsManager(*app);
    } else {
        // A second start-up in this process: the kept application object listens to the new bar.
        bar->SliderLoaded.Add(AppController::GetInstance(), &AppController::OnDataLoaded);
    }
    MenuAutopilot::EnsureForAutoplay();
}
