#include "game/scenes/RunInterfaceBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/InitManager.h"
#include "game/menus/MenuKit.h"
#include "game/run/BoostSlider.h"
#include "game/run/BoostSliderPrt.h"
#include "game/run/CanvasHelper.h"
#include "game/run/MainScenePopUp.h"
#include "game/run/PauseMenu.h"
#include "game/run/ResultScreen.h"
#include "game/run/RunControls.h"
#include "game/run/SaveMeScreen.h"
#include "game/run/SaveMeSlider.h"
#include "game/run/Score.h"
#include "game/run/TutorialScreen.h"
#include "game/run/UIController.h"
#include "game/world/UIParallax.h"

#include <algorithm>
#include <array>
#include <string>

using namespace engine;

namespace {

// Colours of the interface. White labels sit on INK-rimmed text or on the dark panels (at
// least 7:1); the buttons' colours are dark enough for white text (at least 3:1).
const Color kInk = Color::FromBytes(35, 27, 51);
const Color kDim = Color::FromBytes(16, 10, 28, 170);
const Color kGold = Color::FromBytes(255, 214, 90);
constexpr float kRim = 6.0f; // text rim, canvas units
/// Panels sit a little low and stay within 600 units: the widest screens have about 820 units
/// of canvas height, and the score along the top stays in sight.
constexpr float kPanelY = -45.0f;

RectTransform* Box(Transform& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 position,
                   Vector2 size) {
    RectTransform* rt = RectTransform::Create(name, &parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

RectTransform* Stretch(Transform& parent, const char* name) {
    RectTransform* rt = RectTransform::Create(name, &parent);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    return rt;
}

Image* Picture(RectTransform& rt, const std::string& art) {
    auto* img = rt.gameObject().AddComponent<Image>();
    img->SetSprite(Sprite::Load("art/" + art));
    img->SetPreserveAspect(true);
    return img;
}

Image* Fill(RectTransform& rt, Color color) {
    auto* img = rt.gameObject().AddComponent<Image>();
    img->SetColor(color);
    return img;
}

Text* Label(Transform& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 position,
            Vector2 size, int fontSize, TextAnchor align, const std::string& initial,
            Color color = Color::white(), float rim = kRim) {
    RectTransform* rt = Box(parent, name, anchor, pivot, position, size);
    auto* text = rt->gameObject().AddComponent<Text>();
    text->SetFontSize(fontSize);
    text->SetBold(true);
    text->SetAlignment(align);
    text->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    text->SetColor(color);
    text->SetText(initial);
    if (rim > 0.0f) {
        text->SetOutline(kInk, rim);
        text->SetShadow(Color::FromBytes(20, 14, 32, 200), {0.0f, -rim - 2.0f});
    }
    return text;
}

/// A panel of the menus' kit (cream, nine-sliced); its labels are ink.
RectTransform* Panel(Transform& parent, const char* name, Vector2 size) {
    Image* panel = MenuKit::MakePanel(parent, name, {0.5f, 0.5f}, {0, 0}, size);
    panel->SetRaycastTarget(true);
    return panel->gameObject().GetComponent<RectTransform>();
}

/// A full-screen dimmer that also takes every touch, so nothing behind a panel is pressed.
RectTransform* Screen(Transform& root, const char* name) {
    RectTransform* screen = Stretch(root, name);
    Fill(*screen, kDim)->SetRaycastTarget(true);
    screen->gameObject().SetActive(false);
    return screen;
}

/// A button of the menus' kit (the wide gold slab with an ink label), bound to an operation.
Button* MakeButton(Transform& parent, const char* name, Vector2 position, Vector2 size,
                   const std::string& caption, Component* target, const char* operation, int fontSize = 48) {
    Button* button = MenuKit::MakeButton(parent, name, caption, {0.5f, 0.5f}, position, size, fontSize);
    if (target != nullptr && operation != nullptr)
        button->BindOperation(*target, operation);
    return button;
}

/// Keyboard and game-pad use of a panel: arrows move between its buttons, Return presses.
FocusNavigator* Navigate(GameObject& panel, Button* first) {
    auto* navigator = panel.AddComponent<FocusNavigator>();
    navigator->firstSelected = first;
    return navigator;
}

Animator* ShowAnimator(GameObject& go, const char* controller) {
    auto* animator = go.AddComponent<Animator>();
    animator->LoadController(controller);
    return animator;
}

/// Boost meter sizes, in canvas units: five parts side by side in a frame.
constexpr Vector2 kMeterPartSize{84.0f, 34.0f};
constexpr float kMeterGap = 8.0f;
constexpr float kMeterBorder = 14.0f;

/// One part of the boost meter: an opaque dark slot and, over it, a mask whose width is the
/// fill, with the bright bar inside it.
Prefab MakeBoostSliderPart() {
    return {"SliderPart", [](Transform* parent) {
                RectTransform* rt = RectTransform::Create("SliderPart", parent);
                rt->SetSizeDelta(kMeterPartSize);
                rt->gameObject().AddComponent<Image>()->SetColor(Color::FromBytes(24, 16, 40));
                RectTransform* mask = RectTransform::Create("Mask", &rt->transform());
                mask->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
                mask->SetPivot({0.0f, 0.5f});
                mask->SetSizeDelta({0.0f, 0.0f});
                mask->gameObject().AddComponent<RectMask2D>();
                RectTransform* bar = RectTransform::Create("Bar", &mask->transform());
                bar->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
                bar->SetPivot({0.0f, 0.5f});
                bar->SetSizeDelta(kMeterPartSize);
                bar->gameObject().AddComponent<Image>()->SetColor(Color::FromBytes(255, 160, 40));
                mask->gameObject().SetActive(false);
                auto* part = rt->gameObject().AddComponent<BoostSliderPrt>();
                part->_mask = mask;
                part->_minMaskValue = 0.0f;
                part->_maxMaskValue = kMeterPartSize.x;
                return &rt->gameObject();
            }};
}

/// The boost meter under the score: hidden until the first boost particle arrives.
BoostSlider* BuildBoostMeter(Transform& root) {
    const Vector2 size{5.0f * kMeterPartSize.x + 4.0f * kMeterGap + 2.0f * kMeterBorder,
                       kMeterPartSize.y + 2.0f * kMeterBorder};
    RectTransform* holder = Box(root, "BoostMeter", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -150.0f}, size);
    RectTransform* slider = Stretch(holder->transform(), "Slider");
    Image* frame = Picture(*slider, "hud/meter_frame.svg");
    frame->SetPreserveAspect(false);
    RectTransform* bolt =
        Box(slider->transform(), "Bolt", {0.0f, 0.5f}, {1.0f, 0.5f}, {-4.0f, 0.0f}, {56, 70});
    Picture(*bolt, "hud/bolt.svg");
    RectTransform* parts = Stretch(slider->transform(), "Parts");
    auto* grid = parts->gameObject().AddComponent<GridLayoutGroup>();
    grid->SetCellSize(kMeterPartSize);
    grid->SetSpacing({kMeterGap, 0.0f});
    grid->SetPadding({kMeterBorder, kMeterBorder, kMeterBorder, kMeterBorder});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount);
    grid->SetConstraintCount(1);
    slider->gameObject().SetActive(false);

    auto* meter = holder->gameObject().AddComponent<BoostSlider>();
    meter->_boostSlider = &slider->gameObject();
    meter->_sliderPartPref = MakeBoostSliderPart();
    meter->_sliderPartsParent = &parts->transform();
    return meter;
}

/// Hearts, score and run coins along the top.
void BuildHud(Transform& hud, UIController& ui) {
    RectTransform* heart = Box(hud, "Heart", {0.0f, 1.0f}, {0.0f, 1.0f}, {40.0f, -30.0f}, {100, 92});
    RectTransform* heartArt = Stretch(heart->transform(), "Art");
    Picture(*heartArt, "hud/heart.svg");
    ui.HearthAnimator = ShowAnimator(heart->gameObject(), "animators/ui_heart.json");
    ui.HpLeft = Label(hud, "HpLeft", {0.0f, 1.0f}, {0.0f, 1.0f}, {150.0f, -34.0f}, {160.0f, 90.0f}, 72,
                      TextAnchor::MiddleLeft, "1");

    auto* score = hud.gameObject().AddComponent<Score>();
    score->ScoreText = Label(hud, "Score", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -24.0f}, {600.0f, 110.0f}, 88,
                             TextAnchor::UpperCenter, "0");
    ui.ScoreUI = score;

