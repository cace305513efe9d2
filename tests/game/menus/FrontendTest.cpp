/*
 * Drives the menu scene as a player would, through buttons, keys, pointer input and the autopilot,
 * and checks screens, the skin carousel, buying, and the way into a run and back.
 * FrontendUIController switches the screens, SkinChooser moves the selection between cards, and a
 * press on the chosen card changes the shared ProgressManager record, which the main screen and
 * the run's hero then read. The helpers of FrontendTest load the scene, wait for the carousel to
 * settle and press the selected card. A last test parses skin lists on their own, without a scene.
 */
#include "engine/anim/Armature.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Transform.h"
#include "engine/io/Paths.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/autopilot/MenuAutopilot.h"
#include "game/character/CharacterState.h"
#include "game/menus/FrontendUIController.h"
#include "game/menus/MainScreen.h"
#include "game/menus/SkinCatalogue.h"
#include "game/menus/SkinChooser.h"
#include "game/menus/SkinChooserObject.h"
#include "game/menus/SkinsNotice.h"
#include "game/menus/SkinsScreen.h"
#include "game/run/UIController.h"
#include "tests/game/menus/MenuSceneTest.h"

#include <cmath>

using namespace engine;
using Player::ProgressManager;
using ZorvGames::InnerPlayer::CharacterSkin;

namespace {

class FrontendTest : public MenuSceneTest {
protected:
    // The load and the first frame are separate steps so that a test can attach listeners between
    // them, as the first carousel test does.
    void LoadFrontend() {
        ASSERT_TRUE(SceneManager::LoadSceneNow("Frontend"));
        LoadFrontendFound();
    }
    /// After the menu scene was loaded: its first frame, and its parts.
    void LoadFrontendFound() {
        Application::RunFrame();
        controller = GameObject::FindObjectOfType<FrontendUIController>();
        chooser = GameObject::FindObjectOfType<SkinChooser>(true);
        main = GameObject::FindObjectOfType<MainScreen>(true);
        skins = GameObject::FindObjectOfType<SkinsScreen>(true);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(chooser, nullptr);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(skins, nullptr);
    }
    // The carousel ignores nothing by accident here: the wait lasts until tapLocked is cleared,
    // which marks the end of its movement. Positions read before that would be those of a card
    // still sliding.
    void OpenSkins() {
        ButtonNamed("SkinsButton")->Submit();
        ASSERT_TRUE(RunUntil([this] { return !chooser->tapLocked(); }, 600)) << "the carousel settles";
    }
    /// The selected card's middle minus the carousel's centre line, in screen pixels.
    float OffCentre() const {
        // A positive result means the card is right of the centre line, a negative one left of it.
        const auto* card = chooser->skinObjects[static_cast<std::size_t>(chooser->selectedIndex())].get();
        return card->ThisRect->screenRect().center().x - chooser->viewPortRect->screenRect().center().x;
    }
    float ScaleOf(int index) const {
        // The scale sits on the card's inner ScaleObj, not on the card object itself.
        return chooser->skinObjects[static_cast<std::size_t>(index)]->ScaleObj->transform().localScale().x;
    }
    /// Moves the selection to a skin's card.
    void TapTo(CharacterSkin skin) {
        for (int i = 0; i < static_cast<int>(chooser->skinObjects.size()); ++i)
            if (Card(i)->Skin == skin)
                chooser->Taped(i - chooser->selectedIndex());
    }
    /// The armature of the run's hero.
    static Armature* RunHeroFigure() {
        // Gives null if the hero has no Figure child or the child no armature, so callers can
        // assert on it.
        Transform* figure = CharacterState::Instance()->transform().Find("Figure");
        return figure != nullptr ? figure->gameObject().GetComponent<Armature>() : nullptr;
    }
    SkinChooserObject* Card(int index) const {
        return chooser->skinObjects[static_cast<std::size_t>(index)].get();
    }
    // Works only on the selected card, so the carousel must have settled on the wanted one first.
    // The frame afterwards lets the press take effect.
    void PressChoose() {
        auto* confirm = Card(chooser->selectedIndex())->_confirmButton->GetComponent<Button>();
        ASSERT_TRUE(confirm->Submit());
        Application::RunFrame();
    }

