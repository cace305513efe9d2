/*
 * Feeds mouse and touch input into a running interface and checks which object hears of it. Input
 * is injected first and takes effect in the next Application::RunFrame, so the tests alternate the
 * two and then read click counters or a recorder's log. They cover clicks and drags, the hit test
 * that picks the topmost graphic, and the flags and groups that shut an object out. The last tests
 * follow a click to an operation found by name, and a touch to an input action. The canvas is 400
 * x 300 pixels with its centre at (200, 150).
 */
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/RectMask2D.h"
#include "tests/engine/ui/UITestSupport.h"

#include <string>
#include <vector>

using namespace engine;
using namespace ui_test;

namespace {

/// Writes down every pointer event it gets.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Names are added in call order, so comparing the whole vector also shows that no extra event
    // came.
    std::vector<std::string> log;
    void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { log.push_back("beginDrag"); }
    void OnDrag(PointerEventData&) override { log.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { log.push_back("endDrag"); }
};

class Target : public Component {
public:
    int calls = 0;
    Target() {
        // Registers the call under a name, so a Button can reach it through BindOperation without
        // knowing this type. The lambda holds this, so the component must be alive whenever the
        // name is called.
        ExposeOperation("PauseGame", [this] { ++calls; });
    }
};

class EventSystemTest : public UIFixture {
protected:
    /// A 100 x 60 button at the screen centre: pixels 150..250 x 120..180.
    Button* MakeButton(int* clicks) {
        Image* image = Box(_canvasRect->transform(), {0, 0}, {100, 60});
        auto* b = image->gameObject().AddComponent<Button>();
        // The listener keeps the pointer, so the caller's int must last as long as clicks can
        // arrive.
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
    // The press and the release each get a frame of their own, so the event system meets them one
    // after the other.
    static void Tap(Vector2 down, Vector2 up) {
        Press(down);
        Application::RunFrame();
        Release(up);
        Application::RunFrame();
    }
};

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameObject) {
    int clicks = 0;
    MakeButton(&clicks);
    struct Case {
        const char* name;
        Vector2 down, up;
        int clicks;
    };
    // The button ends at x = 250, so both (300, 150) and (20, 20) are off it.
    const Case cases[] = {
        {"inside", {200, 150}, {210, 155}, 1},
        {"press leaves the button", {200, 150}, {300, 150}, 0},
        {"release lands on it after a press outside", {20, 20}, {200, 150}, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
    // Out and back in before the release still clicks.
    clicks = 0;
    Press({200, 150});
    Application::RunFrame();
    // The pointer is 50 pixels off the button for a whole frame. What counts is the object under
    // the press and the one under the release, not the path between.
    Input::InjectMouseMove({300, 150});
    Application::RunFrame();
    Release({205, 150});
    Application::RunFrame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, EventsComeInOrderAndADragTakesThePressAway) {
    Image* panel = Box(_canvasRect->transform(), {0, 0}, {200, 200});
    auto* rec = panel->gameObject().AddComponent<Recorder>();
    Tap({200, 150}, {202, 151}); // under the drag threshold: a click
    EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "up", "click"}));

    rec->log.clear();
    Press({200, 150});
    Application::RunFrame();
    Input::InjectMouseMove({230, 150});
    Application::RunFrame();
    Release({240, 150});
    Application::RunFrame();
    // Moving 30 pixels starts the drag and gives the first drag event in the same frame; the
    // release 10 pixels further on gives the second. The panel still gets its up, but no click.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "beginDrag", "drag", "drag", "up", "endDrag"}));

    // A button inside a draggable panel: the drag goes to the panel and the button does not click.
    int clicks = 0;
    Image* image = Box(panel->transform(), {0, 0}, {50, 50});
    auto* button = image->gameObject().AddComponent<Button>();
    button->onClick.Add([&clicks] { ++clicks; });
    rec->log.clear();
    Press({200, 150});
    Application::RunFrame();
    EXPECT_TRUE(button->isPressed());
    // 15 pixels pass the drag threshold, yet 215 is still on the button, which spans x 175 to 225.
    // So the press is lost to the drag and not because the pointer left.
    Input::InjectMouseMove({215, 150});
    Application::RunFrame();
    EXPECT_FALSE(button->isPressed());
    Release({215, 150});
    Application::RunFrame();
    EXPECT_EQ(clicks, 0);
    // The button takes the press, so the panel logs neither down nor up, only the drag. The
    // release is at the same point as the move, so there is no second drag event.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"beginDrag", "drag", "endDrag"}));
}