    // The menus' coin counter (a white pill, ink count), left of the pause button.
    ui.CoinsText = MenuKit::MakeCoinCounter(hud, "Coins", {1.0f, 1.0f}, {-170.0f, -34.0f});
    // The counters show digits they have not shown before as a run goes on: their glyphs and
    // room for twelve of them are made with the interface.
    for (Text* counter : {score->ScoreText.get(), ui.CoinsText.get(), ui.HpLeft.get()})
        if (counter != nullptr)
            counter->PrepareFor("0123456789", 12);
    ui.BoostSlider = BuildBoostMeter(hud);
}

/// Touch halves (left crouches while held, right jumps) and the pause button; off until the run
/// starts and while paused, dead or counting down.
GameObject* BuildControls(Transform& root, UIController& ui) {
    RectTransform* controls = Stretch(root, "Controls");
    controls->gameObject().AddComponent<RunControls>();
    auto half = [controls](const char* name, Vector2 min, Vector2 max, const char* action) {
        RectTransform* rt = RectTransform::Create(name, &controls->transform());
        rt->SetAnchors(min, max);
        rt->SetSizeDelta({0, 0});
        auto* img = rt->gameObject().AddComponent<Image>();
        img->SetColor(Color::clear()); // invisible, but it takes the touches
        rt->gameObject().AddComponent<OnScreenButton>()->SetActionName(action);
    };
    half("CrouchArea", {0.0f, 0.0f}, {0.5f, 0.8f}, "Crouch");
    half("JumpArea", {0.5f, 0.0f}, {1.0f, 0.8f}, "Jump");
    RectTransform* pause =
        Box(controls->transform(), "PauseButton", {1.0f, 1.0f}, {1.0f, 1.0f}, {-36.0f, -28.0f}, {112, 112});
    Picture(*pause, "hud/pause_button.svg");
    pause->gameObject().AddComponent<Button>()->BindOperation(ui, "PauseGame");
    controls->gameObject().SetActive(false);
    return &controls->gameObject();
}

