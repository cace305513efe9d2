/*
 * Builds the main menu scene in code: the world behind it, with camera, backdrop and hero figures,
 * and one canvas whose layers are the screens. BuildFrontendScene creates the FrontendUIController
 * first, because the screen builders bind their buttons to its operations by name, and then gives
 * it the finished screens. The main and skins screens start hidden, and the controller's start
 * brings up the main one. The skins screen is the most involved part: its cards are interface
 * rectangles, but the cats on them are world objects that follow those rectangles, and a
 * SkinChooser moves the whole row.
 */
#include "game/scenes/FrontendSceneBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundSystem.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/autopilot/MenuAutopilot.h"
#include "game/menus/FrontendFocus.h"
#include "game/menus/FrontendSkinsUIController.h"
#include "game/menus/FrontendUIController.h"
#include "game/menus/LabelCoins.h"
#include "game/menus/LeaderbordScreen.h"
#include "game/menus/MainMenuSkinChanger.h"
#include "game/menus/MainScreen.h"
#include "game/menus/MenuKit.h"
#include "game/menus/RectFollower.h"
#include "game/menus/SkinCardLook.h"
#include "game/menus/SkinCatalogue.h"
#include "game/menus/SkinChooser.h"
#include "game/menus/SkinChooserObject.h"
#include "game/menus/SkinObject.h"
#include "game/menus/SkinsNotice.h"
#include "game/menus/SkinsScreen.h"
#include "game/menus/UIScreen.h"
#include "game/menus/WorldTapArea.h"
#include "game/player/ProgressManager.h"
#include "game/scenes/FrontendScreensBuilder.h"
#include "game/scenes/LeaderbordScreenBuilder.h"
#include "game/scenes/SceneParts.h"

#include <string>

using namespace engine;
using ZorvGames::InnerPlayer::CharacterSkin;