TEST_F(EventSystemTest, HitTestTakesTheTopmostEligibleGraphic) {
    Image* back = Box(_canvasRect->transform(), {0, 0}, {200, 200}, Color::white(), "back");
    Image* front = Box(_canvasRect->transform(), {0, 0}, {100, 100}, Color::white(), "front");
    Layout();
    Application::RunFrame();
    const Vector2 center{200, 150};
    EXPECT_EQ(EventSystem::RaycastTop(center), &front->gameObject()) << "later sibling is on top";
    // Front covers x 150 to 250 and back 100 to 300, so at 120 only back is under the pointer.
    EXPECT_EQ(EventSystem::RaycastTop({120, 150}), &back->gameObject());

    front->SetRaycastTarget(false);
    Application::RunFrame();
    EXPECT_EQ(EventSystem::RaycastTop(center), &back->gameObject());
    front->SetRaycastTarget(true);

    auto* group = front->gameObject().AddComponent<CanvasGroup>();
    // The graphic's own raycast flag is on again by now, so only the group can let the pointer
    // through to back.
    group->SetBlocksRaycasts(false);
    Application::RunFrame();
    EXPECT_EQ(EventSystem::RaycastTop(center), &back->gameObject());
    group->SetBlocksRaycasts(true);

    // A second canvas with a higher sorting order is above the first.
    RectTransform* topRect = RectTransform::Create("top canvas");
    topRect->gameObject().AddComponent<Canvas>()->SetSortingOrder(5);
    Image* overlay = Box(topRect->transform(), {0, 0}, {20, 20}, Color::white(), "overlay");
    Application::RunFrame();
    EXPECT_EQ(EventSystem::RaycastTop(center), &overlay->gameObject());
    topRect->gameObject().GetComponent<Canvas>()->SetEnabled(false);
    Application::RunFrame();
    // Front answers again and not back, since both of the settings that took it out of the hit
    // test were restored.
    EXPECT_EQ(EventSystem::RaycastTop(center), &front->gameObject());

    // A mask hides what lies outside it from the pointer too.
    back->gameObject().AddComponent<RectMask2D>();
    // The child spans x 250 to 350 but the mask ends at 300. So 340 is on the child and still
    // finds nothing, while 290 is inside both.
    Image* child = Box(back->transform(), {100, 0}, {100, 100}, Color::white(), "sticking out");
    Application::RunFrame();
    EXPECT_EQ(EventSystem::RaycastTop({340, 150}), nullptr);
    EXPECT_EQ(EventSystem::RaycastTop({290, 150}), &child->gameObject());
}

TEST_F(EventSystemTest, NonInteractableButtonsAndDisabledHandlersIgnoreThePointer) {
    int clicks = 0;
    Button* b = MakeButton(&clicks);
    b->SetInteractable(false);
    Tap({200, 150}, {200, 150});
    EXPECT_EQ(clicks, 0);
    b->SetInteractable(true);
    // Now the refusal comes from an ancestor while the button's own flag stays on; IsInteractable
    // has to take both into account.
    auto* group = _canvasRect->gameObject().AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap({200, 150}, {200, 150});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->IsInteractable());
    group->SetInteractable(true);
    Tap({200, 150}, {200, 150});
    EXPECT_EQ(clicks, 1);

    // The trigger sits on the same object as the button, so one press reaches both components.
    // Disabling it must silence the trigger alone.
    auto* trigger = b->gameObject().AddComponent<EventTrigger>();
    int downs = 0;
    trigger->pointerDown.Add([&downs](PointerEventData&) { ++downs; });
    Tap({200, 150}, {200, 150});
    EXPECT_EQ(downs, 1);
    trigger->SetEnabled(false);
    Tap({200, 150}, {200, 150});
    EXPECT_EQ(downs, 1);
}

