/*
 * Builds five layers of the menu canvas (shop, settings, more games, comic and pop-up) and hands
 * each one's screen component to the menu controller. Every builder makes a hidden layer, fills it
 * with widgets, binds the buttons to operations by name, and stores the widgets the screen needs
 * in its public fields. The pop-up has to exist before the settings, whose about controls call it,
 * and is then moved over the other layers. A command-line option can also name a screen to open at
 * start; the name sits in one shared string, which must be set before the screens are built,
 * because the component that opens the screen is added only when the string is not empty.
 */
#include "game/scenes/FrontendScreensBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/menus/ComicScreen.h"
#include "game/menus/FrontendPopUpScreen.h"
#include "game/menus/FrontendToggleButton.h"
#include "game/menus/FrontendUIController.h"
#include "game/menus/LabelCoins.h"
#include "game/menus/LeaderbordObj.h"
#include "game/menus/LeaderbordScreen.h"
#include "game/menus/MenuKit.h"
#include "game/menus/MoreGamesScreen.h"
#include "game/menus/SettingScreen.h"
#include "game/menus/ShopScreen.h"
#include "game/menus/StoreItem.h"
#include "game/more_games/GameItem.h"
#include "game/more_games/MoreGames.h"
#include "game/player/ProgressManager.h"

#include <array>
#include <string>
#include <string_view>

using namespace engine;