    FrontendUIController* controller = nullptr;
    SkinChooser* chooser = nullptr;
    MainScreen* main = nullptr;
    SkinsScreen* skins = nullptr;
};

// Checks the parts of each screen as well as its isShown flag, since the canvases, the background
// and the figures of the cards are switched separately and one could be left behind.
TEST_F(FrontendTest, GoToOperationsShowOneScreenAtATimeAndTheCurrentOneAgainReplaysIt) {
    LoadFrontend();
    EXPECT_EQ(controller->currentScreen(), main);
    EXPECT_TRUE(main->isShown());
    EXPECT_TRUE(main->_mainScreen->enabled());
    EXPECT_TRUE(main->_background->activeSelf());
    EXPECT_FALSE(skins->isShown());
    EXPECT_FALSE(skins->CanvasIsActive());

    controller->GoToSkinsScreen();
    EXPECT_EQ(controller->currentScreen(), skins);
    EXPECT_FALSE(main->isShown());
    EXPECT_FALSE(main->_mainScreen->enabled());
    EXPECT_FALSE(main->_scoreItem->enabled());
    EXPECT_FALSE(main->_background->activeSelf());
    EXPECT_TRUE(skins->CanvasIsActive());
    EXPECT_TRUE(Card(0)->_figureRoot->activeSelf()) << "the cards' figures come with the screen";

    // The current screen again: hidden and shown once more.
    controller->GoToSkinsScreen();
    // Hiding and showing the same screen must end with it shown; stopping after the hide would
    // leave no screen at all.
    EXPECT_TRUE(skins->isShown());
    controller->GoToMainScreen();
    EXPECT_TRUE(main->isShown());
    EXPECT_FALSE(skins->isShown());
    EXPECT_FALSE(Card(0)->_figureRoot->activeSelf());
    // A screen of a later issue is an empty slot: switching to it hides the main screen.
    controller->GoToSettingsScreen();
    EXPECT_FALSE(main->isShown());
    EXPECT_NE(controller->currentScreen(), main);
    controller->GoToMainScreen();
    EXPECT_TRUE(main->isShown());
}

TEST_F(FrontendTest, TheMainScreenShowsTheRecordAndTheHeroPurrsOnceUntilHeIsIdleAgain) {
    // The record is filled before the scene loads, so the labels checked first show what the
    // screen reads when it starts. The coins added later (77 and 3 make 80) test the update of a
    // label that is already there.
    ProgressManager::playerData().HighScore = 4321;
    ProgressManager::AddCoins(77);
    ProgressManager::playerData().Settings.CurrentSkin = static_cast<int>(CharacterSkin::HeroCat);
    ProgressManager::playerData().AddNewSkin(CharacterSkin::HeroCat);
    LoadFrontend();
    EXPECT_EQ(main->_scoreText->text(), "4321");
    EXPECT_EQ(main->_coinsText->text(), "77");
    ProgressManager::AddCoins(3);
    EXPECT_EQ(GameObject::Find("SkinsUI")
                  ->transform()
                  .Find("Coins")
                  ->Find("Count")
                  ->gameObject()
                  .GetComponent<Text>()
                  ->text(),
              "80")
        << "the coins label follows every change";
    ASSERT_NE(main->zezudArmature(), nullptr);
    EXPECT_EQ(main->zezudArmature()->skin(), "HeroCat") << "the hero on the main screen wears the worn skin";
    EXPECT_TRUE(main->zezudArmature()->gameObject().activeInHierarchy());

    // A click on the hero, through the same pointer input a player's finger makes.
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 heroAt = main->_zezudSkins->transform().position();
    // Aims 1.2 units above the hero's origin, which puts the pointer on his body, and converts the
    // point through the camera so that it does not depend on the screen size.
    const Vector3 onHero = camera->WorldToScreenPoint({heroAt.x + 0.1f, heroAt.y + 1.2f, heroAt.z});
    // The pointer is moved there before the click, as it would be with a real mouse.
    Input::InjectMouseMove({onHero.x, onHero.y});
    Input::InjectClick({onHero.x, onHero.y});
    Application::RunFrame();
    EXPECT_TRUE(main->purring());
    EXPECT_EQ(main->zezudArmature()->lastAnimationState().name, "Hit_action");
    main->PlayZezudMurrrAnimation(); // a second tap while purring changes nothing
    // The hit animation is over within 0.7 s. If the second tap had started it again, the state
    // would be the same but later, so the limit is kept tight.
    Seconds(0.7f);
    EXPECT_FALSE(main->purring());
    EXPECT_EQ(main->zezudArmature()->lastAnimationState().name, "Idle");
    // The run button's shake waits 5 to 9 whole seconds.
    EXPECT_GE(main->runButtonAnimationDelay(), 5.0f);
    EXPECT_LE(main->runButtonAnimationDelay(), 9.0f);
    // A value equal to its own floor has no fraction.
    EXPECT_EQ(main->runButtonAnimationDelay(), std::floor(main->runButtonAnimationDelay()));
}

class CarouselTest : public FrontendTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        // The size must be set before the base SetUp, which brings up the screen with it.
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
        FrontendTest::SetUp();
    }
};

