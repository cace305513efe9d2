/*
 * Feeds keys, pad buttons, touches, mouse and SDL events into the input system and checks what it
 * reports. Injected and pushed events wait in a queue until a frame runs, so the tests follow a
 * pattern of inject, run a frame, then query. Down and up edges, pointer inputs and wheel movement
 * belong to one frame, while held state lasts until the release. Virtual actions are the exception
 * and take effect without a frame.
 */
#include "engine/input/Input.h"

#include "engine/core/Application.h"
#include "engine/input/InputModule.h"
#include "tests/support/EngineTest.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

class InputTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The module is added before the base set-up and cleared after the base tear-down, so it
        // is in place for the whole time between them.
        Application::AddModule(std::make_unique<InputModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
};

TEST_F(InputTest, DefaultRunBindingsDriveJumpCrouchAndPause) {
    // The pad flag chooses between button and key; the field not chosen is left at its empty value
    // and is not sent.
    struct Case {
        const char* action;
        KeyCode key;
        bool pad;
        GamepadButton button;
    };
    const Case cases[] = {
        {"Jump", KeyCode::Space, false, {}},       {"Jump", KeyCode::UpArrow, false, {}},
        {"Jump", KeyCode::W, false, {}},           {"Jump", {}, true, GamepadButton::A},
        {"Crouch", KeyCode::DownArrow, false, {}}, {"Crouch", KeyCode::S, false, {}},
        {"Crouch", {}, true, GamepadButton::B},    {"Crouch", {}, true, GamepadButton::DPadDown},
        {"Pause", KeyCode::P, false, {}},          {"Pause", KeyCode::Escape, false, {}},
        {"Pause", {}, true, GamepadButton::Start},
    };
    for (const Case& c : cases) {
        auto press = [&](bool down) {
            if (c.pad)
                Input::InjectGamepadButton(c.button, down);
            else
                Input::InjectKey(c.key, down);
        };
        press(true);
        EXPECT_FALSE(Input::GetAction(c.action)) << "injected events wait for the next frame";
        Application::RunFrame();
        EXPECT_TRUE(Input::GetActionDown(c.action)) << c.action << " " << static_cast<int>(c.key);
        EXPECT_TRUE(Input::GetAction(c.action));
        for (const char* other : {"Jump", "Crouch", "Pause"}) {
            // Wrapping one side in a string_view compares the characters; two plain char pointers
            // would be compared by address.
            if (std::string_view(other) != c.action) {
                EXPECT_FALSE(Input::GetAction(other)) << other;
            }
        }
        Application::RunFrame();
        EXPECT_FALSE(Input::GetActionDown(c.action)) << "down lasts one frame";
        EXPECT_TRUE(Input::GetAction(c.action)) << "held while the key is";
        // Released before the next case starts. Space and UpArrow both drive Jump, so a key still
        // held would keep the next press from giving a new down edge.
        press(false);
        Application::RunFrame();
        EXPECT_TRUE(Input::GetActionUp(c.action));
        EXPECT_FALSE(Input::GetAction(c.action));
    }
}

TEST_F(InputTest, PressAndReleaseInOneFrameStillCountsAsAPress) {
    // Both events fall into the same frame, so both edges are reported although the key ends up
    // released and is not held.
    Input::InjectKey(KeyCode::Space, true);
    Input::InjectKey(KeyCode::Space, false);
    Application::RunFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetActionDown("Jump"));
    EXPECT_TRUE(Input::GetActionUp("Jump"));
}

