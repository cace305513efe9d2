#include "game/world/SavePlatform.h"

#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/GroundColliderChecker.h"
#include "tests/game/world/TrackSceneTest.h"

using engine::GameObject;

namespace {

class SavePlatformTest : public TrackSceneTest {
protected:
    void SetUp() override {
        TrackSceneTest::SetUp();
        GameObject* go = Place(parts->SavePlatformPrefab, {30.0f, -0.25f, 0});
        save = go->GetComponent<SavePlatform>();
    }
    /// The hero's save collider, moved to x.
    engine::Collider2D& SaveChecker(float x) {
        hero->transform().SetPosition({x, 0.02f, 0.0f});
        return *hero->_saveChecker;
    }
    float Alpha() const { return save->_sprite->color().a; }
    bool Shown() const { return save->_sprite->gameObject().activeSelf(); }

    SavePlatform* save = nullptr;
};

} // namespace

TEST_F(SavePlatformTest, OnlyTheHerosSaveColliderBringsItOut) {
    EXPECT_FALSE(Shown()); // hidden, and not solid either
    save->OnTriggerEnter2D(*hero->_groundChecker->GroundCollider);
    EXPECT_FALSE(Shown());
    save->OnTriggerEnter2D(SaveChecker(25.0f));
    EXPECT_TRUE(Shown());
}

TEST_F(SavePlatformTest, ItsAlphaFollowsTheDistanceFromWhereItAppeared) {
    // The save collider sits 0.1 right of the hero's root.
    save->OnTriggerEnter2D(SaveChecker(25.0f - 0.1f));
    EXPECT_FLOAT_EQ(save->initialDistance(), 5.0f);
    EXPECT_NEAR(Alpha(), 0.76f, 1e-4f); // as it appears
    hero->transform().SetPosition({30.0f - 0.1f, 0.02f, 0.0f});
    engine::Application::RunFrame();
    EXPECT_NEAR(Alpha(), 0.96f, 1e-4f); // level with it
    // A second entry measures from there and adds its own routine; both write the same colour.
    save->OnTriggerEnter2D(SaveChecker(28.0f - 0.1f));
    EXPECT_FLOAT_EQ(save->initialDistance(), 2.0f);
    engine::Application::RunFrame();
    EXPECT_NEAR(Alpha(), 0.8f + (0.8f - 1.0f) * 0.2f, 1e-4f);
    // An entry level with it does not divide by nothing.
    save->OnTriggerEnter2D(SaveChecker(30.0f - 0.1f));
    engine::Application::RunFrame();
    EXPECT_NEAR(Alpha(), 0.96f, 1e-4f);
}