TEST_P(CarouselTest, TheWornSkinStartsSecondAndTheCarouselSnapsOntoEachSelectedCard) {
    ProgressManager::playerData().Settings.CurrentSkin = static_cast<int>(CharacterSkin::MainCat);
    // The scene is loaded without its first frame, because the carousel names its target in that
    // frame and the listener below has to be there to count it.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Frontend"));
    chooser = GameObject::FindObjectOfType<SkinChooser>(true);
    ASSERT_NE(chooser, nullptr);
    // Starts on a skin other than the worn one, so the later comparison can only pass if the event
    // really delivered MainCat.
    CharacterSkin target = CharacterSkin::WendyCat;
    int targets = 0;
    chooser->TargetChanged.Add([&](CharacterSkin s) {
        target = s;
        ++targets;
    });
    LoadFrontendFound();
    const int n = static_cast<int>(chooser->skinObjects.size());
    ASSERT_EQ(n, 4);
    EXPECT_EQ(Card(1)->Skin, CharacterSkin::MainCat);
    EXPECT_EQ(Card(1)->transform().GetSiblingIndex(), 1);
    OpenSkins();
    // Still one after the screen has opened and settled: opening it does not name the target
    // again.
    EXPECT_EQ(targets, 1);
    EXPECT_EQ(target, CharacterSkin::MainCat) << "the first frame names the worn skin";
    EXPECT_NEAR(OffCentre(), 0.0f, 0.5f);
    // The scales ease towards their goals, so they get a second. The goals depend on the distance
    // from the selected card: 1 for itself, 0.6 for the next, 0.28 for two away.
    Seconds(1.0f);
    EXPECT_NEAR(ScaleOf(1), 1.0f, 0.01f);
    EXPECT_NEAR(ScaleOf(0), 0.6f, 0.01f);
    EXPECT_NEAR(ScaleOf(2), 0.6f, 0.01f);
    EXPECT_NEAR(ScaleOf(3), 0.28f, 0.01f);
    // The neighbours' cards are pushed aside, mirrored on the left.
    EXPECT_NEAR(Card(0)->ScaleObj->anchoredPosition().x, -chooser->SkinsPosition[0].x, 1.0f);
    EXPECT_NEAR(Card(2)->ScaleObj->anchoredPosition().x, chooser->SkinsPosition[0].x, 1.0f);

    // To the first card, then one further left than there is: the selection stays at 0.
    chooser->Taped(-1);
    chooser->Taped(-1);
    EXPECT_EQ(chooser->selectedIndex(), 0);
    Application::RunFrame();
    // Compared exactly, unlike the eased values above, because a far card has no way to go: it was
    // already at 0.28 two cards away and that is also the scale for three.
    EXPECT_EQ(ScaleOf(3), 0.28f) << "three cards away: the smallest scale at once";
    ASSERT_TRUE(RunUntil([this] { return !chooser->tapLocked(); }, 600));
    EXPECT_NEAR(OffCentre(), 0.0f, 0.5f);
    EXPECT_EQ(target, Card(0)->Skin);

    // The right key moves the carousel (the focus stays on the cards' buttons).
    Key(KeyCode::RightArrow);
    Key(KeyCode::RightArrow);
    Key(KeyCode::RightArrow);
    Key(KeyCode::RightArrow);
    EXPECT_EQ(chooser->selectedIndex(), n - 1) << "and stops at the last card";
    ASSERT_TRUE(RunUntil([this] { return !chooser->tapLocked(); }, 600));
    EXPECT_NEAR(OffCentre(), 0.0f, 0.5f);
    Seconds(1.0f);
    EXPECT_NEAR(ScaleOf(n - 1), 1.0f, 0.01f);
    EXPECT_NEAR(ScaleOf(n - 2), 0.6f, 0.01f);
    // Only the middle card's button can be pressed.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Card(i)->_buttonMask->activeSelf(), i != n - 1) << i;
    // Every card is on the screen's height, and the middle one inside its width.
    const Rect middle = Card(n - 1)->ScaleObj->screenRect();
    EXPECT_GE(middle.xMin(), 0.0f);
    EXPECT_LE(middle.xMax(), static_cast<float>(screenWidth));
    EXPECT_GE(middle.yMin(), 0.0f);
    EXPECT_LE(middle.yMax(), static_cast<float>(screenHeight));
}