TEST_F(InputTest, ActionStaysHeldWhileAnySourceHoldsIt) {
    Input::InjectKey(KeyCode::S, true);
    // The first frame takes in the press and the second lets its down edge pass, so that the check
    // below sees only what the virtual button adds.
    Application::RunFrames(2);
    Input::SetVirtualAction("Crouch", true); // the on-screen crouch button
    EXPECT_FALSE(Input::GetActionDown("Crouch")) << "already held by the key";
    Input::InjectKey(KeyCode::S, false);
    Application::RunFrame();
    EXPECT_TRUE(Input::GetAction("Crouch"));
    EXPECT_FALSE(Input::GetActionUp("Crouch"));
    // The last source lets go here, so the up edge appears at once, with no frame in between. The
    // earlier key release gave none, as the virtual button still held the action.
    Input::SetVirtualAction("Crouch", false);
    EXPECT_TRUE(Input::GetActionUp("Crouch"));
    EXPECT_FALSE(Input::GetAction("Crouch"));
    // An unknown action name reads as not held.
    EXPECT_FALSE(Input::GetAction("NoSuchAction"));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndBecomePointerInputs) {
    Input::InjectTouch(0, TouchPhase::Began, {100, 200});
    Input::InjectTouch(1, TouchPhase::Began, {300, 50});
    Application::RunFrame();
    // Asserted rather than expected, so the test stops before it indexes touches that are not
    // there.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    ASSERT_EQ(Input::pointerInputs().size(), 2u);
    EXPECT_EQ(Input::pointerInputs()[1].pointerId, 1);
    EXPECT_EQ(Input::pointerInputs()[1].type, PointerInput::Type::Down);

    Application::RunFrame();
    // A finger with no new event is still counted as a touch but adds no pointer input.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::pointerInputs().empty());

    Input::InjectTouch(0, TouchPhase::Moved, {110, 190});
    Input::InjectTouch(0, TouchPhase::Moved, {120, 195});
    Input::InjectTouch(1, TouchPhase::Ended, {300, 50});
    Application::RunFrame();
    const Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, (Vector2{120, 195}));
    // Two moves in one frame merge into one touch: the last position wins, and the delta runs from
    // the previous frame, (120,195) less (100,200), which is (20,-5).
    EXPECT_EQ(t.deltaPosition, (Vector2{20, -5}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    // Pointer inputs are not merged as the touch is: the two moves and the release make three
    // entries, in the order they were injected.
    ASSERT_EQ(Input::pointerInputs().size(), 3u);
    EXPECT_EQ(Input::pointerInputs()[2].type, PointerInput::Type::Up);

    Application::RunFrame();
    // An ended touch stays listed for the frame it ends in and is gone in the next, which leaves
    // only finger 0.
    EXPECT_EQ(Input::touchCount(), 1);
    Input::InjectTouch(5, TouchPhase::Ended, {0, 0}); // a finger never seen: ignored
    Application::RunFrame();
    EXPECT_TRUE(Input::pointerInputs().empty());
}

TEST_F(InputTest, MouseIsAPointerAndAReleaseWithoutAPressIsIgnored) {
    // No press came before this release, so it must add no Up of its own; the one Up in the list
    // follows the click's Down.
    Input::InjectMouseButton(0, false, {5, 5});
    Input::InjectClick({40, 30});
    Application::RunFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{40, 30}));
    const auto p = Input::pointerInputs();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].type, PointerInput::Type::Move);
    EXPECT_EQ(p[1].type, PointerInput::Type::Down);
    EXPECT_EQ(p[2].type, PointerInput::Type::Up);
    // The mouse reports pointer id -1, which keeps it apart from the finger ids.
    EXPECT_EQ(p[2].pointerId, -1);
}

TEST_F(InputTest, PlatformEventsTakeTheSamePath) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_UP;
    // SDL copies the event into its queue and returns 1 when it was added; 0 would mean that a
    // filter dropped it, and a negative value an error.
    ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
    SDL_Event repeat = key;
    // A repeat in the same frame as the press must not take the down edge away.
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    SDL_PushEvent(&pad);
    Application::RunFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::UpArrow));
    EXPECT_TRUE(Input::GetActionDown("Jump"));
    EXPECT_TRUE(Input::GetActionDown("Pause"));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Application::RunFrame();
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(InputTest, TheWheelCountsNotchesForOneFrameFromPlatformEventsAndInjections) {
    // Two notches away from the user, one of them reported flipped (natural scrolling).
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1) << SDL_GetError();
    SDL_Event flipped = wheel;
    // A flipped event has its sign turned back, so -1 counts as +1 and the frame's total is 1 + 1
    // = 2.
    flipped.wheel.y = -1;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&flipped);
    Application::RunFrame();
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0.0f, 2.0f}));
    Application::RunFrame();
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0.0f, 0.0f})) << "only for the frame it turned in";
    Input::InjectMouseWheel({0.0f, -3.0f});
    Application::RunFrame();
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0.0f, -3.0f}));
}

TEST_F(InputTest, BindingsCanBeReplaced) {
    // The new table replaces the old one whole, so Space no longer drives Jump and only one
    // binding is left.
    Input::SetBindings({{"Fire", {KeyCode::F}, {GamepadButton::X}}});
    Input::InjectGamepadButton(GamepadButton::X, true);
    Input::InjectKey(KeyCode::Space, true);
    Application::RunFrame();
    EXPECT_TRUE(Input::GetActionDown("Fire"));
    EXPECT_FALSE(Input::GetAction("Jump"));
    ASSERT_EQ(Input::bindings().size(), 1u);
}

} // namespace