namespace {

// Serves both as anchor and as pivot. With both in the middle, a position is the offset of the
// widget's centre from its parent's centre, and the layout sums in this file rely on that.
constexpr Vector2 kCentre{0.5f, 0.5f};
/// Coins one free-coins video gives.
constexpr int kFreeCoinsReward = 50;
/// One entry of the more-games grid, and the room between entries (canvas units).
/// Two rows of them fit under the title also on a 21:9 screen, whose canvas is about 940 high.
constexpr Vector2 kGameCell{300.0f, 330.0f};
// Four columns take 4 * 300 + 3 * 28 = 1284 units and two rows 2 * 330 + 28 = 688. A change here
// or to the cell has to keep both inside the games view of 1600 x 750.
constexpr float kGameGap = 28.0f;

/// A screen's layer of the menu canvas, faded in by its animator and hidden until shown.
Canvas* ScreenLayer(Transform& root, const char* name, const char* animator) {
    // Shared first step of every screen. A null animator name leaves the layer without an
    // Animator, so the caller must not expect GetComponent<Animator>() to find one; the more-games
    // screen is built that way.
    Canvas* layer = MenuKit::MakeLayer(root, name);
    layer->gameObject().AddComponent<CanvasGroup>();
    if (animator != nullptr)
        layer->gameObject().AddComponent<Animator>()->LoadController(animator);
    // Only the canvas component is switched off, not its object, so a screen is shown by enabling
    // the canvas that is returned here.
    layer->SetEnabled(false);
    return layer;
}

/// The title panel at the top of a screen.
void Title(Transform& layer, const char* text) {
    // Hangs from the middle of the top edge, so the title keeps its distance from the top whatever
    // the canvas height.
    Image* panel = MenuKit::MakePanel(layer, "TitlePanel", {0.5f, 1.0f}, {0.0f, -28.0f}, {560.0f, 120.0f});
    MenuKit::MakeLabel(panel->transform(), "Title", kCentre, {0.0f, 4.0f}, {520.0f, 100.0f}, 64,
                       TextAnchor::MiddleCenter, text)
        ->rectTransform()
        ->SetPivot(kCentre);
}

/// A label centred on its point.
Text* Centred(Transform& parent, const char* name, Vector2 position, Vector2 size, int fontSize,
              const std::string& text, Color color = MenuKit::INK) {
    // The position is given before the pivot is moved to the middle, so callers can pass the
    // centre of the text box and work out the gaps between lines from half heights.
    Text* label = MenuKit::MakeLabel(parent, name, kCentre, position, size, fontSize,
                                     TextAnchor::MiddleCenter, text, color);
    label->rectTransform()->SetPivot(kCentre);
    return label;
}

/// A picture centred on its point.
Image* CentredImage(Transform& parent, const char* name, const std::string& art, Vector2 position,
                    Vector2 size) {
    Image* image = MenuKit::MakeImage(parent, name, art, kCentre, position, size);
    image->rectTransform()->SetPivot(kCentre);
    return image;
}

// A button placed by its middle, for buttons laid out in pairs or centred in a slot. Its pivot is
// set on the button object's own RectTransform.
Button* CentredButton(Transform& parent, const char* name, const char* label, Vector2 position,
                      Vector2 size = MenuKit::BUTTON_SIZE, int fontSize = 52) {
    Button* button = MenuKit::MakeButton(parent, name, label, kCentre, position, size, fontSize);
    button->GetComponent<RectTransform>()->SetPivot(kCentre);
    return button;
}

// Lays the shop out in two stacked parts: the item's panel with its texts, which stays visible,
// and the mask above it with everything that can be pressed. Hiding the mask therefore removes the
// back button and the video button together while the offer stays readable.
ShopScreen* BuildShop(Transform& root, FrontendUIController& controller) {
    Canvas* layer = ScreenLayer(root, "ShopUI", "animators/menu_shop_screen.json");
    Transform& l = layer->transform();
    auto* screen = layer->gameObject().AddComponent<ShopScreen>();
    Title(l, "SHOP");
    Text* coins = MenuKit::MakeCoinCounter(l, "Coins", {1.0f, 1.0f}, {-40.0f, -40.0f});
    // The component sits on the counter's own object and is pointed at that same text, so the
    // counter needs no wiring to the shop screen.
    coins->gameObject().AddComponent<LabelCoins>()->_coinsText = coins;

    Image* item = MenuKit::MakePanel(l, "FreeCoinsItem", kCentre, {0.0f, -40.0f}, {720.0f, 640.0f});
    item->rectTransform()->SetPivot(kCentre);
    Transform& it = item->transform();
    // Heights are measured from the panel's centre. The caption ends at 262 - 40 = 222, the look
    // spans 215 to -5, the reward -10 to -100, the videos line -103 to -153, and the button starts
    // at -236 + 70 = -166. The gaps are only a few units, so making one of them taller means
    // moving its neighbours.
    Centred(it, "Caption", {0.0f, 262.0f}, {640.0f, 80.0f}, 56, "FREE COINS");
    // The look, the reward and the videos line stand clear of the button below them.
    Image* look = CentredImage(it, "Look", "ui/shop_video.svg", {0.0f, 105.0f}, {220.0f, 220.0f});
    RectTransform* reward = MenuKit::MakeRect(it, "Reward", kCentre, {0.0f, -55.0f}, {360.0f, 90.0f});
    reward->SetPivot(kCentre);
    MenuKit::MakeImage(reward->transform(), "Coin", "ui/coin.svg", {0.0f, 0.5f}, {20.0f, 0.0f},
                       {80.0f, 80.0f});
    // The printed amount and the amount passed on in _adRewadInfo come from the same constant, so
    // the offer cannot show one number and announce another.
    MenuKit::MakeLabel(reward->transform(), "Amount", {1.0f, 0.5f}, {-10.0f, 0.0f}, {240.0f, 90.0f}, 64,
                       TextAnchor::MiddleLeft, "+" + std::to_string(kFreeCoinsReward));
    // Starts empty; the shop screen receives it as _videosLeftText and has to supply the words.
    Text* left = Centred(it, "VideosLeft", {0.0f, -128.0f}, {640.0f, 50.0f}, 34, "");

    // The mask: what can be pressed on the shop; it goes while a video is asked for and shown.
    // Made after the item, so that the item's button draws over the item's panel.
    RectTransform* mask = MenuKit::MakeFill(l, "ShopMask");
    Button* back = MenuKit::MakeIconButton(mask->transform(), "ShopBackButton", "back", {0.0f, 1.0f},
                                           {36.0f, -24.0f}, 150.0f);
    // The operation is chosen by its text name, so renaming the method means changing this string
    // as well. The same goes for the other BindOperation calls.
    back->BindOperation(controller, "GoToMainScreen");
    // The item's button lies under the mask, so it goes with it while a video runs.
    RectTransform* buttonSlot = MenuKit::MakeRect(mask->transform(), "FreeCoinsSlot", kCentre,
                                                  {0.0f, -40.0f - 236.0f}, {440.0f, 140.0f});
    // The slot hangs on the full-screen mask, not on the item's panel, so its height repeats the
    // panel's own offset of -40 and then goes 236 further down. If the panel moves, that -40 must
    // move with it.
    buttonSlot->SetPivot(kCentre);
    Button* watch =
        CentredButton(buttonSlot->transform(), "FreeCoinsButton", "FREE", {0.0f, 0.0f}, {440.0f, 140.0f}, 56);
    // Bound to the shop screen itself, while the back button goes to the controller: the video is
    // the shop's business, changing screens is not.
    watch->BindOperation(*screen, "ShowRewardAd");
    // Over the button while no video is left: the countdown reads through it.
    Image* cover = MenuKit::MakeImage(buttonSlot->transform(), "Deactivated", "ui/shop_cover.svg", kCentre,
                                      {0.0f, 0.0f}, {440.0f, 140.0f});
    cover->rectTransform()->SetPivot(kCentre);
    // The cover is a later sibling of the button and has the same size, so as a raycast target it
    // takes the presses that would otherwise reach the button under it.
    cover->SetRaycastTarget(true);
    cover->gameObject().SetActive(false);

    // The item's state is spread over widgets with different parents: the picture lies on the
    // panel, the button and its cover under the mask. This component holds them all, and its id is
    // the same _adsId that the reward info carries, which ties the item to its reward.
    auto* storeItem = item->gameObject().AddComponent<StoreItem>();
    storeItem->id = ShopScreen::_adsId;
    // The price text is the button's own label, so whatever is written there replaces the word
    // FREE.
    storeItem->PriceText = MenuKit::LabelOf(*watch);
    storeItem->ButtonEventTrigger = watch;
    storeItem->ButtonDeactivated = &cover->gameObject();
    storeItem->LookImage = look;
    // The same picture the look was created with, so the first image already fits the available
    // state.
    storeItem->availableArt = "ui/shop_video.svg";
    storeItem->watchingArt = "ui/shop_watching.svg";
    storeItem->countingDownArt = "ui/shop_clock.svg";

    // The coin burst springs from beside the coin counter, in the world under the interface (clear
    // of the pop-up's panel, which shows the result at the same time).
    GameObject* burst = GameObject::Create("CoinBurst");
    burst->transform().SetPosition({6.3f, 3.2f, 0.0f});
    // A short burst of five coins that live 1.2 to 1.6 seconds. The limit of 40 leaves room for
    // eight such bursts at once. Unscaled time keeps the coins moving even when the game's time
    // scale is zero.
    auto* particles = burst->AddComponent<ParticleSystem>();
    particles->duration = 0.5f;
    particles->startLifetime = MinMaxFloat(1.2f, 1.6f);
    particles->startSize = MinMaxFloat(0.45f, 0.6f);
    particles->gravityModifier = 0.9f;
    particles->shape = ParticleShape::Cone;
    particles->coneAngle = 40.0f;
    particles->maxParticles = 40;
    particles->sprite = "art/ui/coin.svg";
    particles->sortingOrder = 50;
    particles->useUnscaledTime = true;
    particles->fadeOut = false;
    particles->bursts = {ParticleBurst{0.0f, 5}};

    screen->_shopScreen = layer;
    screen->_shopMask = &mask->gameObject();
    screen->_screenAnimator = layer->GetComponent<Animator>();
    screen->_adRewadInfo = BuyInfo{ShopScreen::_adsId, kFreeCoinsReward};
    screen->_particles = particles;
    screen->_storeItems = {storeItem};
    screen->_videosLeftText = left;
    // Switched off last, once everything under it is wired; the shop screen gets the object as
    // _shopMask and has to activate it before anything on the shop can be pressed.
    mask->gameObject().SetActive(false);
    return screen;
}

/// The on/off switch: the track, its coloured "on" face that fades, the knob and the captions.
FrontendToggleButton* MakeToggle(Transform& parent, const char* name, Vector2 position) {
    // The track carries the Button and the toggle component; the face, the captions, the knob and
    // the ring are its children and draw in the order they are made.
    RectTransform* rt = MenuKit::MakeRect(parent, name, kCentre, position, {260.0f, 120.0f});
    rt->SetPivot(kCentre);
    auto* track = rt->gameObject().AddComponent<Image>();
    track->SetSprite(MenuKit::LoadSprite("ui/toggle_track.svg"));
    auto* button = rt->gameObject().AddComponent<Button>();
    // White tints leave a picture's colours unchanged, so neither a press nor the disabled state
    // discolours the ring, which is the button's target.
    Button::ColorBlock colors;
    colors.pressed = Color::white();
    colors.disabled = Color::white();
    button->SetColors(colors);
    Image* on = CentredImage(rt->transform(), "OnFace", "ui/toggle_on.svg", {0.0f, 0.0f}, {260.0f, 120.0f});
    Text* onText =
        Centred(rt->transform(), "OnText", {-42.0f, 2.0f}, {120.0f, 60.0f}, 40, "ON", MenuKit::WHITE);
    Text* offText = Centred(rt->transform(), "OffText", {48.0f, 2.0f}, {120.0f, 60.0f}, 40, "OFF");
    // The knob starts in the "on" pose: its right edge is at 60 + 52 = 112 of the track's 130, and
    // it lies over the OFF caption at 48 while ON at -42 stays readable.
    Image* knob =
        CentredImage(rt->transform(), "Knob", "ui/toggle_knob.svg", {60.0f, -3.5f}, {104.0f, 104.0f});
    // The focus ring lies over the face and the knob: the button's looks change this picture.
    Image* ring =
        CentredImage(rt->transform(), "FocusRing", "ui/toggle_ring.svg", {0.0f, 0.0f}, {260.0f, 120.0f});
    button->SetTargetGraphic(ring);
    // Only the third slot has a different picture, the focused ring, so focus is the one state
    // that changes the ring.
    button->SetSprites({MenuKit::LoadSprite("ui/toggle_ring.svg"), MenuKit::LoadSprite("ui/toggle_ring.svg"),
                        MenuKit::LoadSprite("ui/toggle_ring_focused.svg"),
                        MenuKit::LoadSprite("ui/toggle_ring.svg")});
    auto* toggle = rt->gameObject().AddComponent<FrontendToggleButton>();
    toggle->toggle = knob->rectTransform();
    toggle->OnText = onText;
    toggle->OffText = offText;
    toggle->SwitchOnOffImages = {on};
    // A press goes through the same ChangeState that the start-up opener calls to show the
    // settings with the music switched over.
    button->BindOperation(*toggle, "ChangeState");
    return toggle;
}

// Takes the pop-up as a reference because the about button and the logo call it directly, without
// going through the controller. The pop-up must therefore be built first.
SettingScreen* BuildSettings(Transform& root, FrontendUIController& controller, FrontendPopUpScreen& popUp) {
    Canvas* layer = ScreenLayer(root, "SettingsUI", "animators/menu_settings_screen.json");
    Transform& l = layer->transform();
    auto* screen = layer->gameObject().AddComponent<SettingScreen>();
    Title(l, "SETTINGS");
    Button* back =
        MenuKit::MakeIconButton(l, "SettingsBackButton", "back", {0.0f, 1.0f}, {36.0f, -24.0f}, 150.0f);
    // One press runs two operations. Saving is bound ahead of leaving, so keep these two lines in
    // this order.
    back->BindOperation(*screen, "SaveSettings");
    back->BindOperation(controller, "GoToMainScreen");

    Image* panel = MenuKit::MakePanel(l, "SettingsPanel", kCentre, {0.0f, -50.0f}, {900.0f, 700.0f});
    panel->rectTransform()->SetPivot(kCentre);
    Transform& p = panel->transform();
    // The pivot is moved to the left edge, so both captions start at x = -380 whatever their
    // length. A caption box ends at -380 + 400 = 20 and its toggle starts at 230 - 130 = 100.
    // Caption and toggle of one row share the same y.
    MenuKit::MakeLabel(p, "MusicLabel", kCentre, {-380.0f, 250.0f}, {400.0f, 90.0f}, 56,
                       TextAnchor::MiddleLeft, "MUSIC")
        ->rectTransform()
        ->SetPivot({0.0f, 0.5f});
    FrontendToggleButton* music = MakeToggle(p, "MusicToggle", {230.0f, 250.0f});
    MenuKit::MakeLabel(p, "SoundsLabel", kCentre, {-380.0f, 110.0f}, {400.0f, 90.0f}, 56,
                       TextAnchor::MiddleLeft, "SOUNDS")
        ->rectTransform()
        ->SetPivot({0.0f, 0.5f});
    FrontendToggleButton* sounds = MakeToggle(p, "SoundsToggle", {230.0f, 110.0f});

    Button* comic = CentredButton(p, "ComicButton", "STORY", {-200.0f, -60.0f}, {360.0f, 130.0f});
    comic->BindOperation(controller, "ShowComicFromSettings");
    Button* about = CentredButton(p, "AboutButton", "ABOUT", {200.0f, -60.0f}, {360.0f, 130.0f});
    about->BindOperation(popUp, "ShowAboutUi");

    // The maker's logo: a tap opens the maker's page, a hold of three seconds the about panel.
    Image* logo = CentredImage(p, "MakerLogo", "ui/maker_logo.svg", {0.0f, -240.0f}, {300.0f, 150.0f});
    // The logo is a plain picture without a Button, so it has to be made a raycast target for the
    // trigger below to get pointer events.
    logo->SetRaycastTarget(true);
    auto* hold = logo->gameObject().AddComponent<EventTrigger>();
    // Both ends of the press go to the pop-up: it needs the release as well as the start to tell a
    // tap from a hold.
    hold->BindOperation(EventTrigger::Type::PointerDown, popUp, "StartTimerTillAbout");
    hold->BindOperation(EventTrigger::Type::PointerUp, popUp, "StopTimerTillAbout");

    screen->_settings = layer;
    screen->_screenAnimator = layer->GetComponent<Animator>();
    screen->_musicToggle = music;
    screen->_soundsToggle = sounds;
    return screen;
}

/// One entry of the more-games grid: the cream card (the button; gold while focused), the icon, the
/// game's name and the note for a game that is not in this build's store.
GameObject* BuildGameItem(Transform* parent) {
    using Zorv::Tools::MoreGames::GameItem;
    // Matches the factory form that Prefab takes, hence the pointer parameter; it is dereferenced
    // at once, so a parent is required. The zero position is only a placeholder, since the grid
    // layout places the card.
    Image* card = MenuKit::MakePanel(*parent, "GameItem", {0.0f, 1.0f}, {0.0f, 0.0f}, kGameCell);
    RectTransform* rt = card->rectTransform();
    auto* button = rt->gameObject().AddComponent<Button>();
    Button::ColorBlock colors;
    colors.highlighted = {1.0f, 0.93f, 0.78f, 1.0f};
    colors.focused = {1.0f, 0.8f, 0.32f, 1.0f};
    colors.pressed = {0.9f, 0.72f, 0.3f, 1.0f};
    button->SetColors(colors);
    // The card is the button's target, so the tints above colour the whole panel and not the icon
    // or the texts.
    button->SetTargetGraphic(card);
    RectTransform* iconRect =
        MenuKit::MakeRect(rt->transform(), "Icon", {0.5f, 1.0f}, {0.0f, -20.0f}, {200.0f, 200.0f});
    auto* icon = iconRect->gameObject().AddComponent<RawImage>();
    // Fully transparent at first, so an item whose picture has not arrived does not show a blank
    // white square.
    icon->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    // Keeps the icon from catching the pointer, so a press on it counts as a press on the card.
    icon->SetRaycastTarget(false);
    Text* name = MenuKit::MakeLabel(rt->transform(), "Name", {0.5f, 0.0f}, {0.0f, 58.0f}, {290.0f, 50.0f}, 27,
                                    TextAnchor::MiddleCenter, "");
    // A name from the catalogue is shown as it is written: no markup of its own.
    name->SetSupportRichText(false);
    Text* note =
        MenuKit::MakeLabel(rt->transform(), "NoLinkNote", {0.5f, 0.0f}, {0.0f, 26.0f}, {290.0f, 32.0f}, 21,
                           TextAnchor::MiddleCenter, "Not in this store yet", {0.42f, 0.38f, 0.5f, 1.0f});
    // Hidden by default; the item holds the object as _noLinkNote and shows it only for a game
    // without a link.
    note->gameObject().SetActive(false);
    auto* item = rt->gameObject().AddComponent<GameItem>();
    item->RawImage = icon;
    item->GameName = name;
    item->_noLinkNote = &note->gameObject();
    button->BindOperation(*item, "OnLinkClick");
    return &rt->gameObject();
}

/// A notice panel of the more-games screen with its retry button.
Image* GamesNotice(Transform& layer, MoreGamesScreen& screen, const char* name, const char* title,
                   const char* text, const char* retryName, Text** textOut) {
    // Both notices occupy the same place in the middle of the screen, so no more than one should
    // be active at a time. Each is handed over hidden.
    Image* notice = MenuKit::MakePanel(layer, name, kCentre, {0.0f, -60.0f}, {1100.0f, 480.0f});
    notice->rectTransform()->SetPivot(kCentre);
    Transform& n = notice->transform();
    CentredImage(n, "Icon", "ui/icon_more_games_ink.svg", {0.0f, 140.0f}, {110.0f, 110.0f});
    Centred(n, "Title", {0.0f, 40.0f}, {1000.0f, 80.0f}, 50, title);
    Text* body = Centred(n, "Text", {0.0f, -44.0f}, {1000.0f, 90.0f}, 30, text);
    body->SetHorizontalOverflow(Text::HorizontalOverflow::Wrap);
    body->SetSupportRichText(false); // it may carry an error text from the network
    Button* retry = CentredButton(n, retryName, "RETRY", {0.0f, -160.0f}, {340.0f, 110.0f}, 46);
    retry->BindOperation(screen, "Retry");
    notice->gameObject().SetActive(false);
    // The out pointer is for a caller whose text changes later. The empty-list notice has a fixed
    // text and passes null; the error notice passes an address and starts with an empty body.
    if (textOut != nullptr)
        *textOut = body;
    return notice;
}

// Puts four things on one layer: the scrolling grid, the empty notice, the error notice and the
// loading sign. The screen component switches between them, while the catalogue component fills
// the grid. The screen component has to be added before the notices, because their retry buttons
// bind to it.
MoreGamesScreen* BuildMoreGames(Transform& root, FrontendUIController& controller) {
    using Zorv::Tools::MoreGames::MoreGames;
    Canvas* layer = ScreenLayer(root, "MoreGamesUI", nullptr);
    Transform& l = layer->transform();
    Title(l, "MORE GAMES");
    Button* back =
        MenuKit::MakeIconButton(l, "MoreGamesBackButton", "back", {0.0f, 1.0f}, {36.0f, -24.0f}, 150.0f);
    back->BindOperation(controller, "GoToMainScreen");

    // The grid scrolls when the catalogue outgrows two rows; up to eight games it simply sits there.
    RectTransform* view = MenuKit::MakeRect(l, "GamesView", {0.5f, 1.0f}, {0.0f, -166.0f}, {1600.0f, 750.0f});
    view->gameObject().AddComponent<RectMask2D>();
    // An invisible picture over the whole view gives the pointer something to hit between the
    // cards, so a drag can also begin in a gap.
    auto* dragArea = view->gameObject().AddComponent<Image>();
    dragArea->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    RectTransform* grid = MenuKit::MakeRect(view->transform(), "GamesGrid", {0.5f, 1.0f}, {0.0f, 0.0f},
                                            {4 * kGameCell.x + 3 * kGameGap, 750.0f});
    auto* layout = grid->gameObject().AddComponent<GridLayoutGroup>();
    layout->SetCellSize(kGameCell);
    layout->SetSpacing({kGameGap, kGameGap});
    layout->SetPadding({0.0f, 0.0f, 20.0f, 20.0f});
    layout->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    layout->SetConstraintCount(4);
    // The grid's height must follow its rows, or there would be nothing to scroll. Nine games make
    // three rows, 3 * 330 + 2 * 28 = 1046 units before padding, which is more than the view's 750;
    // two rows need 688.
    layout->SetResizeToContent(true);
    layout->SetCentreLastRow(true); // seven games: four, and three in the middle under them
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->SetContent(grid);
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);
    // Clamped stops the content at its ends, so a grid that fits in the view does not move when
    // dragged.
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);

    auto* screen = layer->gameObject().AddComponent<MoreGamesScreen>();
    Text* errorText = nullptr;
    Image* empty = GamesNotice(l, *screen, "NoGames", "No games to show yet",
                               "The maker's games list is empty right now. Try again later.",
                               "MoreGamesEmptyRetryButton", nullptr);
    // Passes an address for the body text so that the screen can write the reason of the failure
    // into it through _errorText.
    Image* failed = GamesNotice(l, *screen, "GamesUnavailable", "The games list is out of reach", "",
                                "MoreGamesRetryButton", &errorText);

    RectTransform* loading = MenuKit::MakeRect(l, "GamesLoading", kCentre, {0.0f, -40.0f}, {600.0f, 260.0f});
    loading->SetPivot(kCentre);
    Image* spinner =
        CentredImage(loading->transform(), "Spinner", "ui/spinner.svg", {0.0f, 40.0f}, {120.0f, 120.0f});
    spinner->gameObject().AddComponent<Animator>()->LoadController("animators/menu_spinner.json");
    Centred(loading->transform(), "Text", {0.0f, -70.0f}, {600.0f, 60.0f}, 34, "Fetching the games list",
            MenuKit::WHITE);
    loading->gameObject().SetActive(false);

    // The catalogue's component sits on the screen's layer, so it lives as long as the screen.
    auto* games = layer->gameObject().AddComponent<MoreGames>();
    games->LoadingIndicator = &loading->gameObject();
    games->Grid = grid;
    // The catalogue gets the building function instead of a finished card, so it can make one card
    // for each entry once the list is known.
    games->ItemPrefab = Prefab{"GameItem", BuildGameItem};
    games->CurrentGameName = "PawBolt";

    screen->_moreGamesScreen = layer;
    screen->_moreGames = games;
    screen->_emptyNotice = &empty->gameObject();
    screen->_errorNotice = &failed->gameObject();
    screen->_errorText = errorText;
    return screen;
}