// Follows a drag made of separate frames, then a single tap, and expects each to move the
// selection by exactly one card.
TEST_P(CarouselTest, ASwipeMovesTheSelectionOneCardTheOtherWay) {
    LoadFrontend();
    OpenSkins();
    const int start = chooser->selectedIndex();
    // A short drag to the left (less than half a card): the card on the right comes to the middle.
    const Vector2 from{screenWidth * 0.62f, screenHeight * 0.5f};
    const Vector2 to{screenWidth * 0.54f, screenHeight * 0.5f};
    Input::InjectMouseMove(from);
    Input::InjectMouseButton(0, true, from);
    Application::RunFrame();
    // The pointer travels in six steps with a frame for each, so the carousel sees a movement and
    // not one jump.
    for (int i = 1; i <= 6; ++i) {
        Input::InjectMouseMove(from + (to - from) * (static_cast<float>(i) / 6.0f));
        Application::RunFrame();
    }
    Input::InjectMouseButton(0, false, to);
    Application::RunFrame();
    // The selection has already changed in the frame of the release, while the card itself still
    // slides to the middle.
    EXPECT_EQ(chooser->selectedIndex(), start + 1);
    ASSERT_TRUE(RunUntil([this] { return !chooser->tapLocked(); }, 900));
    EXPECT_NEAR(OffCentre(), 0.0f, 0.5f);
    // A tap on the left side of the screen moves one card left.
    Application::RunFrames(30);
    const Vector2 left{screenWidth * 0.08f, screenHeight * 0.5f};
    Input::InjectMouseMove(left);
    Input::InjectClick(left);
    Application::RunFrame();
    // Back at the start: one swipe right and one tap left cancel out, which also shows that the
    // tap moved a single card.
    EXPECT_EQ(chooser->selectedIndex(), start);
}