namespace {

constexpr Vector2 kCentre{0.5f, 0.5f};

/// A figure of the hero in a skin, idling.
Armature* HeroFigure(Transform& parent, const std::string& name, CharacterSkin skin, Vector3 local,
                     float scale, int order) {
    GameObject* go = Child(parent, name.c_str(), local);
    go->transform().SetLocalScale({scale, scale, 1.0f});
    auto* figure = go->AddComponent<Armature>();
    figure->Load("armatures/Hero.json", SkinCatalogue::SkinName(skin));
    figure->SetSortingOrder(order);
    figure->Play("Idle");
    return figure;
}

/// A layer of the menu canvas that fades in with its animator.
Canvas* Layer(Transform& root, const char* name, const char* animator) {
    Canvas* layer = MenuKit::MakeLayer(root, name);
    // Every layer gets a CanvasGroup, but an Animator only when a controller path is passed. Code
    // that reads GetComponent<Animator>() from a layer, as both screens below do, depends on a
    // path having been given.
    layer->gameObject().AddComponent<CanvasGroup>();
    if (animator != nullptr)
        layer->gameObject().AddComponent<Animator>()->LoadController(animator);
    return layer;
}

/// The main screen: the run button, the row of round buttons, the best score and the coins.
MainScreen* BuildMainScreen(Transform& root, FrontendUIController& controller, GameObject& background,
                            GameObject& heroes, Button*& runButtonOut) {
    Canvas* menu = Layer(root, "MainMenu", "animators/menu_main_screen.json");
    Transform& m = menu->transform();
    MenuKit::MakeImage(m, "Logo", "ui/logo.svg", {0.5f, 1.0f}, {-250.0f, -24.0f}, {260.0f, 150.0f});
    MenuKit::MakeLabel(m, "Title", {0.5f, 1.0f}, {120.0f, -34.0f}, {560.0f, 130.0f}, 104,
                       TextAnchor::MiddleCenter, "PawBolt");

    Button* run = MenuKit::MakeButton(m, "RunButton", "RUN", kCentre, {430.0f, -40.0f}, {560.0f, 190.0f}, 88);
    // Into the run past the intro comic (straight to the run once the comic was skipped).
    run->BindOperation(controller, "ShowComicScreen");
    run->gameObject().AddComponent<Animator>()->LoadController("animators/menu_run_button.json");
    runButtonOut = run;

    RectTransform* row = MenuKit::MakeRect(m, "Buttons", {0.5f, 0.0f}, {0.0f, 36.0f}, {1100.0f, 180.0f});
    struct Round {
        const char* name;
        const char* icon;
        const char* operation;
        bool ready; // its screen exists
    };
    const Round rounds[] = {{"SkinsButton", "skins", "GoToSkinsScreen", true},
                            {"ShopButton", "shop", "GoToShop", true},
                            {"LeaderboardButton", "leaderboard", "GoToLeaderbordScreen", true},
                            {"SettingsButton", "settings", "GoToSettingsScreen", true},
                            {"MoreGamesButton", "more_games", "GoToMoreGames", true}};
    // Five buttons 220 apart, centred on the row: -440, -220, 0, 220, 440. A sixth would need the
    // start moved to -550 and a row wider than 1100.
    float x = -440.0f;
    for (const Round& r : rounds) {
        Button* b = MenuKit::MakeIconButton(row->transform(), r.name, r.icon, kCentre, {x, 0.0f});
        // Operations are bound by name, so a misspelt one is not caught by the compiler; the names
        // in the table have to match what the controller offers.
        b->BindOperation(controller, r.operation);
        b->SetInteractable(r.ready);
        x += 220.0f;
    }

    // A layer of its own, without an animator, so it can be shown and hidden apart from the menu
    // layer.
    Canvas* scoreItem = Layer(root, "ScoreItem", nullptr);
    Transform& s = scoreItem->transform();
    Image* best = MenuKit::MakePanel(s, "BestPanel", {0.0f, 1.0f}, {40.0f, -36.0f}, {380.0f, 160.0f});
    MenuKit::MakeLabel(best->transform(), "BestCaption", {0.5f, 1.0f}, {0.0f, -18.0f}, {320.0f, 50.0f}, 38,
                       TextAnchor::MiddleCenter, "BEST");
    Text* score = MenuKit::MakeLabel(best->transform(), "BestScore", {0.5f, 0.0f}, {0.0f, 28.0f},
                                     {340.0f, 80.0f}, 66, TextAnchor::MiddleCenter, "0");
    Text* coins = MenuKit::MakeCoinCounter(s, "Coins", {1.0f, 1.0f}, {-40.0f, -50.0f});

    // The component sits on the canvas root and not on the menu layer, so switching a layer off
    // does not touch it.
    auto* screen = root.gameObject().AddComponent<MainScreen>();
    screen->_background = &background;
    screen->_zezudSkins = &heroes;
    screen->_mainScreen = menu;
    screen->_scoreItem = scoreItem;
    screen->_screenAnimator = menu->GetComponent<Animator>();
    screen->_runButtonAnimator = run->GetComponent<Animator>();
    screen->_animatorTriggers = {"PopIn", "Bounce"};
    screen->_scoreText = score;
    screen->_coinsText = coins;
    // Hidden until the controller's start shows it.
    menu->SetEnabled(false);
    // The two layers only have their canvas disabled, which leaves their objects active, whereas
    // the backdrop and the heroes are world objects outside the canvas and are deactivated whole.
    // The skin figures are added to the heroes object later, while it is inactive.
    scoreItem->SetEnabled(false);
    background.SetActive(false);
    heroes.SetActive(false);
    return screen;
}

/// One carousel card: its slot in the content, the visual part with the title, the price, the
/// worn mark and the button, and the world figure with its card back that follows the visual part.
SkinChooserObject* BuildCard(Transform& content, const SkinCatalogue::Entry& entry, SkinChooser& chooser) {
    const std::string skinName = SkinCatalogue::SkinName(entry.Skin);
    // The slot is what the grid positions and sizes. Everything visible goes on its child Visual,
    // which the card receives as ScaleObj and can scale without the grid undoing it or the
    // neighbouring slots moving.
    RectTransform* slot = RectTransform::Create("Card" + skinName, &content);
    slot->SetPivot(kCentre);
    auto* card = slot->gameObject().AddComponent<SkinChooserObject>();
    auto* skinObject = slot->gameObject().AddComponent<SkinObject>();
    skinObject->Skin = entry.Skin;

    RectTransform* visual =
        MenuKit::MakeRect(slot->transform(), "Visual", kCentre, {0.0f, 0.0f}, FrontendTuning::cardSize);
    Transform& v = visual->transform();
    MenuKit::MakeLabel(v, "Title", {0.5f, 1.0f}, {0.0f, -26.0f}, {400.0f, 70.0f}, 50,
                       TextAnchor::MiddleCenter, entry.Title);

    // The button has no caption of its own: it carries two children, the price and WEAR, and a
    // fresh card shows the price. WEAR and the WORN mark start inactive.
    Button* confirm = MenuKit::MakeButton(v, "Confirm", "", {0.5f, 0.0f}, {0.0f, 40.0f}, {340.0f, 124.0f});
    confirm->BindOperation(chooser, "ChooseSkin");
    confirm->SetNavigable(false); // like its mask, until the card is the middle one
    RectTransform* price =
        MenuKit::MakeRect(confirm->transform(), "Price", kCentre, {0.0f, 6.0f}, {300.0f, 80.0f});
    price->SetPivot(kCentre);
    MenuKit::MakeImage(price->transform(), "Coin", "ui/coin.svg", {0.0f, 0.5f}, {14.0f, 0.0f},
                       {70.0f, 70.0f});
    Text* priceText =
        MenuKit::MakeLabel(price->transform(), "PriceText", {1.0f, 0.5f}, {-20.0f, 0.0f}, {200.0f, 80.0f}, 52,
                           TextAnchor::MiddleCenter, std::to_string(entry.Price));
    Text* use = MenuKit::MakeLabel(confirm->transform(), "Use", kCentre, {0.0f, 6.0f}, {300.0f, 80.0f}, 52,
                                   TextAnchor::MiddleCenter, "WEAR");
    use->rectTransform()->SetPivot(kCentre);
    use->gameObject().SetActive(false);

    RectTransform* worn = MenuKit::MakeRect(v, "Worn", {0.5f, 0.0f}, {0.0f, 50.0f}, {320.0f, 100.0f});
    MenuKit::MakeImage(worn->transform(), "Tick", "ui/tick.svg", {0.0f, 0.5f}, {0.0f, 0.0f}, {90.0f, 90.0f});
    MenuKit::MakeLabel(worn->transform(), "WornText", {1.0f, 0.5f}, {0.0f, 0.0f}, {220.0f, 90.0f}, 50,
                       TextAnchor::MiddleCenter, "WORN");
    worn->gameObject().SetActive(false);
    RectTransform* video = MenuKit::MakeRect(v, "VideoPrice", {0.5f, 0.0f}, {0.0f, 40.0f}, {300.0f, 80.0f});
    video->gameObject().SetActive(false);

    // Over everything: keeps the pointer off the buttons of every card but the middle one.
    RectTransform* mask = MenuKit::MakeFill(v, "ButtonMask");
    mask->gameObject().AddComponent<Image>()->SetColor(Color::clear());

    // The figure stands in the world behind the interface, on its card back.
    GameObject* figureRoot = GameObject::Create("CardFigure" + skinName);
    auto* follow = figureRoot->AddComponent<RectFollower>();
    follow->target = visual;
    // The card's height in world units, at 100 interface units to one: a card 600 high would give
    // 6.
    follow->naturalHeight = FrontendTuning::cardSize.y / 100.0f;
    // The back is at sorting order 0 and the cat at 10, and the cat also stands slightly nearer
    // the camera, so it is drawn in front. Both stay above the menu backdrop at -100.
    GameObject* back = Child(figureRoot->transform(), "Back");
    SpriteRenderer* backSprite = AddSprite(*back, "ui/card_owned.svg", {0.5f, 0.5f}, 0);
    auto* look = back->AddComponent<SkinCardLook>();
    look->Skin = entry.Skin;
    look->back = backSprite;
    look->worn = Sprite::Load("art/ui/card_worn.svg");
    look->owned = Sprite::Load("art/ui/card_owned.svg");
    look->locked = Sprite::Load("art/ui/card_locked.svg");
    Armature* figure =
        HeroFigure(figureRoot->transform(), "Cat", entry.Skin, {0.1f, -1.05f, -0.1f}, 2.4f, 10);
    skinObject->Armature = figure;
    // The figure is not under the canvas, so disabling the skins layer does not hide it. It starts
    // inactive, and the card keeps _figureRoot so that it can be switched.
    figureRoot->SetActive(false);

    card->ThisRect = slot;
    card->ScaleObj = visual;
    card->_buttonMask = &mask->gameObject();
    card->_aramture = figure;
    card->_figureRoot = figureRoot;
    card->_choosenImage = &worn->gameObject();
    card->_confirmButton = &confirm->gameObject();
    card->_coinsPrice = &price->gameObject();
    card->_videoPrice = &video->gameObject();
    card->_useText = &use->gameObject();
    card->_priceText = priceText;
    // Copied, because entry refers into a catalogue that lives only as long as BuildFrontendScene
    // runs.
    card->Price = entry.Price;
    card->Skin = entry.Skin;
    return card;
}

/// The skins screen: title, back button, coins, the carousel with its arrows and the notice.
SkinsScreen* BuildSkinsScreen(Transform& root, FrontendUIController& controller,
                              const SkinCatalogue& catalogue, SkinChooser*& chooserOut) {
    Canvas* layer = Layer(root, "SkinsUI", "animators/menu_skins_screen.json");
    Transform& l = layer->transform();

    // The carousel first, so that the title, the arrows and the back button draw over it.
    RectTransform* carousel = MenuKit::MakeRect(l, "Carousel", kCentre, {0.0f, -30.0f}, {0.0f, 700.0f});
    // Anchored to the left and right edges, the rectangle takes its width from the parent, and the
    // width of 0 given above adds nothing to it.
    carousel->SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    carousel->SetPivot(kCentre);
    carousel->gameObject().AddComponent<Image>()->SetColor(Color::clear()); // takes drags and taps
    auto* scroll = carousel->gameObject().AddComponent<ScrollRect>();
    scroll->SetVertical(false);
    // Unrestricted lets the content travel as far as the first and last cards need to reach the
    // centre line; coming to rest on a card is left to the chooser.
    scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
    RectTransform* viewport = MenuKit::MakeFill(carousel->transform(), "Viewport");
    // This is 0 when the catalogue could not be loaded: the content then has no width and no
    // cards, and the max(1, n) below avoids a division by zero. With 4 skins the pivot is 0.125,
    // and a content x of minus two slots centres the card with index 2.
    const int n = static_cast<int>(catalogue.skins.size());
    RectTransform* content = RectTransform::Create("Content", &viewport->transform());
    content->SetAnchors(kCentre, kCentre);
    // The content's pivot sits half a slot in from its left edge: a content x of minus
    // (index x slot width) then puts that slot's middle on the carousel's centre line.
    content->SetPivot({0.5f / static_cast<float>(std::max(1, n)), 0.5f});
    content->SetSizeDelta({FrontendTuning::slotSize.x * static_cast<float>(n), FrontendTuning::slotSize.y});
    auto* grid = content->gameObject().AddComponent<GridLayoutGroup>();
    // One row of cells exactly one slot wide, with no spacing set, is what makes index x slot
    // width hold for the pivot above. Spacing between the cells would shift the cards off the
    // centre line.
    grid->SetCellSize(FrontendTuning::slotSize);
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount);
    grid->SetConstraintCount(1);
    scroll->SetContent(content);
    scroll->SetViewport(viewport);