/// An ink label on a cream panel (no rim: ink on cream is about 13:1).
Text* Ink(Transform& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size, int fontSize,
          const std::string& text, Color color = MenuKit::INK) {
    // The box is as tall as its lines, so that the position given is where the text's middle is.
    const auto lines = static_cast<float>(1 + std::count(text.begin(), text.end(), '\n'));
    const Vector2 box{size.x, static_cast<float>(fontSize) * 1.25f * lines};
    return Label(parent, name, anchor, {0.5f, 0.5f}, position, box, fontSize, TextAnchor::MiddleCenter, text,
                 color, 0.0f);
}

PauseMenu* BuildPauseMenu(Transform& root, UIController& ui, MainScenePopUp& leave) {
    RectTransform* screen = Screen(root, "PauseScreen");
    RectTransform* panel = Panel(screen->transform(), "Panel", {720, 580});
    panel->SetAnchoredPosition({0, kPanelY});
    Transform& p = panel->transform();
    Ink(p, "Title", {0.5f, 1.0f}, {0, -66}, {600, 100}, 72, "PAUSED");
    auto* menu = screen->gameObject().AddComponent<PauseMenu>();
    menu->_pauseUi = &screen->gameObject();
    Button* resume = MakeButton(p, "Resume", {0, 65}, {440, 120}, "RESUME", &ui, "PauseGame", 56);
    auto toggle = [&](const char* name, float x, const char* caption, const char* op, Ref<GameObject>& on,
                      Ref<GameObject>& off) {
        Button* b = MakeButton(p, name, {x, -75}, {250, 130}, "", menu, op);
        Transform& face = b->transform();
        Ink(face, "Caption", {0.5f, 0.5f}, {0, 26}, {220, 50}, 38, caption);
        on = &Ink(face, "On", {0.5f, 0.5f}, {0, -18}, {220, 44}, 36, "ON", Color::FromBytes(24, 100, 40))
                  ->gameObject();
        off = &Ink(face, "Off", {0.5f, 0.5f}, {0, -18}, {220, 44}, 36, "OFF", Color::FromBytes(150, 30, 40))
                   ->gameObject();
        return b;
    };
    Button* music = toggle("Music", -135, "MUSIC", "SwitchMusic", menu->_musicOn, menu->_musicOff);
    Button* sounds = toggle("Sounds", 135, "SOUNDS", "SwitchSounds", menu->_soundsOn, menu->_soundsOff);
    Button* quit = MakeButton(p, "Leave", {0, -210}, {440, 110}, "LEAVE RUN", &leave, "SwitchScreen", 48);
    for (Button* b : {resume, music, sounds, quit})
        menu->_buttonAnimators.push_back(ShowAnimator(b->gameObject(), "animators/ui_pause_button.json"));
    // Escape and Start are the pause action itself: they resume, so the navigator takes no back.
    Navigate(screen->gameObject(), resume);
    return menu;
}