// One common wide screen and one much wider, since the centring and the card offsets depend on the
// shape of the screen.
INSTANTIATE_TEST_SUITE_P(Screens, CarouselTest,
                         ::testing::Values(std::pair<int, int>{1280, 720}, std::pair<int, int>{2520, 1080}),
                         [](const auto& info) {
                             // Names each case after its size, such as 1280x720; test names may
                             // hold only letters, digits and underscores, so the x stands between
                             // the numbers.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// Goes through the three results of the confirm button in turn: too few coins, a purchase, and
// wearing a skin already owned. Two listeners tell a partial save, which names a field, from a
// full one.
TEST_F(FrontendTest, BuyingTakesTheCoinsOnlyWhenTheyCoverThePriceAndWearingAnOwnedSkinIsFree) {
    // Skin 0 is MainCat, and the worn skin is placed on card 1, so one step to the right selects
    // card 2.
    ProgressManager::playerData().Settings.CurrentSkin = 0;
    LoadFrontend();
    std::vector<std::string> parts;
    ProgressManager::OnDataPartChanged.Add(
        [&parts](const Player::DataPart& p) { parts.push_back(p.FieldName); });
    int fullSaves = 0;
    ProgressManager::OnDataChanged.Add([&fullSaves](const ProgressManager::PlayerData&) { ++fullSaves; });
    OpenSkins();
    // Card 2 is the first locked skin to the right of the worn one.
    chooser->Taped(1);
    ASSERT_TRUE(RunUntil([this] { return !chooser->tapLocked(); }, 600));
    SkinChooserObject* card = Card(2);
    const CharacterSkin skin = card->Skin;
    ASSERT_FALSE(ProgressManager::playerData().CheckOwnedSkin(skin));
    ASSERT_GT(card->Price, 0);

    // Not enough coins: nothing is bought, and the screen says why.
    ProgressManager::AddCoins(card->Price - 1);
    // Drops what adding the coins has reported, so the count below covers only the press and the
    // leaving.
    parts.clear();
    PressChoose();
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, card->Price - 1);
    EXPECT_FALSE(ProgressManager::playerData().CheckOwnedSkin(skin));
    EXPECT_EQ(ProgressManager::playerData().Settings.CurrentSkin, 0);
    auto* notice = GameObject::FindObjectOfType<SkinsNotice>(true);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->shown());
    EXPECT_EQ(notice->label->text(), "Not enough coins: 1 more needed");
    // Leaving still saves the (unchanged) choice as a skin change.
    ButtonNamed("SkinsBackButton")->Submit();
    Application::RunFrame();
    // Leaving without a purchase reports the OwnedSkins part once and makes no full save; after
    // the purchase it is the other way that counts.
    EXPECT_EQ(std::count(parts.begin(), parts.end(), "OwnedSkins"), 1);
    EXPECT_EQ(fullSaves, 0);
    EXPECT_EQ(controller->currentScreen(), main);

    // Enough coins: the price is paid, the skin is owned and worn, and leaving saves everything.
    ProgressManager::AddCoins(1);
    OpenSkins();
    // The card is looked up by its skin, as the selection may stand elsewhere when the screen
    // opens again.
    TapTo(skin);
    ASSERT_TRUE(RunUntil([this] { return !chooser->tapLocked(); }, 600));
    // TapTo does nothing if it finds no such card, and the press below would then go to the wrong
    // one.
    ASSERT_EQ(Card(chooser->selectedIndex())->Skin, skin);
    PressChoose();
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 0);
    EXPECT_TRUE(ProgressManager::playerData().CheckOwnedSkin(skin));
    EXPECT_EQ(ProgressManager::playerData().Settings.CurrentSkin, static_cast<int>(skin));
    EXPECT_TRUE(card->_choosenImage->activeSelf()) << "the bought card shows the worn mark";
    EXPECT_FALSE(card->_confirmButton->activeSelf());
    // Card 1 holds MainCat, worn until this purchase and still owned.
    EXPECT_TRUE(Card(1)->_useText->activeSelf()) << "the skin worn before now offers to be worn";
    Key(KeyCode::Escape); // the back key leaves the screen too, and saves
    EXPECT_EQ(fullSaves, 1);
    EXPECT_EQ(controller->currentScreen(), main);
    EXPECT_EQ(main->zezudArmature()->skin(), SkinCatalogue::SkinName(skin))
        << "the main screen's hero changed";

    // Already owned: wearing it again costs nothing.
    ProgressManager::AddCoins(40);
    OpenSkins();
    TapTo(CharacterSkin::MainCat);
    ASSERT_TRUE(RunUntil([this] { return !chooser->tapLocked(); }, 600));
    ASSERT_EQ(Card(chooser->selectedIndex())->Skin, CharacterSkin::MainCat);
    PressChoose();
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 40);
    EXPECT_EQ(ProgressManager::playerData().Settings.CurrentSkin, 0);
    // The bought skin must stand in the list a single time, even after another one was worn since.
    EXPECT_EQ(std::count(ProgressManager::playerData().OwnedSkins->begin(),
                         ProgressManager::playerData().OwnedSkins->end(), skin),
              1)
        << "owned once";
    EXPECT_EQ(Log::errorCount(), 0u);
}

