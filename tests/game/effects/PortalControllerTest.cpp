/*
 * Flies a physics body into one trigger portal and checks that it comes out of the other in the
 * same frame, keeping its depth and its speed. The link is an event: PortalInfo raises
 * _playerTouchedPortal, and PortalController::PortalPlayer, added as a listener on the entry only,
 * moves the player to the exit.
 */
#include "game/effects/PortalController.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/effects/PortalInfo.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <memory>

using namespace engine;

namespace {

class PortalControllerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // Added before the engine starts in the base SetUp and cleared only after it has shut down
        // in TearDown.
        Application::AddModule(std::make_unique<Physics2DModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    // The trigger is 1 wide and 2 high, so a portal at x 3 covers 2.5 to 3.5 and a circle of
    // radius 0.25 first touches it at about x 2.25.
    static PortalInfo* Portal(const char* name, Vector2 at) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition({at.x, at.y, 0.0f});
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize({1.0f, 2.0f});
        box->SetIsTrigger(true);
        return go->AddComponent<PortalInfo>();
    }
};

} // namespace

TEST_F(PortalControllerTest, EnteringTheEntryPortalPutsThePlayerAtTheExitInThatFrame) {
    PortalInfo* entry = Portal("PortalA", {3.0f, 0.0f});
    PortalInfo* exit = Portal("PortalB", {40.0f, 6.0f});
    auto* portals = GameObject::Create("Portals")->AddComponent<PortalController>();
    portals->_portalA = entry;
    portals->_portalB = exit;
    entry->_playerTouchedPortal.Add(portals, &PortalController::PortalPlayer);
    // Stays at -1 until the portal is touched; the loop below uses the sign as its stop signal.
    std::int64_t enteredInFrame = -1;
    entry->_playerTouchedPortal.Add([&] { enteredInFrame = Time::frameCount(); });
    int exitTouches = 0;
    exit->_playerTouchedPortal.Add([&] { ++exitTouches; });

    GameObject* player = GameObject::Create("Hero");
    player->SetTag("Player");
    player->transform().SetPosition({0.0f, 0.0f, 2.0f});
    player->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    auto* body = player->AddComponent<Rigidbody2D>();
    body->SetGravityScale(0.0f);
    body->SetVelocity({6.0f, 0.0f});

    // At 6 units a second the 2.25 units to the trigger take under half a second.
    for (int frame = 0; frame < 120 && enteredInFrame < 0; ++frame) {
        Application::RunFrame();
        // Checked only before the touch, as afterwards the player is already at the exit.
        if (enteredInFrame < 0) {
            EXPECT_LT(player->transform().position().x, 3.0f);
        }
    }
    // The loop stops in the frame of the touch, so the position read next is from that very frame,
    // with no later one to hide a delay.
    ASSERT_EQ(enteredInFrame, Time::frameCount()) << "the portal was never entered";
    const Vector3 at = player->transform().position();
    // Within one fixed step of flight past the exit's middle, at the player's own depth.
    EXPECT_NEAR(at.x, 40.0f, 0.15f);
    EXPECT_NEAR(at.y, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    // The body flies on from the exit rather than being put back where it was.
    Application::RunFrames(5);
    EXPECT_GT(player->transform().position().x, 40.0f);
    // An upper bound as well: five frames at this speed cover much less than 2 units, so a second
    // jump would show.
    EXPECT_LT(player->transform().position().x, 42.0f);
    EXPECT_GE(exitTouches, 1) << "the exit is a portal too, it only has no listener moving the player";
}
