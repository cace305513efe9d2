/*
 * Drives keyboard and gamepad focus over buttons and checks which button holds it. A
 * FocusNavigator on an object picks a button, moves the focus with arrows or the pad, presses the
 * focused button on submit and reports back presses to its listeners. When several navigators
 * exist, the one enabled last acts, and the one before it takes over again when that object is
 * switched off. Input is injected and then handled in one frame, so each helper call is one step.
 * The last test uses a button without a navigator to check its pictures.
 */
#include "engine/ui/FocusNavigator.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "tests/engine/ui/UITestSupport.h"

#include <utility>

using namespace engine;

namespace {

class FocusNavigatorTest : public ui_test::UIFixture {
protected:
    /// A button at a point of the 400 x 300 canvas (its centre, from the canvas's centre) that
    /// counts its clicks.
    Button* MakeButton(Transform& parent, Vector2 at, const char* name, int* clicks) {
        Image* image = Box(parent, at, {60.0f, 40.0f}, Color::white(), name);
        auto* b = image->gameObject().AddComponent<Button>();
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
    /// Two layers over the whole canvas: a menu, and a panel over it.
    std::pair<RectTransform*, RectTransform*> MenuAndPanel() {
        Transform& root = _canvasRect->transform();
        RectTransform* menu = RectTransform::Create("Menu", &root);
        // Created after the menu, so as the later sibling it lies on top.
        RectTransform* panel = RectTransform::Create("Panel", &root);
        for (RectTransform* r : {menu, panel}) {
            // Anchors at both corners with a zero size delta make the layer as large as the
            // canvas, so button offsets count from the same centre in both layers.
            r->SetAnchors({0, 0}, {1, 1});
            r->SetSizeDelta({0, 0});
        }
        return {menu, panel};
    }
    // Press and release are both injected before a single frame. Each call is therefore one step,
    // no key stays held into the next call, and the navigator must notice a press whose release is
    // already there.
    static void Key(KeyCode key) {
        Input::InjectKey(key, true);
        Input::InjectKey(key, false);
        Application::RunFrame();
    }
    static void Pad(GamepadButton button) {
        Input::InjectGamepadButton(button, true);
        Input::InjectGamepadButton(button, false);
        Application::RunFrame();
    }
};

TEST_F(FocusNavigatorTest, ArrowsAndPadMoveTheFocusToTheNearestButtonThatWayAndSubmitPressesIt) {
    // A plus shape: the middle, one button on each side, and a far one straight right.
    int clicks[6] = {};
    Transform& root = _canvasRect->transform();
    Button* middle = MakeButton(root, {0, 0}, "Middle", &clicks[0]);
    Button* left = MakeButton(root, {-100, 0}, "Left", &clicks[1]);
    // Ten units off the middle's height, while FarRight is exactly level with it. The nearer
    // button must still win, at about 100 units against 180.
    Button* right = MakeButton(root, {100, 10}, "Right", &clicks[2]);
    Button* up = MakeButton(root, {0, 100}, "Up", &clicks[3]);
    Button* down = MakeButton(root, {10, -100}, "Down", &clicks[4]);
    Button* farRight = MakeButton(root, {180, 0}, "FarRight", &clicks[5]);
    auto* nav = _canvasRect->gameObject().AddComponent<FocusNavigator>();
    nav->firstSelected = middle;
    Layout();
    Application::RunFrame();
    EXPECT_EQ(nav->selected(), middle);
    EXPECT_TRUE(middle->isFocused());

    Key(KeyCode::RightArrow);
    EXPECT_EQ(nav->selected(), right) << "the nearer of the two buttons to the right";
    EXPECT_FALSE(middle->isFocused());
    EXPECT_TRUE(right->isFocused());
    Key(KeyCode::RightArrow);
    EXPECT_EQ(nav->selected(), farRight);
    Key(KeyCode::RightArrow);
    EXPECT_EQ(nav->selected(), farRight) << "nothing further right: the focus stays";
    // Two steps: from FarRight to Right, then from Right to Middle.
    Pad(GamepadButton::DPadLeft);
    Pad(GamepadButton::DPadLeft);
    EXPECT_EQ(nav->selected(), middle);
    Key(KeyCode::UpArrow);
    EXPECT_EQ(nav->selected(), up);
    // Two steps again: from Up back to Middle, then on to Down.
    Key(KeyCode::DownArrow);
    Key(KeyCode::DownArrow);
    EXPECT_EQ(nav->selected(), down);
    // Seen from Down at (10, -100), Middle is only 10 units to the left but 100 up, so it hardly
    // lies that way. Left is 110 to the left and 100 up.
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(nav->selected(), left) << "from below the middle, the left button is the one that way";

    Key(KeyCode::Return);
    Pad(GamepadButton::A);
    // One click from the Return key and one from the pad's A button; the sum below shows that no
    // other button was pressed while the focus passed over it.
    EXPECT_EQ(clicks[1], 2);
    EXPECT_EQ(clicks[0] + clicks[2] + clicks[3] + clicks[4] + clicks[5], 0);
}

TEST_F(FocusNavigatorTest, SkipsButtonsThatCannotBeUsedAndFallsBackWhenTheFocusedOneGoes) {
    int clicks[4] = {};
    Transform& root = _canvasRect->transform();
    // The row runs A at -120, Disabled at -40, UnderHidden at 40 and B at 120. Both unusable
    // buttons lie between A and B, so a move that did not skip them would stop short.
    Button* a = MakeButton(root, {-120, 0}, "A", &clicks[0]);
    Button* disabled = MakeButton(root, {-40, 0}, "Disabled", &clicks[1]);
    disabled->SetInteractable(false);
    RectTransform* hiddenLayer = RectTransform::Create("Hidden", &root);
    hiddenLayer->SetAnchors({0, 0}, {1, 1});
    hiddenLayer->SetSizeDelta({0, 0});
    auto* layerCanvas = hiddenLayer->gameObject().AddComponent<Canvas>();
    Button* underHidden = MakeButton(hiddenLayer->transform(), {40, 0}, "UnderHidden", &clicks[2]);
    Button* b = MakeButton(root, {120, 0}, "B", &clicks[3]);
    // Switches off only the canvas component. The button below it stays active and interactable,
    // so the navigator has to look at the canvases above a button as well.
    layerCanvas->SetEnabled(false);
    auto* nav = _canvasRect->gameObject().AddComponent<FocusNavigator>();
    nav->firstSelected = a;
    Layout();
    Application::RunFrame();

    Key(KeyCode::RightArrow);
    EXPECT_EQ(nav->selected(), b) << "past a disabled button and one under a switched-off canvas";
    layerCanvas->SetEnabled(true);
    // From B the nearest button to the left is now UnderHidden, 80 units away, which shows that
    // usable buttons are judged afresh at each move.
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(nav->selected(), underHidden);

    // The focused button goes away: the focus returns to the first button.
    underHidden->gameObject().SetActive(false);
    Application::RunFrame();
    EXPECT_EQ(nav->selected(), a);
    // With this, nothing to the right of A can take the focus: one button is disabled, one
    // inactive and one not navigable.
    b->SetNavigable(false);
    Key(KeyCode::RightArrow);
    EXPECT_NE(nav->selected(), b) << "a button that is not navigable is never focused";
    EXPECT_EQ(clicks[1], 0);
}

TEST_F(FocusNavigatorTest, OnlyTheNavigatorEnabledLastActsAndBackAndInterceptedMovesReachItsListeners) {
    int menuClicks = 0;
    int panelClicks = 0;
    auto [menu, panel] = MenuAndPanel();
    Button* menuButton = MakeButton(menu->transform(), {-100, 0}, "MenuButton", &menuClicks);
    Button* panelButton = MakeButton(panel->transform(), {100, 0}, "PanelButton", &panelClicks);
    auto* menuNav = menu->gameObject().AddComponent<FocusNavigator>();
    // Added second and so enabled last, which makes the panel's navigator the acting one.
    auto* panelNav = panel->gameObject().AddComponent<FocusNavigator>();
    int backs = 0;
    panelNav->onBack.Add([&backs] { ++backs; });
    int intercepted = 0;
    // Returning true takes the move away from the navigator, and false leaves it to it. Only
    // sideways moves are taken: the left arrow arrives with a non-zero dx and dy == 0 and counts
    // once.
    panelNav->interceptMove = [&intercepted](int dx, int dy) {
        if (dx == 0 || dy != 0)
            return false;
        ++intercepted;
        return true;
    };
    Layout();
    Application::RunFrame();
    EXPECT_TRUE(panelNav->isCurrent());
    // No firstSelected is set here, so the navigator chose by itself, and it took the button below
    // its own object and not the menu's.
    EXPECT_EQ(panelNav->selected(), panelButton);

    Key(KeyCode::Return);
    Key(KeyCode::LeftArrow);
    Key(KeyCode::Escape);
    Pad(GamepadButton::B);
    EXPECT_EQ(panelClicks, 1);
    EXPECT_EQ(menuClicks, 0);
    EXPECT_EQ(intercepted, 1);
    // Escape and the pad's B button each raise onBack once.
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(panelNav->selected(), panelButton) << "the intercepted move left the focus where it was";

    // The panel closes: the menu's navigator acts again.
    panel->gameObject().SetActive(false);
    // One frame does both: the menu's navigator takes over, and the same Return presses its
    // button.
    Key(KeyCode::Return);
    EXPECT_TRUE(menuNav->isCurrent());
    EXPECT_EQ(menuNav->selected(), menuButton);
    EXPECT_EQ(menuClicks, 1);
}

TEST_F(FocusNavigatorTest, OnlyTheActingNavigatorShowsAFocusedButton) {
    int clicks = 0;
    auto [menu, panel] = MenuAndPanel();
    Button* menuButton = MakeButton(menu->transform(), {-100, 0}, "MenuButton", &clicks);
    Button* panelButton = MakeButton(panel->transform(), {100, 0}, "PanelButton", &clicks);
    menu->gameObject().AddComponent<FocusNavigator>();
    panel->gameObject().AddComponent<FocusNavigator>();
    // Starts with the pop-up closed. Its navigator was enabled last, so the menu's can act only
    // once this object is off.
    panel->gameObject().SetActive(false);
    Layout();
    Application::RunFrame();
    EXPECT_TRUE(menuButton->isFocused());

    // A pop-up opens over the menu: its button is the one focused on screen.
    panel->gameObject().SetActive(true);
    Application::RunFrame();
    EXPECT_TRUE(panelButton->isFocused());
    EXPECT_FALSE(menuButton->isFocused()) << "the menu under the pop-up shows no focus";
    // It closes: the menu's focus is back where it was.
    panel->gameObject().SetActive(false);
    Application::RunFrame();
    EXPECT_TRUE(menuButton->isFocused());
    EXPECT_FALSE(panelButton->isFocused());
}

TEST_F(FocusNavigatorTest, AButtonShowsThePictureOfItsState) {
    auto solid = [](Color32 c, const char* name) {
        // A 2 x 2 texture takes four pixels. Each state gets a sprite of its own, so comparing
        // sprites tells which state is shown.
        const std::vector<Color32> pixels(4, c);
        return Sprite::Create(Texture::FromPixels(2, 2, pixels, name));
    };
    const Sprite normal = solid(ui_test::kRed, "normal");
    const Sprite pressed = solid(ui_test::kGreen, "pressed");
    const Sprite focused = solid(ui_test::kBlue, "focused");
    const Sprite disabled = solid(ui_test::kBlack, "disabled");
    int clicks = 0;
    Button* b = MakeButton(_canvasRect->transform(), {0, 0}, "Kit", &clicks);
    b->SetSprites({normal, pressed, focused, disabled});
    auto* image = b->GetComponent<Image>();
    Layout();
    Application::RunFrame();
    EXPECT_EQ(image->sprite(), normal);
    // There is no navigator here, so the test sets the focus itself. The picture changes inside
    // the setter: no frame runs before the check.
    b->SetFocused(true);
    EXPECT_EQ(image->sprite(), focused);
    EXPECT_TRUE(b->Submit());
    EXPECT_EQ(image->sprite(), pressed) << "a key press shows the pressed picture for a moment";
    EXPECT_EQ(clicks, 1);
    // Enough frames for the pressed picture to run out. The focus was not taken away, so the
    // focused picture returns and not the normal one.
    Application::RunFrames(30);
    EXPECT_EQ(image->sprite(), focused);
    // The test does not take the focus off first, so the disabled picture has to win over the
    // focused one. Submit then returns false and raises no click.
    b->SetInteractable(false);
    EXPECT_EQ(image->sprite(), disabled);
    EXPECT_FALSE(b->Submit());
    EXPECT_EQ(clicks, 1);
}

} // namespace
