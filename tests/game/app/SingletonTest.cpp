/*
 * Checks the three singleton bases, the disposable token and the layer masks. Instance looks for a
 * living component and otherwise makes one: on a new named object, or, for the self-creating kind,
 * from a prefab registered under prefabPath. A type's instance is shared by the whole process, so
 * each singleton test destroys the object it made before it ends.
 */
#include "game/app/Singleton.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/app/IDisposableObject.h"
#include "game/app/LayersInfo.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <memory>

using namespace engine;
using ZorvGames::Utilities::IDisposableObject;

namespace Demo {
// The namespace is part of the test: object names and log lines spell the type as Demo.Plain, with
// a dot for the C++ scope.
class Plain : public ZorvGames::Utilities::Singleton<Plain> {};
class Kept : public ZorvGames::Utilities::SingletonPersistent<Kept> {
public:
    // Counts AwakeSingleton calls, which shows whether a duplicate's arrival woke the first
    // component again.
    int awakes = 0;

protected:
    void AwakeSingleton() override { ++awakes; }
};
class FromTemplate : public ZorvGames::Utilities::SingletonSelfCreator<FromTemplate> {
public:
    // Stays 0 unless the template sets it, so a 7 in the instance proves it came from the prefab.
    int volume = 0;

protected:
    std::string prefabPath() const override { return "Prefabs/FromTemplate"; }
};
class Orphan : public ZorvGames::Utilities::SingletonSelfCreator<Orphan> {
protected:
    // No test registers this path, which forces the failed lookup.
    std::string prefabPath() const override { return "Prefabs/Nowhere"; }
};
} // namespace Demo

namespace {
class SingletonTest : public testing_support::EngineTest {
protected:
    // Registered prefabs are shared too; clearing them keeps one test's template out of the next.
    void TearDown() override {
        Resources::Clear();
        EngineTest::TearDown();
    }
};
} // namespace

TEST_F(SingletonTest, InstanceWithNothingInTheSceneMakesANamedObject) {
    LogCapture log;
    // isExist only asks and creates nothing, so it must come before the first Instance call to be
    // false here.
    EXPECT_FALSE(Demo::Plain::isExist());
    Demo::Plain* p = Demo::Plain::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject().name(), "[Singleton] Demo.Plain");
    EXPECT_TRUE(log.Contains("[Singleton] Can't find Demo.Plain in scene! Creating new..."));
    EXPECT_EQ(Demo::Plain::Instance(), p);
    EXPECT_TRUE(Demo::Plain::isExist());
    Object::DestroyImmediate(&p->gameObject());
    EXPECT_FALSE(Demo::Plain::isExist());
}

TEST_F(SingletonTest, ASecondComponentInANewSceneDestroysItselfAndTheFirstStays) {
    // The builder runs when the scene loads, so its Kept component arrives after the first one and
    // is the duplicate.
    SceneManager::RegisterScene("WithKept",
                                [](Scene&) { GameObject::Create("dup")->AddComponent<Demo::Kept>(); });
    Demo::Kept* first = GameObject::Create("first")->AddComponent<Demo::Kept>();
    LogCapture log;
    SceneManager::LoadScene("WithKept");
    // The checks wait for a whole frame, by which time the scene is loaded and the duplicate
    // component is gone.
    Application::RunFrame();
    EXPECT_EQ(Demo::Kept::Instance(), first); // kept across the load
    EXPECT_EQ(first->awakes, 1);
    EXPECT_TRUE(log.Contains("[Singleton] Destroing duplicate of type: Demo.Kept"));
    // Only the extra component is destroyed; the object that carried it stays in the scene.
    ASSERT_NE(GameObject::Find("dup"), nullptr);
    EXPECT_EQ(GameObject::Find("dup")->GetComponent<Demo::Kept>(), nullptr);
    Object::DestroyImmediate(&first->gameObject());
}