    auto* chooser = carousel->gameObject().AddComponent<SkinChooser>();
    chooser->scrollRect = scroll;
    chooser->contentRect = content;
    chooser->viewPortRect = viewport;
    chooser->SkinsPosition = {FrontendTuning::neighbourOffset1, FrontendTuning::neighbourOffset2};
    chooser->positionChangeSpeed = 10;
    chooser->scaleSpeed = 10;
    chooser->snapSpeed = 4000.0f;
    // The chooser has to exist before the cards, since each confirm button is bound to it, and it
    // gets the list once all of them are built. The list keeps the catalogue's order, which is
    // also the order of the slots in the grid, so an index means the same card in both.
    std::vector<Ref<SkinChooserObject>> cards;
    for (const auto& entry : catalogue.skins)
        cards.emplace_back(BuildCard(content->transform(), entry, *chooser));
    chooser->skinObjects = cards;
    chooserOut = chooser;

    Image* titlePanel = MenuKit::MakePanel(l, "TitlePanel", {0.5f, 1.0f}, {0.0f, -28.0f}, {460.0f, 120.0f});
    MenuKit::MakeLabel(titlePanel->transform(), "Title", kCentre, {0.0f, 4.0f}, {420.0f, 100.0f}, 64,
                       TextAnchor::MiddleCenter, "SKINS")
        ->rectTransform()
        ->SetPivot(kCentre);
    Button* back =
        MenuKit::MakeIconButton(l, "SkinsBackButton", "back", {0.0f, 1.0f}, {36.0f, -24.0f}, 150.0f);
    // A single press carries two operations on two objects, bound in this order: the chooser saves
    // the choice, and the controller changes the screen.
    back->BindOperation(*chooser, "TrySaveSkin");
    back->BindOperation(controller, "GoToMainScreen");
    Text* coins = MenuKit::MakeCoinCounter(l, "Coins", {1.0f, 1.0f}, {-40.0f, -40.0f});
    coins->gameObject().AddComponent<LabelCoins>()->_coinsText = coins;