TEST_F(FrontendTest, TheKeyboardAloneBuysAWornSkinAndStartsARunInIt) {
    // Enough to cover the price, so that one press of the key both buys the skin and puts it on.
    ProgressManager::AddCoins(1000);
    LoadFrontend();
    auto* nav = FocusNavigator::current();
    ASSERT_NE(nav, nullptr);
    // The navigator is used without any pointer input in this test, so the focus has to be on a
    // button from the start.
    EXPECT_EQ(nav->selected(), ButtonNamed("RunButton")) << "the focus starts on the run button";
    // To the skins button (down the screen) and in.
    Key(KeyCode::DownArrow);
    EXPECT_EQ(nav->selected(), ButtonNamed("SkinsButton"));
    Key(KeyCode::Return);
    EXPECT_TRUE(skins->isShown());
    // A fixed number of frames is run here instead of waiting for tapLocked, then again after the
    // key.
    Application::RunFrames(20);
    Key(KeyCode::RightArrow);
    Application::RunFrames(40);
    const CharacterSkin skin = Card(chooser->selectedIndex())->Skin;
    // Makes sure the selection has left the worn skin; otherwise the check after the next key
    // would pass without any change.
    EXPECT_NE(static_cast<int>(skin), ProgressManager::playerData().Settings.CurrentSkin);
    Key(KeyCode::Return);
    EXPECT_EQ(ProgressManager::playerData().Settings.CurrentSkin, static_cast<int>(skin));
    Key(KeyCode::Escape);
    EXPECT_TRUE(main->isShown());
    Application::RunFrame();
    // The focus must be back on the run button, because the next key press goes to whatever is
    // selected.
    EXPECT_EQ(nav->selected(), ButtonNamed("RunButton"));
    Key(KeyCode::Return);
    Application::RunFrame();
    // Asserted, since the hero looked up next exists only in the run scene.
    ASSERT_EQ(SceneName(), "MainScene");
    auto* figure = RunHeroFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->skin(), SkinCatalogue::SkinName(skin)) << "the run wears the worn skin";
}

TEST_F(FrontendTest, TheSkinOptionOverridesTheWornSkinInTheRun) {
    ProgressManager::playerData().Settings.CurrentSkin = 3;
    // An option of -1 means none is given, so the record's skin 3, WendyCat, is worn. 0 is a real
    // choice and must give MainCat, not fall back to the record.
    const std::pair<int, const char*> table[] = {{-1, "WendyCat"}, {1, "Catpire"}, {0, "MainCat"}};
    for (const auto& [option, expected] : table) {
        SetRunSkin(option);
        // Loaded again for each row, so that every hero is dressed anew under the option just set.
        ASSERT_TRUE(SceneManager::LoadSceneNow("MainScene"));
        auto* figure = RunHeroFigure();
        EXPECT_EQ(figure->skin(), expected) << option;
    }
}

TEST_F(FrontendTest, AutoplayGoesFromTheStartUpThroughTheMenusIntoARunAndBackAndReportsIt) {
    // Set before the first scene loads, since the autopilot is expected to exist right after that
    // load.
    RunControls::autoplay = true;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Startup"));
    ASSERT_NE(MenuAutopilot::Instance(), nullptr);
    // The limit of 2400 frames covers the start-up scene and the menus together; the later waits
    // start from a loaded scene and get 400.
    ASSERT_TRUE(RunUntil([] { return SceneName() == "MainScene"; }, 2400));
    // The run ends (as at a death with no continue): the autopilot takes the menus back.
    Application::RunFrames(60);
    auto* ui = GameObject::FindObjectOfType<UIController>();
    ASSERT_NE(ui, nullptr);
    // Ends the run directly, without waiting for the hero to die.
    ui->ShowRestartMenu();
    ASSERT_TRUE(RunUntil([] { return SceneName() == "Frontend"; }, 400));
    ASSERT_TRUE(RunUntil([] { return SceneName() == "MainScene"; }, 400));
    const MenuAutopilot* pilot = MenuAutopilot::Instance();
    EXPECT_EQ(pilot->runs(), 2);
    // The list spans all five scenes, so the autopilot and its counts have to live on through each
    // scene change.
    EXPECT_EQ(pilot->scenesVisited(),
              (std::vector<std::string>{"Startup", "Frontend", "MainScene", "Frontend", "MainScene"}));
    // The report has to agree with the list above: Frontend appears in it twice, and so does
    // MainScene, with a load time measured for each.
    const Json flow = Report::Build()["flow"];
    EXPECT_EQ(flow["runs"], 2);
    EXPECT_EQ(flow["sceneVisits"]["Frontend"], 2);
    EXPECT_EQ(flow["sceneLoadSeconds"]["MainScene"]["count"], 2);
    EXPECT_GT(flow["sceneLoadSeconds"]["MainScene"]["longestSeconds"].get<double>(), 0.0);
}