/// One comic panel: the picture in a white frame with its caption underneath.
GameObject* ComicPanel(Transform& part, int number, Vector2 position, const char* caption) {
    // The number picks both the object's name and its picture: 4 gives "Panel4" and
    // "comic/panel4.svg". Adding a panel therefore needs a picture file with the matching number.
    const std::string name = "Panel" + std::to_string(number);
    RectTransform* rt = MenuKit::MakeRect(part, name, kCentre, position, {560.0f, 520.0f});
    rt->SetPivot(kCentre);
    // Zero width and height keep the panel invisible even when its part is active, until its scale
    // is raised.
    rt->transform().SetLocalScale({0.0f, 0.0f, 1.0f});
    CentredImage(rt->transform(), "Picture", "comic/panel" + std::to_string(number) + ".svg", {0.0f, 50.0f},
                 {560.0f, 420.0f});
    // The picture spans 260 to -160 and the band -150 to -260, so together they fill the height of
    // 520. The band is made later and draws over the picture's lowest 10 units.
    Image* band =
        MenuKit::MakePanel(rt->transform(), "CaptionBand", kCentre, {0.0f, -205.0f}, {540.0f, 110.0f});
    band->rectTransform()->SetPivot(kCentre);
    Text* text = Centred(band->transform(), "Caption", {0.0f, 2.0f}, {500.0f, 100.0f}, 32, caption);
    text->SetHorizontalOverflow(Text::HorizontalOverflow::Wrap);
    return &rt->gameObject();
}