MainScenePopUp* BuildLeavePopUp(Transform& root, UIController& ui) {
    RectTransform* screen = Screen(root, "LeavePopUp");
    auto* popUp = screen->gameObject().AddComponent<MainScenePopUp>();
    RectTransform* panel = Panel(screen->transform(), "Base", {880, 440});
    popUp->_popUpCanvas = &screen->gameObject();
    popUp->_base = &panel->gameObject();
    popUp->_canvasGroup = panel->gameObject().AddComponent<CanvasGroup>();
    Ink(panel->transform(), "Question", {0.5f, 1.0f}, {0, -105}, {780, 150}, 46,
        "Leave this run?\nIts score and coins are lost.");
    MakeButton(panel->transform(), "Yes", {-190, -110}, {330, 120}, "LEAVE", &ui, "ForceBackToMenu");
    Button* stay = MakeButton(panel->transform(), "No", {190, -110}, {330, 120}, "STAY", popUp, "TurnOff");
    Navigate(screen->gameObject(), stay)->onBack.AddOwned(popUp, [popUp] { popUp->TurnOff(); });
    return popUp;
}

SaveMeScreen* BuildSaveMe(Transform& root, UIController& ui, Transform& camera) {
    RectTransform* screen = Stretch(root, "SaveMeScreen");
    auto* saveMe = screen->gameObject().AddComponent<SaveMeScreen>();
    screen->gameObject().SetActive(false);
    saveMe->_saveMe = &screen->gameObject();
    // Everything of the offer sits right of the middle: the hero stands on the left half.
    RectTransform* holder =
        Box(screen->transform(), "Holder", {0.5f, 0.5f}, {0.0f, 0.5f}, {20, kPanelY}, {780, 600});
    RectTransform* body = Panel(holder->transform(), "Panel", {780, 600});
    // On the screen's own object: the animation's event reaches the screen there.
    saveMe->_screenAnimator = ShowAnimator(screen->gameObject(), "animators/ui_screen_show.json");
    Transform& p = body->transform();
    Ink(p, "Title", {0.5f, 1.0f}, {0, -62}, {700, 100}, 76, "SAVE ME!");

    // The time bar: a track whose left part (the resting width) lies under the clock badge.
    RectTransform* bar = Box(p, "TimeBar", {0.5f, 1.0f}, {0.5f, 0.5f}, {0, -165}, {600, 50});
    Fill(*bar, kInk);
    RectTransform* mask = Box(bar->transform(), "Mask", {0.5f, 0.5f}, {0.0f, 0.5f}, {-294, 0}, {588, 38});
    mask->gameObject().AddComponent<RectMask2D>();
    RectTransform* fill = Box(mask->transform(), "Fill", {0.0f, 0.5f}, {0.0f, 0.5f}, {0, 0}, {588, 38});
    Fill(*fill, Color::FromBytes(255, 170, 40));
    RectTransform* clock =
        Box(bar->transform(), "Clock", {0.5f, 0.5f}, {0.5f, 0.5f}, {-300 + 147, 0}, {310, 84});
    RectTransform* clockIcon = Box(clock->transform(), "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {84, 84});
    Picture(*clockIcon, "hud/clock.svg");
    auto* slider = bar->gameObject().AddComponent<SaveMeSlider>();
    slider->MaskSlider = mask;
    slider->_decreaseTime = 5.0f;
    saveMe->_slider = slider;
    // The cream behind the clock hides the bar's resting part.
    Image* cover = Fill(*Stretch(clock->transform(), "Cream"), Color::FromBytes(255, 241, 214));
    cover->transform().SetAsFirstSibling();

    auto cover_ = [](Button& b, const char* why) {
        RectTransform* c = Stretch(b.transform(), "Cover");
        c->SetOffsetMin({44, 30});
        c->SetOffsetMax({-44, -22});
        Fill(*c, Color::FromBytes(40, 32, 56, 225))->SetRaycastTarget(true);
        Label(c->transform(), "Why", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {280, 80}, 32,
              TextAnchor::MiddleCenter, why, Color::white(), 0.0f);
        c->gameObject().SetActive(false);
        return &c->gameObject();
    };
    Button* coins = MakeButton(p, "CoinsSave", {-180, -10}, {320, 170}, "", &ui, "SaveMeCoins");
    Transform& cf = coins->transform();
    Picture(*Box(cf, "Coin", {0.5f, 0.5f}, {0.5f, 0.5f}, {-70, 26}, {76, 76}), "ui/coin.svg");
    saveMe->_textCoinsSaveMe = Label(cf, "Price", {0.5f, 0.5f}, {0.0f, 0.5f}, {-24, 26}, {150, 80}, 60,
                                     TextAnchor::MiddleLeft, "25", MenuKit::INK, 0.0f);
    Ink(cf, "Caption", {0.5f, 0.5f}, {0, -36}, {280, 50}, 36, "PAY");
    saveMe->_coinsSaveMe = cover_(*coins, "NOT ENOUGH\nCOINS");
    saveMe->_coinsSaveMeTrigger = coins;

    Button* video = MakeButton(p, "VideoSave", {180, -10}, {320, 170}, "", &ui, "SaveMeAdv");
    Transform& vf = video->transform();
    Picture(*Box(vf, "Play", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 26}, {80, 80}), "ui/icon_play.svg");
    Ink(vf, "Caption", {0.5f, 0.5f}, {0, -36}, {280, 50}, 31, "WATCH VIDEO");
    saveMe->_adSaveMe = cover_(*video, "USED\nTHIS RUN");
    saveMe->_adSaveMeTrigger = video;

    MakeButton(p, "Skip", {0, -200}, {380, 110}, "NO, THANKS", saveMe, "SkipSaving", 44);
    Navigate(screen->gameObject(), coins)->onBack.AddOwned(saveMe, [saveMe] { saveMe->SkipSaving(); });

    // The hero's stage rides on the camera in front of the track: a dimmer over the world, and
    // one figure per skin in the "Front" layer, playing "Save_me".
    GameObject* stage = GameObject::Create("SaveMeStage", &camera);
    stage->transform().SetLocalPosition({0, 0, 5});
    GameObject* dim = GameObject::Create("Dim", &stage->transform());
    auto* dimSprite = dim->AddComponent<SpriteRenderer>();
    dimSprite->SetSprite(Sprite::Load("art/hud/dim.svg"));
    dimSprite->SetColor(Color::FromBytes(16, 10, 28, 150));
    dimSprite->SetSortingLayerName("Front");
    dimSprite->SetSortingOrder(0);
    dim->transform().SetLocalScale({60.0f, 30.0f, 1.0f});
    constexpr std::array<const char*, 4> skins = {"MainCat", "Catpire", "HeroCat", "WendyCat"};
    for (int i = 0; i < 4; ++i) {
        GameObject* figure = GameObject::Create(std::string("SaveMe") + skins[static_cast<std::size_t>(i)],
                                                &stage->transform());
        figure->transform().SetLocalPosition({-4.2f, -2.6f, 0});
        figure->transform().SetLocalScale({1.6f, 1.6f, 1.0f});
        auto* armature = figure->AddComponent<Armature>();
        armature->Load("armatures/Hero.json", skins[static_cast<std::size_t>(i)]);
        armature->SetSortingLayerName("Front");
        armature->useUnscaledTime = true;
        figure->SetActive(false);
        saveMe->_kittens.push_back({static_cast<ZorvGames::InnerPlayer::CharacterSkin>(i), armature});
    }
    stage->SetActive(false);
    saveMe->_zezud = stage;
    return saveMe;
}