TEST_F(EventSystemTest, EveryGroupThatRefusesCountsUntilItAllowsOrGoes) {
    int clicks = 0; // not clicked here
    Button* b = MakeButton(&clicks);
    // The chain is canvas, middle, button, so a group on the canvas and one on the middle object
    // both stand above the button.
    RectTransform* middle = RectTransform::Create("middle", &_canvasRect->transform());
    b->transform().SetParent(&middle->transform(), false);
    auto* outer = _canvasRect->gameObject().AddComponent<CanvasGroup>();
    auto* inner = middle->gameObject().AddComponent<CanvasGroup>();
    outer->SetInteractable(false);
    outer->SetInteractable(false); // twice: still one group that refuses
    inner->SetBlocksRaycasts(false);
    EXPECT_FALSE(b->IsInteractable());
    // A group that allows going away, or one that lets hits through, changes nothing.
    Object::DestroyImmediate(inner);
    EXPECT_FALSE(b->IsInteractable());
    // Inner was the group that let hits through, so its removal turns this true, while outer's
    // refusal to interact still holds.
    EXPECT_TRUE(CanvasGroup::AllowsRaycasts(*b));
    // A refusing group that is disabled has no effect; one under another object neither.
    outer->SetEnabled(false);
    EXPECT_TRUE(b->IsInteractable());
    outer->SetEnabled(true);
    // Created without a parent, so it is not among the button's ancestors.
    auto* elsewhere = RectTransform::Create("elsewhere")->gameObject().AddComponent<CanvasGroup>();
    elsewhere->SetInteractable(false);
    outer->SetInteractable(true);
    EXPECT_TRUE(b->IsInteractable());
    // A refusing group that goes away no longer counts.
    outer->SetInteractable(false);
    // Outer was set back to refusing just before, because destroying a group that allows would not
    // show that its refusal is taken off.
    Object::DestroyImmediate(outer);
    EXPECT_TRUE(b->IsInteractable());
    // The button was already below this object when the group arrived, so a refusal must also
    // reach children that were there first.
    auto* again = middle->gameObject().AddComponent<CanvasGroup>();
    again->SetInteractable(false);
    EXPECT_FALSE(b->IsInteractable());
}

TEST_F(EventSystemTest, ControlsCallOperationsByName) {
    int clicks = 0;
    Button* b = MakeButton(&clicks);
    GameObject* controller = GameObject::Create("UIController");
    auto* target = controller->AddComponent<Target>();
    b->BindOperation(*target, "PauseGame");
    b->BindOperation(*target, "NoSuchOperation");
    // The capture starts after both bindings, so the error it finds comes from the tap: an unknown
    // name is reported on the click and not when it is bound.
    LogCapture log;
    Tap({200, 150}, {200, 150});
    EXPECT_EQ(target->calls, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchOperation"));
}

TEST_F(EventSystemTest, OnScreenButtonHoldsAnInputActionWhilePressed) {
    Image* crouch = Box(_canvasRect->transform(), {0, 0}, {100, 100});
    crouch->gameObject().AddComponent<OnScreenButton>()->SetActionName("Crouch");
    Input::InjectTouch(0, TouchPhase::Began, {200, 150});
    Application::RunFrame();
    EXPECT_TRUE(Input::GetActionDown("Crouch"));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
    // No new touch is injected for this frame, so the action has to stay held by the finger that
    // is still down.
    Application::RunFrame();
    EXPECT_TRUE(Input::GetAction("Crouch"));
    Input::InjectTouch(0, TouchPhase::Ended, {200, 150});
    Application::RunFrame();
    // The frame that handles the release already reads as not held, and it is also the one that
    // reports the action as going up.
    EXPECT_FALSE(Input::GetAction("Crouch"));
    EXPECT_TRUE(Input::GetActionUp("Crouch"));
}

} // namespace