// Splits the story into two full-size parts, three panels and then two, both left inactive for the
// comic screen to reveal. The next and skip buttons start hidden as well.
ComicScreen* BuildComic(Transform& root, FrontendUIController& controller) {
    Canvas* layer = ScreenLayer(root, "ComicUI", "animators/menu_comic.json");
    Transform& l = layer->transform();
    MenuKit::MakeFill(l, "Backdrop")
        ->gameObject()
        .AddComponent<Image>()
        ->SetColor(Color::FromBytes(42, 34, 56));
    auto* screen = layer->gameObject().AddComponent<ComicScreen>();

    // Panels 560 wide stand 600 apart, which leaves 40 between them; the outer edges reach 600 +
    // 280 = 880 of the 960 units on each side. The second part has only two panels, 640 apart.
    RectTransform* first = MenuKit::MakeFill(l, "FirstPart");
    ComicPanel(first->transform(), 1, {-600.0f, 40.0f},
               "Night falls over Cat City. Our hero naps on a roof.");
    ComicPanel(first->transform(), 2, {0.0f, 40.0f}, "A thief dashes past with the city's golden fish!");
    ComicPanel(first->transform(), 3, {600.0f, 40.0f}, "One ear twitches. Then both. He is wide awake.");
    RectTransform* second = MenuKit::MakeFill(l, "SecondPart");
    ComicPanel(second->transform(), 4, {-320.0f, 40.0f}, "Down the rooftops he goes, faster than the wind.");
    ComicPanel(second->transform(), 5, {320.0f, 40.0f}, "Jump, duck, grab the coins. The run begins!");
    first->gameObject().SetActive(false);
    second->gameObject().SetActive(false);

    Button* next =
        MenuKit::MakeButton(l, "ComicNextButton", "NEXT", {1.0f, 0.0f}, {-40.0f, 30.0f}, {360.0f, 130.0f});
    // The name tells only half of it: the start-up opener calls this same operation to get from
    // the first part to the second.
    next->BindOperation(*screen, "GoToMainScene");
    next->gameObject().SetActive(false);
    Button* skip = MenuKit::MakeButton(l, "ComicSkipButton", "SKIP", {1.0f, 1.0f}, {-40.0f, -30.0f},
                                       {300.0f, 110.0f}, 44);
    skip->BindOperation(*screen, "SetComicSkiped");
    skip->gameObject().SetActive(false);
    // Takes the place of the next button. That button is 360 x 130 with its corner at (-40, 30),
    // so its middle is at (-220, 95), the point given here. Moving or resizing the button means
    // working this out again.
    Image* spinner = MenuKit::MakeImage(l, "ComicSpinner", "ui/spinner.svg", {1.0f, 0.0f}, {-220.0f, 95.0f},
                                        {96.0f, 96.0f});
    spinner->rectTransform()->SetPivot(kCentre);
    spinner->gameObject().AddComponent<Animator>()->LoadController("animators/menu_spinner.json");
    spinner->gameObject().SetActive(false);

    screen->_screenCanvas = layer;
    screen->_screenAnimator = layer->GetComponent<Animator>();
    screen->_skipButton = &skip->gameObject();
    screen->_firstPart = &first->gameObject();
    screen->_secondPart = &second->gameObject();
    screen->_nextButton = &next->gameObject();
    screen->_spinner = &spinner->gameObject();
    (void)controller;
    return screen;
}