ResultScreen* BuildResult(Transform& root, UIController& ui) {
    RectTransform* screen = Screen(root, "ResultScreen");
    auto* result = screen->gameObject().AddComponent<ResultScreen>();
    result->_screen = &screen->gameObject();
    RectTransform* holder =
        Box(screen->transform(), "Holder", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, kPanelY}, {820, 600});
    RectTransform* panel = Panel(holder->transform(), "Panel", {820, 600});
    result->_screenAnimator = ShowAnimator(screen->gameObject(), "animators/ui_screen_show.json");
    Transform& p = panel->transform();
    Ink(p, "Title", {0.5f, 1.0f}, {0, -64}, {760, 90}, 64, "RUN OVER");
    Ink(p, "ScoreCaption", {0.5f, 1.0f}, {0, -126}, {700, 50}, 38, "SCORE", Color::FromBytes(96, 80, 120));
    result->_currentScore = Ink(p, "Score", {0.5f, 1.0f}, {0, -192}, {700, 110}, 104, "0");
    result->_bestScoreText =
        Ink(p, "Best", {0.5f, 1.0f}, {0, -278}, {700, 64}, 48, "Best Score 0", Color::FromBytes(150, 84, 10));
    Picture(*Box(p, "CoinIcon", {0.5f, 1.0f}, {1.0f, 0.5f}, {-20, -362}, {72, 72}), "ui/coin.svg");
    result->_currentCoins = Label(p, "Coins", {0.5f, 1.0f}, {0.0f, 0.5f}, {0, -362}, {300, 80}, 58,
                                  TextAnchor::MiddleLeft, "0", MenuKit::INK, 0.0f);
    Button* next = MakeButton(p, "Continue", {0, -205}, {440, 120}, "CONTINUE", &ui, "GoBackToMenu", 56);
    Navigate(screen->gameObject(), next);
    return result;
}