    Button* left = MenuKit::MakeIconButton(l, "CarouselLeft", "left", {0.0f, 0.5f}, {36.0f, -30.0f}, 130.0f);
    left->BindOperation(*chooser, "TapLeft");
    left->SetNavigable(false); // the left and right keys move the carousel themselves
    Button* right =
        MenuKit::MakeIconButton(l, "CarouselRight", "right", {1.0f, 0.5f}, {-36.0f, -30.0f}, 130.0f);
    right->BindOperation(*chooser, "TapRight");
    right->SetNavigable(false);

    Image* noticePanel = MenuKit::MakePanel(l, "NoticePanel", {0.5f, 0.0f}, {0.0f, 24.0f}, {1000.0f, 96.0f});
    Text* noticeText = MenuKit::MakeLabel(noticePanel->transform(), "NoticeText", kCentre, {0.0f, 4.0f},
                                          {960.0f, 80.0f}, 42, TextAnchor::MiddleCenter, "");
    noticeText->rectTransform()->SetPivot(kCentre);
    noticePanel->gameObject().SetActive(false);
    // The component sits on the layer and not on the panel it shows, because the panel starts
    // inactive and a component on it would be inactive too.
    auto* notice = layer->gameObject().AddComponent<SkinsNotice>();
    notice->panel = &noticePanel->gameObject();
    notice->label = noticeText;
    // A press that bought nothing says why.
    Ref<SkinChooser> chooserRef = chooser;
    chooser->SkinChanged.AddOwned(notice, [notice, chooserRef] {
        // The event alone does not tell a refusal from any other outcome, so the handler asks the
        // chooser and stays silent unless the last choice was refused.
        if (!chooserRef || !chooserRef->lastChoiceRefused())
            return;
        const auto& cardRef = chooserRef->skinObjects[static_cast<std::size_t>(chooserRef->selectedIndex())];
        const int price = cardRef ? cardRef->Price : 0;
        // A price of 500 with 320 coins reports 180 more needed. The max(1, ...) below keeps the
        // message from naming zero or a negative number, as it otherwise could for a missing card,
        // whose price counts as 0.
        const int missing = price - Player::ProgressManager::playerData().Currencies.Coins;
        notice->Show("Not enough coins: " + std::to_string(std::max(1, missing)) + " more needed");
    });