// One panel serves two contents, the shop's video progress and the about page. Both fill the panel
// and start inactive, so the pop-up screen has to activate the one it wants. The OK button is
// shared and belongs to neither.
FrontendPopUpScreen* BuildPopUp(Transform& root) {
    Canvas* layer = ScreenLayer(root, "PopUpUI", "animators/menu_popup.json");
    Transform& l = layer->transform();
    // A dim over the screens that also keeps the pointer off them.
    Image* dim = MenuKit::MakeFill(l, "Dim")->gameObject().AddComponent<Image>();
    dim->SetColor({0.08f, 0.06f, 0.12f, 0.6f});
    auto* screen = layer->gameObject().AddComponent<FrontendPopUpScreen>();

    Image* panel = MenuKit::MakePanel(l, "Panel", kCentre, {0.0f, 0.0f}, {1000.0f, 620.0f});
    panel->rectTransform()->SetPivot(kCentre);
    Transform& p = panel->transform();

    RectTransform* shop = MenuKit::MakeFill(p, "ShopUi");
    RectTransform* processing = MenuKit::MakeFill(shop->transform(), "Processing");
    Centred(processing->transform(), "Watching", {0.0f, 120.0f}, {900.0f, 90.0f}, 56, "Getting your video");
    CentredImage(processing->transform(), "Icon", "ui/shop_watching.svg", {0.0f, -40.0f}, {180.0f, 180.0f});
    Text* dots = Centred(processing->transform(), "Dots", {0.0f, -170.0f}, {300.0f, 80.0f}, 72, ".");
    // Success and failure share one place and size, so only one may be enabled at a time. They are
    // switched as components and not as objects. The success text starts empty because it depends
    // on the reward.
    Text* success = Centred(shop->transform(), "PurchaseSuccess", {0.0f, 70.0f}, {900.0f, 240.0f}, 54, "");
    success->SetHorizontalOverflow(Text::HorizontalOverflow::Wrap);
    success->SetEnabled(false);
    Text* failed = Centred(shop->transform(), "PurchaseFailed", {0.0f, 70.0f}, {900.0f, 240.0f}, 50,
                           "No video this time.\nNo coins were taken; try again later.");
    failed->SetEnabled(false);
    shop->gameObject().SetActive(false);

    RectTransform* about = MenuKit::MakeFill(p, "AboutUi");
    Transform& a = about->transform();
    CentredImage(a, "Logo", "ui/logo.svg", {-300.0f, 160.0f}, {260.0f, 150.0f});
    Centred(a, "Name", {120.0f, 170.0f}, {560.0f, 100.0f}, 72, "PawBolt");
    Centred(a, "Made", {0.0f, 60.0f}, {900.0f, 60.0f}, 40, "A cat, a city and a very long run.");
    Centred(a, "By", {0.0f, 5.0f}, {900.0f, 60.0f}, 36, "Made by Zorv Games");
    // Letters a size under the other buttons': "OUR GAMES" keeps a margin inside its button.
    Button* rate = CentredButton(a, "RateUsButton", "RATE US", {-220.0f, -90.0f}, {380.0f, 110.0f}, 40);
    rate->BindOperation(*screen, "OnClickRateUs");
    Button* maker = CentredButton(a, "MakerPageButton", "OUR GAMES", {220.0f, -90.0f}, {380.0f, 110.0f}, 40);
    maker->BindOperation(*screen, "GoToZorv");
    about->gameObject().SetActive(false);

    Button* ok = MenuKit::MakeButton(p, "OkButton", "OK", {0.5f, 0.0f}, {0.0f, 90.0f}, {320.0f, 120.0f});
    // The centred pivot makes the button grow from its middle instead of from its lower edge. At
    // full size it spans 30 to 150 above the panel's bottom, which leaves 15 units under the about
    // page's two buttons.
    ok->GetComponent<RectTransform>()->SetPivot({0.5f, 0.5f});
    ok->BindOperation(*screen, "HidePopUp");
    // Starts at zero scale, so it cannot be seen until something scales it up.
    ok->transform().SetLocalScale({0.0f, 0.0f, 0.0f});

    // While the pop-up shows, the keys and the game-pad move only between its own buttons.
    auto* navigator = layer->gameObject().AddComponent<FocusNavigator>();
    navigator->firstSelected = ok;
    // The back key does the same as OK. The handler is registered with the screen as its owner
    // because the lambda keeps a plain pointer to it.
    navigator->onBack.AddOwned(screen, [screen] { screen->HidePopUp(); });

    screen->_screenCanvas = layer;
    screen->_processing = &processing->gameObject();
    screen->_shopUi = &shop->gameObject();
    screen->_aboutUi = &about->gameObject();
    screen->_okButton = &ok->gameObject();
    screen->_dots = dots;
    screen->_purchaseSuccess = success;
    screen->_purchaseFailed = failed;
    // The first entry equals the text the dots were created with, so the sequence starts without a
    // jump.
    screen->_dotsText = {".", "..", "...", "...."};
    screen->_animator = layer->GetComponent<Animator>();
    screen->_navigator = navigator;
    // Off until the pop-up shows; a navigator active from the start would compete for the keys
    // with the menus behind it.
    navigator->SetEnabled(false);
    return screen;
}