TEST_F(SingletonTest, SelfCreatorIsCopiedFromItsTemplateUnderTheParentObject) {
    // The component sits on a child of the prefab's root, so Instance has to find it inside the
    // copy, and the whole copy has to come along, not just the component's own object.
    Resources::RegisterPrefab("Prefabs/FromTemplate",
                              Prefab{"SoundRig", [](Transform* parent) {
                                         GameObject* root = GameObject::Create("rig", parent);
                                         GameObject* inner = GameObject::Create("inner", &root->transform());
                                         inner->AddComponent<Demo::FromTemplate>()->volume = 7;
                                         return root;
                                     }});
    LogCapture log;
    Demo::FromTemplate* t = Demo::FromTemplate::Instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->volume, 7);
    EXPECT_TRUE(log.Contains("[Singleton] Loading from prefab (path = Prefabs/FromTemplate) "));
    Transform& copy = *t->transform().parent();
    // The copy bears the prefab's name, not the name "rig" that the builder gave the root.
    EXPECT_EQ(copy.gameObject().name(), "SoundRig");
    ASSERT_NE(copy.parent(), nullptr);
    EXPECT_EQ(copy.parent()->gameObject().name(), "[Singleton]");
    EXPECT_EQ(GameObject::Find("[Singleton] Demo.FromTemplate"), nullptr); // the stand-in went away
    // Destroying the topmost object takes the shared parent, the copy and the component with it.
    Object::DestroyImmediate(&copy.root().gameObject());
}

TEST_F(SingletonTest, SelfCreatorWithoutATemplateKeepsTheStandIn) {
    LogCapture log;
    Demo::Orphan* o = Demo::Orphan::Instance();
    ASSERT_NE(o, nullptr);
    // The failure is logged as an error, yet the caller still gets a usable instance, so Instance
    // does not return null here.
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "[Singleton] Error! Can't find prefab by path = Prefabs/Nowhere"));
    EXPECT_EQ(o->gameObject().name(), "[Singleton] Demo.Orphan");
    Object::DestroyImmediate(&o->gameObject());
}

TEST(IDisposableObject, OnlyAnExistingUndisposedTokenIsValid) {
    // The cast gives the null a type; a bare nullptr could convert to a shared_ptr as well.
    EXPECT_FALSE(IDisposableObject::IsValid(static_cast<IDisposableObject*>(nullptr)));
    auto token = std::make_shared<IDisposableObject>();
    EXPECT_TRUE(IDisposableObject::IsValid(token));
    // The shared_ptr still holds the object after this, so validity depends on the disposed state
    // and not just on a null test.
    token->Dispose();
    EXPECT_FALSE(IDisposableObject::IsValid(token));
}

TEST(LayersInfo, EveryMaskHasExactlyItsLayersBit) {
    const std::pair<int, int> table[] = {
        {LayersInfo::WhatIsGround, LayersInfo::GroundMask},
        {LayersInfo::WhatIsPlayer, LayersInfo::PlayerMask},
        {LayersInfo::WhatIsSpawnTrigger, LayersInfo::SpawnTriggerMask},
        {LayersInfo::WhatIsObsticle, LayersInfo::ObsticleMask},
        {LayersInfo::WhatIsPickUp, LayersInfo::PickUpMask},
        {LayersInfo::WhatIsSpawnPoint, LayersInfo::SpawnPointMask},
        {LayersInfo::WhatIsMagnet, LayersInfo::MagnetMask},
        {LayersInfo::WhatIsActionTrigger, LayersInfo::ActionTriggerMask},
        {LayersInfo::WhatIsAction, LayersInfo::ActionMask},
        {LayersInfo::WhatIsOutOfBounds, LayersInfo::OutOfBoundsMask},
        {LayersInfo::WhatIsHiddenObsticle, LayersInfo::HiddenObsticleMask},
        {LayersInfo::WhatIsPlatformEffector, LayersInfo::PlatformEffectorMask},
        {LayersInfo::WhatIsTruck, LayersInfo::TruckMask},
    };
    // Layer n must have the mask 1 << n, so layer 14 gives 16384.
    for (auto [layer, mask] : table)
        EXPECT_EQ(mask, 1 << layer);
    // Fixed numbers catch what the loop cannot: a layer and its mask that moved together would
    // still match each other.
    EXPECT_EQ(LayersInfo::MagnetMask, 1 << 14);
    EXPECT_EQ(LayersInfo::WhatIsTruck, 23);
}