TutorialScreen* BuildTutorial(Transform& root) {
    RectTransform* holder = Stretch(root, "TutorialScreen");
    auto* screen = holder->gameObject().AddComponent<TutorialScreen>();
    screen->_screenAnimator = ShowAnimator(holder->gameObject(), "animators/ui_tutorial_hint.json");
    auto hint = [&](const char* name, float x, const char* art, const char* caption) {
        RectTransform* rt = Box(holder->transform(), name, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 150}, {300, 420});
        RectTransform* artRt = Box(rt->transform(), "Art", {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {260, 300});
        Picture(*artRt, art);
        Label(rt->transform(), "Caption", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 0}, {520, 110}, 46,
              TextAnchor::LowerCenter, caption);
        rt->gameObject().SetActive(false);
        return &rt->gameObject();
    };
    screen->_pressJump = hint("Jump", 150, "hud/hint_jump.svg", "JUMP!\nTap the right side, or Space");
    screen->_pressCrouch = hint("Crouch", 150, "hud/hint_crouch.svg", "DUCK!\nHold the left side, or Down");
    return screen;
}

/// Dark bushes along the bottom edge that scroll with the camera, a little faster than the
/// street: the nearest layer of the scene.
void BuildForeground(Transform& root) {
    RectTransform* row = Box(root, "Foreground", {0.0f, 0.0f}, {0.0f, 0.0f}, {0, 0}, {3200, 110});
    auto* parallax = row->gameObject().AddComponent<UIParallax>();
    parallax->_backgroundSpeed = 4200.0f;
    for (const char* art : {"hud/foreground_a.svg", "hud/foreground_b.svg", "hud/foreground_c.svg"}) {
        RectTransform* layer =
            Box(row->transform(), "Layer", {0.0f, 0.0f}, {0.0f, 0.0f}, {0, 0}, {3200, 110});
        Image* img = Picture(*layer, art);
        img->SetPreserveAspect(false);
        img->SetRaycastTarget(false);
        parallax->_backgroundLayers.push_back(layer);
    }
}

} // namespace

UIController* BuildRunInterface(InitManager& intro, Transform& camera) {
    GameObject* canvasObject = &RectTransform::Create("Interface")->gameObject();
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1920.0f, 1080.0f});
    Transform& root = canvasObject->transform();
    // Notch phones match the height, every other screen the width; the safe area holds the
    // display and the panels, clear of a notch.
    RectTransform* safe = Stretch(root, "SafeArea");
    auto* helper = canvasObject->AddComponent<CanvasHelper>();
    helper->SaveAreaTransform = safe;
    helper->Awake(); // the safe area is set before the rest is laid out under it
    Transform& area = safe->transform();

    auto* ui = canvasObject->AddComponent<UIController>();
    ui->_initMgr = &intro;
    BuildForeground(area);
    RectTransform* hud = Stretch(area, "Hud");
    ui->Hud = &hud->gameObject();
    BuildHud(hud->transform(), *ui);
    ui->Controls = BuildControls(area, *ui);
    ui->_tutorialScreen = BuildTutorial(area);
    ui->CountText = Label(area, "CountDown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {900, 260}, 220,
                          TextAnchor::MiddleCenter, "", Color::white(), 10.0f);
    ui->_saveMeScreen = BuildSaveMe(area, *ui, camera);
    ui->_resultScreen = BuildResult(area, *ui);
    // The pause menu's leave button opens the pop-up, which lies over the menu.
    RectTransform* pauseLayer = Stretch(area, "PauseLayer");
    RectTransform* popUpLayer = Stretch(area, "PopUpLayer");
    MainScenePopUp* leave = BuildLeavePopUp(popUpLayer->transform(), *ui);
    ui->_pauseScreen = BuildPauseMenu(pauseLayer->transform(), *ui, *leave);
    ui->LeavePopUp = leave;
    return ui;
}