/// What --menu-screen may open.
constexpr std::array<std::string_view, 13> kScreens = {
    "shop",  "shop-used",    "shop-waiting", "shop-result",   "settings",    "settings-off",   "about",
    "comic", "comic-second", "more-games",   "comic-waiting", "leaderboard", "leaderboard-own"};
// Function-local storage shared by the option, the builder and the opener. An empty string means
// that no screen was asked for. The reference lets the option write the name in place.
std::string& OpenAtStart() {
    static std::string screen;
    return screen;
}

/// Opens the screen of --menu-screen a moment after the menus start, the way the controls would.
class MenuScreenOpener final : public Component {
public:
    Ref<FrontendUIController> controller;
    Ref<ShopScreen> shop;
    Ref<FrontendPopUpScreen> popUp;
    Ref<ComicScreen> comic;
    Ref<SettingScreen> settings;

    void Start() override { StartRoutine(Open(OpenAtStart())); }

private:
    // Runs as one straight list of steps in which a name may match several conditions, so the
    // variants build on each other. "shop-result" opens the shop at 0.2 s, shows the progress
    // pop-up at 0.7 s and the result at 1.2 s. The name is taken by value so that the routine
    // keeps its own copy across the waits.
    Routine Open(std::string screen) {
        // Gives the menus time to finish starting. Real time is used so that the wait ends even if
        // the time scale is zero.
        co_await WaitForSecondsRealtime{0.2f};
        if (!controller)
            co_return;
        auto& player = Player::ProgressManager::playerData();
        // Changes the live player data before the shop opens, so that the shop finds no videos
        // left. The time is set 10800 + 1500 + 9 = 12309 seconds ahead, which gives the countdown
        // hours, minutes and seconds to show.
        if (screen == "shop-used") {
            player.RewardVideoCount = 0;
            player.RewardCoinsLastTime =
                Player::ProgressManager::GetNowTimestampSeconds() + 3 * 3600 + 25 * 60 + 9;
        }
        if (screen.starts_with("shop"))
            controller->GoToShop();
        if (screen == "shop-waiting" || screen == "shop-result") {
            co_await WaitForSecondsRealtime{0.5f};
            controller->ShowProccesingPopUp();
        }
        if (screen == "shop-result") {
            co_await WaitForSecondsRealtime{0.5f};
            // Reports a successful purchase without playing a video. The amount is the shop's own
            // reward, 50, or 0 when the shop component is gone.
            controller->OnShopPurchase(true, shop ? shop->_adRewadInfo.RewardAmount : 0);
        }
        // The about page is reached through the settings too, so that the screen behind the pop-up
        // is the one a player would see.
        if (screen.starts_with("settings") || screen == "about")
            controller->GoToSettingsScreen();
        if (screen == "settings-off" && settings && settings->_musicToggle)
            settings->_musicToggle->ChangeState();
        if (screen == "about" && popUp) {
            co_await WaitForSecondsRealtime{0.5f};
            popUp->ShowAboutUi();
        }
        if (screen.starts_with("comic")) {
            // Cleared before the comic is shown, so that a skip remembered from earlier does not
            // affect this run.
            player.Settings.ComicSkiped = false;
            controller->ShowComicScreen();
        }
        if (screen == "comic-second" || screen == "comic-waiting") {
            // Checks once per frame until the next button is active, which marks the end of the
            // first part; only then is the button's operation called, as a press would.
            while (comic && !(comic->_nextButton && comic->_nextButton->activeSelf()))
                co_await NextFrame{};
            comic->GoToMainScene();
        }
        if (screen == "comic-waiting" && comic) {
            co_await WaitForSecondsRealtime{1.2f};
            // The spinner's look: next on the last part while the run scene is still held back.
            comic->_spinner->SetActive(true);
            comic->_nextButton->SetActive(false);
        }
        if (screen == "more-games")
            controller->GoToMoreGames();
        if (screen.starts_with("leaderboard"))
            controller->GoToLeaderbordScreen();
        if (screen == "leaderboard-own") {
            // Scrolled to the player's own row, two rows below the top of the list.
            Ref<LeaderbordScreen> board = GameObject::FindObjectOfType<LeaderbordScreen>();
            while (board && (board->view() == LeaderbordScreen::View::Loading || board->isAnimating()))
                co_await NextFrame{};
            co_await NextFrame{};
            // Because one branch creates an empty vector, the expression yields a temporary that
            // the reference keeps alive for the rest of the block. Without a board the list is
            // empty, so the loop below never touches the board.
            const auto& rows = board ? board->items() : std::vector<Ref<LeaderbordObj>>{};
            // The player's own row is the one whose _playerBg is enabled. Row 7 scrolls by 7 - 2 =
            // 5, while rows 0 and 1 give a negative amount, since two rows cannot stand above
            // them.
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i] && rows[i]->_playerBg && rows[i]->_playerBg->enabled())
                    board->ScrollBy(static_cast<float>(i) - 2.0f);
        }
    }
};

} // namespace