// With WendyCat added to the record there is another owned skin to change to, and the fifth visit
// is the first on which that may happen.
TEST_F(FrontendTest, AutoplayWearsTheNextOwnedSkinOnEveryFifthVisitOfTheMenus) {
    RunControls::autoplay = true;
    ProgressManager::playerData().AddNewSkin(CharacterSkin::WendyCat);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Frontend"));
    const MenuAutopilot* pilot = MenuAutopilot::Instance();
    ASSERT_NE(pilot, nullptr);
    for (int visit = 1; visit <= 5; ++visit) {
        ASSERT_TRUE(RunUntil([] { return SceneName() == "MainScene"; }, 900)) << "visit " << visit;
        // Checked inside the run that follows the visit, so on the fifth round the change must
        // have been made before the run started.
        EXPECT_EQ(pilot->skinsWorn(), visit < 5 ? 0 : 1);
        Application::RunFrames(5);
        GameObject::FindObjectOfType<UIController>()->ShowRestartMenu();
        ASSERT_TRUE(RunUntil([] { return SceneName() == "Frontend"; }, 400));
    }
    EXPECT_EQ(ProgressManager::playerData().Settings.CurrentSkin, static_cast<int>(CharacterSkin::WendyCat));
    // Six, because the first load counts as a visit and each of the five rounds ends with a return
    // to the menus.
    EXPECT_EQ(pilot->frontendVisits(), 6);
}

// Each bad text is paired with the part of the message that must name the entry and the field. The
// index counts from 0, so a second MainCat is reported at skins[1].
TEST(SkinCatalogue, TheShippedFileReadsAndBadFilesAreRefusedNamingTheEntryAndField) {
    const struct {
        const char* text;
        // Only a piece of the message. For text that is no JSON at all it is just the file name,
        // which leaves the parser's own wording open.
        const char* error;
    } bad[] = {
        {"[]", "needs a list \"skins\""},
        {R"({"skins":[{"Skin":"Tiger","Price":1,"Title":"T"},{"Skin":"MainCat","Price":0,"Title":"M"}]})",
         "skins[0]: \"Skin\" 'Tiger' is not a skin"},
        {R"({"skins":[{"Skin":"MainCat","Price":0,"Title":"M"},{"Skin":"MainCat","Price":5,"Title":"M"}]})",
         "skins[1]: \"Skin\" 'MainCat' is listed twice"},
        {R"({"skins":[{"Skin":"MainCat","Price":-5,"Title":"M"},{"Skin":"Catpire","Price":5,"Title":"C"}]})",
         "skins[0]: \"Price\" must be a whole number"},
        {R"({"skins":[{"Skin":"MainCat","Price":0},{"Skin":"Catpire","Price":5,"Title":"C"}]})",
         "skins[0]: \"Title\" must be a text"},
        {R"({"skins":[{"Skin":"MainCat","Price":0,"Title":"M"}]})", "at least two cards"},
        {"{not json", "bad.json: "},
    };
    for (const auto& c : bad) {
        auto r = SkinCatalogue::Parse(c.text, "bad.json");
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
        // Every message must begin with the name passed to Parse, so that a reader knows which
        // file to open.
        EXPECT_EQ(r.error().rfind("bad.json", 0), 0u) << r.error();
    }
    // Points the loader at the assets in the source tree; Reset below undoes this for the tests
    // that follow.
    engine::Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
    auto shipped = SkinCatalogue::Load();
    ASSERT_TRUE(shipped.ok()) << shipped.error();
    // The first carousel test also counts on four cards and takes index 3 as the last, so adding a
    // skin means changing both.
    EXPECT_EQ(shipped.value().skins.size(), 4u);
    engine::Paths::Reset();
}

} // namespace