    auto* screen = layer->gameObject().AddComponent<SkinsScreen>();
    screen->_screenAnimator = layer->GetComponent<Animator>();
    screen->_skinsUI = layer;
    screen->_skins = cards;
    chooser->SkinsScreen = screen;
    layer->SetEnabled(false);

    auto* front = layer->gameObject().AddComponent<FrontendSkinsUIController>();
    front->_skinChooser = chooser;
    return screen;
}

/// Opens the skins screen once the menu has started, and moves the carousel.
class OpenSkinsOnStart final : public Component {
public:
    Ref<FrontendUIController> controller;
    Ref<SkinChooser> chooser;
    int taps = 0;
    void Start() override {
        if (controller)
            controller->GoToSkinsScreen();
        // Comes after the screen has been opened. With 0 taps the carousel is left where it is,
        // and if either reference is empty only its own step is skipped.
        if (chooser && taps != 0)
            chooser->Taped(taps);
    }
};

} // namespace

void BuildFrontendScene(Scene&) {
    // The menu is built even when the catalogue fails to load: the error is logged, and a windowed
    // run goes on with an empty carousel. A headless run asks to quit with code 1 instead, so that
    // the script that started it sees a failure.
    auto catalogue = SkinCatalogue::Load();
    if (!catalogue.ok()) {
        Log::Error("Frontend: " + catalogue.error());
        if (Application::isHeadless())
            Application::Quit(1);
    }
    const SkinCatalogue skins = catalogue.ok() ? catalogue.value() : SkinCatalogue{};

    // A run leaves its speed-up (or a pause) in the global time scale; the menus run at 1.
    Time::SetTimeScale(1.0f);
    // A sound system may already exist when the menu is built, so one is made only if there is
    // none.
    if (!Zorv::Audio::Hidden::SoundSystem::isExist())
        GameObject::Create("SoundSystem")->AddComponent<Zorv::Audio::Hidden::SoundSystem>();
    Zorv::Audio::SoundsAndMusicHolder::CreateForScene("Frontend");

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(FrontendTuning::cameraSize);
    camera->SetBackgroundColor(Color::FromBytes(110, 127, 216));

    // The world: the rooftop backdrop and the hero in every skin (the worn one shows).
    GameObject* background = GameObject::Create("Background");
    background->transform().SetPosition({0.0f, 0.0f, 50.0f});
    AddSprite(*background, "ui/menu_backdrop.svg", {0.5f, 0.5f}, -100);
    GameObject* heroes = GameObject::Create("ZezudSkins");
    heroes->transform().SetPosition({FrontendTuning::heroAt.x, FrontendTuning::heroAt.y, 0.0f});
    heroes->transform().SetLocalScale({FrontendTuning::heroScale, FrontendTuning::heroScale, 1.0f});
    auto* tap = heroes->AddComponent<WorldTapArea>();
    tap->size = {1.3f, 1.2f};
    tap->offset = {0.05f, 0.55f};

    Canvas* canvas = MenuKit::MakeCanvas("Menu", 0);
    Transform& root = canvas->transform();
    auto* controller = canvas->gameObject().AddComponent<FrontendUIController>();

    Button* runButton = nullptr;
    MainScreen* main = BuildMainScreen(root, *controller, *background, *heroes, runButton);
    // The tap area lies in the world and not in a layer, so the handler itself checks that the
    // main screen is up. The screen is captured as a Ref and tested before use.
    tap->onTap.AddOwned(main, [screen = Ref<MainScreen>(main)] {
        if (screen && screen->isShown())
            screen->PlayZezudMurrrAnimation();
    });
    std::vector<Ref<SkinObject>> catSkins;
    // Walks the CharacterSkin values 0 to 3 by number and not through the catalogue, so the heroes
    // exist even when the catalogue failed to load. A fifth skin needs the bound raised. All four
    // figures stand on the same spot, which is why only one of them should show at a time.
    for (int s = 0; s < 4; ++s) {
        const auto skin = static_cast<CharacterSkin>(s);
        Armature* figure =
            HeroFigure(heroes->transform(), SkinCatalogue::SkinName(skin), skin, {0, 0, 0}, 1.0f, 20);
        auto* entry = figure->gameObject().AddComponent<SkinObject>();
        entry->Skin = skin;
        entry->Armature = figure;
        catSkins.emplace_back(entry);
    }
    auto* changer = heroes->AddComponent<MainMenuSkinChanger>();
    changer->_mainScreen = main;
    changer->CatSkins = catSkins;

    SkinChooser* chooser = nullptr;
    SkinsScreen* skinsScreen = BuildSkinsScreen(root, *controller, skins, chooser);

    // These have to be set before the controller starts, since its start shows the main screen.
    controller->_mainScreen = main;
    controller->_skinsScreen = skinsScreen;
    LeaderbordScreen* leaderbord = BuildLeaderbordScreen(root, *controller);
    controller->_leaderBordScreen = leaderbord;
    BuildFrontendScreens(root, *controller);

    auto* navigator = canvas->gameObject().AddComponent<FocusNavigator>();
    navigator->firstSelected = runButton;
    auto* focus = canvas->gameObject().AddComponent<FrontendFocus>();
    focus->navigator = navigator;
    focus->controller = controller;
    focus->runButton = runButton;
    focus->skinsScreen = skinsScreen;
    focus->chooser = chooser;
    focus->leaderbordScreen = leaderbord;

    MenuAutopilot::EnsureForAutoplay();
}

void BuildFrontendSkinsGallery(Scene& scene, int taps) {
    BuildFrontendScene(scene);
    auto* opener = GameObject::Create("OpenSkins")->AddComponent<OpenSkinsOnStart>();
    // BuildFrontendScene returns nothing, so its parts are looked up by type, which relies on the
    // scene having one of each. The screen is not opened here but in the opener's Start, which
    // needs these fields filled in first.
    opener->controller = GameObject::FindObjectOfType<FrontendUIController>(true);
    opener->chooser = GameObject::FindObjectOfType<SkinChooser>(true);
    opener->taps = taps;
}