// Has to be called before the command line is parsed. The list of names in the help text is built
// from kScreens, so a new entry appears there by itself, but it opens something only if Open
// handles it.
void RegisterFrontendScreenOptions() {
    ExtraOption option;
    option.name = "--menu-screen";
    option.valueName = "NAME";
    std::string names;
    for (std::string_view n : kScreens)
        names += (names.empty() ? "" : ", ") + std::string(n);
    option.help = "open a menu screen by itself after the menus start: " + names;
    // An empty result means the value was accepted; any other text is the error message. The match
    // is exact, so "shops" is refused and OpenAtStart() stays as it was.
    option.apply = [](std::string_view v) -> std::string {
        for (std::string_view n : kScreens)
            if (n == v) {
                OpenAtStart() = std::string(v);
                return {};
            }
        return "needs one of the menu screens, not '" + std::string(v) + "'";
    };
    CommandLine::AddOption(option);
}

// Call this after the command line has been read, with a controller that already sits on an
// object. The controller's five screen fields are set only at the end, so its operations must not
// run while the screens are being built.
void BuildFrontendScreens(Transform& root, FrontendUIController& controller) {
    ShopScreen* shop = BuildShop(root, controller);
    MoreGamesScreen* moreGames = BuildMoreGames(root, controller);
    // The pop-up's object exists before the settings bind the about controls to it; it is moved
    // to the end of the canvas so that it draws over every screen.
    ComicScreen* comic = BuildComic(root, controller);
    FrontendPopUpScreen* popUp = BuildPopUp(root);
    SettingScreen* settings = BuildSettings(root, controller, *popUp);
    popUp->transform().SetAsLastSibling();
    controller._shopScreen = shop;
    controller._settingsScreen = settings;
    controller._moreGamesScreen = moreGames;
    controller._comicScreen = comic;
    controller._popUpScreen = popUp;
    if (!OpenAtStart().empty()) {
        // Sits on the controller's own object. Its fields are filled right after it is added, and
        // the routine first reads them after its opening wait.
        auto* opener = controller.gameObject().AddComponent<MenuScreenOpener>();
        opener->controller = &controller;
        opener->shop = shop;
        opener->popUp = popUp;
        opener->comic = comic;
        opener->settings = settings;
    }
}
