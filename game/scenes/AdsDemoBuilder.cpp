/*
 * Builds a scene for trying out adverts by hand: a camera, an application object carrying the ads
 * manager, and a canvas with status texts and five buttons. The buttons call operations of the
 * Demo component by name, and that component works on the manager and writes to the labels it is
 * given here. A command-line option can also add a helper that shows one kind of advert as soon as
 * it is ready. The option has to be applied before the scene is built, because the builder reads
 * its value once.
 */
#include "game/scenes/AdsDemoBuilder.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsHost.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Demo.h"

#include <optional>

using namespace engine;

namespace {

const Color kInk = Color::FromBytes(42, 34, 56);

// Empty unless the option was given; BuildAdsDemo then adds no DemoAutoShow.
std::optional<Services::Ads::AdType> g_autoShow;

/// Presses a show button of the demo once that kind of ad is ready (--ads-demo-show).
class DemoAutoShow final : public Component {
public:
    Ref<Services::Ads::Demo> demo;
    Services::Ads::AdType type = Services::Ads::AdType::Interstitial;
    // Polls every frame, since loading takes an unknown time, and starts no load itself. _done is
    // set before the show call, so the helper fires once even if another advert becomes ready
    // later.
    void Update() override {
        if (_done || !demo || !demo->adsManager || !demo->adsManager->IsReady(type))
            return;
        _done = true;
        if (type == Services::Ads::AdType::Interstitial)
            demo->ShowInterstitial();
        else
            demo->ShowRewarded();
    }

private:
    bool _done = false;
};
const Color kGold = Color::FromBytes(255, 201, 60);

Text* Label(Transform& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 position,
            Vector2 size, int fontSize) {
    RectTransform* rt = RectTransform::Create(name, &parent);
    // Both anchors are the same point, so the size delta is the full size of the box and the
    // position is measured from that point.
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    auto* text = rt->gameObject().AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetAlignment(TextAnchor::UpperLeft);
    text->SetColor(Color::white());
    return text;
}

Button* DemoButton(Transform& parent, const char* name, const char* label, float y, Services::Ads::Demo& demo,
                   const char* operation) {
    RectTransform* rt = RectTransform::Create(name, &parent);
    rt->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    rt->SetPivot({1.0f, 1.0f});
    // Measured from the parent's top right corner: 90 units in from the right and y units from the
    // top, where negative means down. The callers step y by 150, which leaves 30 units between
    // buttons 120 high.
    rt->SetAnchoredPosition({-90.0f, y});
    rt->SetSizeDelta({560.0f, 120.0f});
    rt->gameObject().AddComponent<Image>()->SetColor(kGold);
    auto* button = rt->gameObject().AddComponent<Button>();
    // Off, the button darkens but stays opaque, so its label keeps its contrast.
    Button::ColorBlock colors;
    colors.disabled = {0.7f, 0.7f, 0.7f, 1.0f};
    button->SetColors(colors);
    // The operation is looked up by its text, so the name passed in has to match one the demo
    // exposes.
    button->BindOperation(demo, operation);
    RectTransform* textRect = RectTransform::Create("Text", &rt->transform());
    // Anchors from 0 to 1 with a zero size delta stretch the label over the whole button, so it
    // follows any change of the button's size.
    textRect->SetAnchors({0, 0}, {1, 1});
    textRect->SetSizeDelta({0, 0});
    auto* text = textRect->gameObject().AddComponent<Text>();
    text->SetText(label);
    text->SetFontSize(44);
    text->SetBold(true);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(kInk);
    return button;
}

} // namespace

void BuildAdsDemo(Scene&) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetBackgroundColor(kInk);

    // The application object that holds the ads manager, as in the game.
    GameObject* app = GameObject::Create("AppController");
    app->SetTag("AppController");
    Services::Ads::AdsManager* ads = Services::Ads::AddAdsManager(*app);

    GameObject* canvasObject = &RectTransform::Create("AdsDemo")->gameObject();
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1920.0f, 1080.0f});
    // Width and height count equally in the scale: a 3840 by 2160 screen doubles the layout by
    // either measure.
    scaler->SetMatchWidthOrHeight(0.5f);
    Transform& root = canvasObject->transform();

    auto* demo = canvasObject->AddComponent<Services::Ads::Demo>();
    demo->adsManager = ads;
    Text* title = Label(root, "Title", {0.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, -50.0f}, {1100.0f, 70.0f}, 52);
    title->SetText("<b>Ads</b>");
    // At the reference height this box ends 910 units from the top, and the result line below
    // begins at 950, so the two do not overlap.
    demo->status = Label(root, "status", {0.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, -150.0f}, {1100.0f, 760.0f}, 30);
    demo->result = Label(root, "result", {0.0f, 0.0f}, {0.0f, 0.0f}, {90.0f, 60.0f}, {1100.0f, 70.0f}, 40);
    demo->buttonInit = DemoButton(root, "buttonInit", "Init", -150.0f, *demo, "InitAds");
    demo->buttonLaodInt =
        DemoButton(root, "buttonLaodInt", "Load interstitial", -300.0f, *demo, "LoadInterstitial");
    demo->buttonLoadRew = DemoButton(root, "buttonLoadRew", "Load rewarded", -450.0f, *demo, "LoadRewarded");
    demo->buttonShowInt =
        DemoButton(root, "buttonShowInt", "Show interstitial", -600.0f, *demo, "ShowInterstitial");
    demo->buttonShowRew = DemoButton(root, "buttonShowRew", "Show rewarded", -750.0f, *demo, "ShowRewarded");
    if (g_autoShow) {
        auto* autoShow = canvasObject->AddComponent<DemoAutoShow>();
        autoShow->demo = demo;
        autoShow->type = *g_autoShow;
    }
}

void RegisterAdsDemoOptions() {
    ExtraOption option;
    option.name = "--ads-demo-show";
    option.valueName = "KIND";
    option.help =
        "with --scene AdsDemo, show an ad of that kind (interstitial or rewarded) once one is ready";
    // An unknown word leaves g_autoShow as it was and returns a message that quotes it.
    option.apply = [](std::string_view v) -> std::string {
        if (v == "interstitial")
            g_autoShow = Services::Ads::AdType::Interstitial;
        else if (v == "rewarded")
            g_autoShow = Services::Ads::AdType::RewardedVideo;
        else
            return "needs interstitial or rewarded, not '" + std::string(v) + "'";
        return {};
    };
    CommandLine::AddOption(option);
}
