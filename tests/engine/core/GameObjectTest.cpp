/*
 * Checks the life of objects and components: when each callback runs, how activity passes down the
 * tree, when destruction takes effect, and how objects are found, kept across scenes and built
 * from prefabs. Most tests attach a Recorder, change the object, run frames and compare the list
 * of recorded calls with the exact sequence expected. Some callbacks run inside the call that
 * causes them and others wait for a frame, so the place of each RunFrame matters. Ref is used
 * where a test must ask about an object that may already be gone, since a raw pointer can't tell.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Application.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Filled by every Recorder, whichever object it is on, so order between objects can be compared
// too.
std::vector<std::string> g_calls;

/// Records every lifecycle call as "<object>.<callback>".
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // The object's name is put in front so that calls from a parent and its child can be told
    // apart in the one list.
    void Note(const char* what) { g_calls.push_back(objectName() + "." + what); }
};

/// Overrides nothing per frame.
class Passive : public Component {};

/// Takes a place in every per-frame list.
class EveryFrame : public Component {
public:
    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

class GameObjectTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
};

} // namespace

TEST_F(GameObjectTest, LifecycleRunsAwakeEnableStartThenUpdatesInOrder) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent on an active object; Start waits for the next
    // frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Application::RunFrame();
    Application::RunFrame();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

TEST_F(GameObjectTest, InactiveObjectAwakesOnFirstActivation) {
    GameObject* go = GameObject::Create("a");
    // Must come before AddComponent, which would otherwise run Awake at once.
    go->SetActive(false);
    go->AddComponent<Recorder>();
    Application::RunFrame();
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    Application::RunFrame();
    go->SetActive(false);
    Application::RunFrame();
    go->SetActive(true);
    // The second activation adds only OnEnable: Awake and Start run once in a component's life
    // unless Start is reset. The frame spent inactive adds nothing.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                 "a.OnDisable", "a.OnEnable"}));
}

TEST_F(GameObjectTest, DisabledComponentAwakesButIsNotEnabledOrUpdated) {
    GameObject* go = GameObject::Create("a");
    // Adding the component while the object is inactive holds back Awake, so it can be disabled
    // before any callback has run.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    go->SetActive(true);
    Application::RunFrames(2);
    // Awake depends only on the object becoming active, while OnEnable, Start and Update also need
    // the component to be enabled.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake"}));
    r->SetEnabled(true);
    Application::RunFrame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(GameObjectTest, DeactivatingParentDisablesChildrenAndActivityIsHierarchical) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", &parent->transform());
    child->AddComponent<Recorder>();
    // Drops the child's Awake and OnEnable, leaving only what the parent's change causes.
    g_calls.clear();
    parent->SetActive(false);
    // The child's own flag stays set; only the value combined with its parents changes. That is
    // why reactivating the parent is enough to bring the child back.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable"}));
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(GameObjectTest, DestroyWaitsForEndOfFrameAndTakesChildren) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", &parent->transform());
    parent->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    // These become false when their objects are destroyed, whereas the raw pointers must not be
    // used after the second frame.
    Ref<GameObject> parentRef(parent), childRef(child);
    Application::RunFrame();
    g_calls.clear();
    Object::Destroy(parent);
    EXPECT_TRUE(parentRef); // still there until the end of the frame
    Application::RunFrame();
    EXPECT_FALSE(parentRef);
    // The child was never passed to Destroy; it goes because its parent goes.
    EXPECT_FALSE(childRef);
    // This frame's Update still ran; then both were disabled and destroyed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Update", "c.Update", "p.OnDisable", "c.OnDisable",
                                                 "p.OnDestroy", "c.OnDestroy"}));
    // The scene held just these two objects, so none may be left in its count.
    EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), 0u);
}

TEST_F(GameObjectTest, DestroyImmediateOfComponentLeavesObject) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Object::DestroyImmediate(r);
    EXPECT_FALSE(ref);
    // Only the component is removed, and within the call itself; the object can still be queried.
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g_calls.back(), "a.OnDestroy");
    Application::RunFrame(); // no dangling update
}

namespace {
/// Destroys a target (or itself) from Update, and adds a component to another object.
class Destroyer : public Component {
public:
    // A Ref rather than a pointer, so that Update in later frames sees that the target is gone and
    // does nothing.
    Ref<GameObject> target;
    bool immediate = false;
    bool spawn = false;
    void Update() override {
        if (spawn) {
            GameObject::Create("spawned")->AddComponent<Recorder>();
            // Reset after use, so only one object is spawned however many frames run.
            spawn = false;
        }
        if (target) {
            if (immediate)
                Object::DestroyImmediate(target.get());
            else
                Object::Destroy(target.get());
        }
    }
};
} // namespace

TEST_F(GameObjectTest, DestroyingAndAddingDuringUpdateIsSafe) {
    GameObject* killer = GameObject::Create("killer");
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Recorder>();
    auto* d = killer->AddComponent<Destroyer>();
    d->target = victim;
    d->immediate = true;
    // Update first adds an object and then destroys another, so both changes happen while the
    // components are being updated.
    d->spawn = true;
    Application::RunFrame(); // victim's Start ran in step 3; its Update is skipped once destroyed
    // Leaves out the first frame, including Awake and OnEnable of the spawned object, which ran as
    // soon as its component was added.
    g_calls.clear();
    Application::RunFrame();
    // The object created during Update starts (and updates) only from the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawned.Start", "spawned.Update"}));
}

TEST_F(GameObjectTest, OnlyComponentsThatOverrideUpdateAreListed) {
    // Counting from here makes the test independent of components already listed.
    const std::size_t before = PlayerLoop::updateCount();
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Passive>();
    go->AddComponent<Recorder>();
    Application::RunFrame();
    // Two components were added but the count rises by one, as Passive overrides no Update. The
    // frame in between is needed because a component is listed only once it has started.
    EXPECT_EQ(PlayerLoop::updateCount(), before + 1);
}

TEST_F(GameObjectTest, TakingAPoolIntoUseGrowsNoFrameList) {
    // A pool built inactive, then all of it taken into use in one frame (a pattern placed).
    auto buildPool = [] {
        std::vector<GameObject*> pool;
        for (int i = 0; i < 300; ++i) {
            GameObject* go = GameObject::Create("pooled");
            // Deactivated before the component is added, so none of the pool starts or joins a
            // list while it is being built.
            go->SetActive(false);
            go->AddComponent<EveryFrame>();
            pool.push_back(go);
        }
        return pool;
    };
    // Compares the room of all four lists, so growth in any one of them fails the test.
    auto sameRoom = [](const PlayerLoop::Room& a, const PlayerLoop::Room& b) {
        return a.starts == b.starts && a.updates == b.updates && a.fixed == b.fixed && a.late == b.late;
    };
    const std::size_t listed = PlayerLoop::updateCount();
    std::vector<GameObject*> pool = buildPool();
    // Taken after the pool is built but before any of it is active. The check below shows that
    // room for all 300 is already set aside when the components are added.
    const PlayerLoop::Room room = PlayerLoop::room();
    EXPECT_GE(room.updates, listed + 300);
    for (GameObject* go : pool)
        go->SetActive(true);
    Application::RunFrame(); // their Start, then a place in every list
    EXPECT_EQ(PlayerLoop::updateCount(), listed + 300);
    // All 300 joined the lists in one frame and no list had to grow.
    EXPECT_TRUE(sameRoom(PlayerLoop::room(), room));
    // Freed components give their room back: a second pool as large needs no more.
    for (GameObject* go : pool)
        Object::Destroy(go);
    // Destroy takes effect at the end of this frame, which brings the count back to its starting
    // value before the second pool is built.
    Application::RunFrame();
    EXPECT_EQ(PlayerLoop::updateCount(), listed);
    pool = buildPool();
    for (GameObject* go : pool)
        go->SetActive(true);
    Application::RunFrame();
    EXPECT_EQ(PlayerLoop::updateCount(), listed + 300);
    EXPECT_TRUE(sameRoom(PlayerLoop::room(), room));
}

TEST_F(GameObjectTest, ComponentQueriesWalkTheTree) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", &root->transform());
    GameObject* leaf = GameObject::Create("leaf", &mid->transform());
    auto* rootPassive = root->AddComponent<Passive>();
    auto* leafRec = leaf->AddComponent<Recorder>();
    // Only the middle object is switched off, but that makes the leaf below it inactive in the
    // hierarchy as well.
    mid->SetActive(false);

    // The leaf is skipped because it is inactive through its parent; passing true includes it.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), leafRec);
    // The upward search starts from an inactive leaf and passes the inactive middle object, yet
    // still reaches the root.
    EXPECT_EQ(leaf->GetComponentInParent<Passive>(), rootPassive);
    EXPECT_EQ(root->GetComponentsInChildren<Component>(true).size(), 5u); // 3 transforms + 2
    EXPECT_EQ(root->GetComponent<Transform>(), &root->transform());
}

TEST_F(GameObjectTest, FindSkipsInactiveObjects) {
    GameObject* a = GameObject::Create("Hero");
    a->SetTag("Player");
    a->AddComponent<Recorder>();
    EXPECT_EQ(GameObject::Find("Hero"), a);
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_NE(GameObject::FindObjectOfType<Recorder>(), nullptr);
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("Hero"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Recorder>(), nullptr);
    // Only the search by type is asked here to include inactive objects, by its argument.
    EXPECT_NE(GameObject::FindObjectOfType<Recorder>(true), nullptr);
}

TEST_F(GameObjectTest, DontDestroyOnLoadKeepsRootAcrossSceneLoads) {
    SceneManager::RegisterScene("Other", [](Scene&) { GameObject::Create("fresh"); });
    GameObject* kept = GameObject::Create("kept");
    GameObject::Create("child", &kept->transform());
    GameObject* dropped = GameObject::Create("dropped");
    Ref<GameObject> keptRef(kept), droppedRef(dropped);
    // Marks the root only; its child is kept along with it, as the child count and the search by
    // name show below.
    GameObject::DontDestroyOnLoad(kept);
    SceneManager::LoadScene("Other");
    // LoadScene only asks for the change. The old scene's objects go and the new one is built
    // during this frame.
    Application::RunFrame();
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
    EXPECT_EQ(keptRef->transform().childCount(), 1);
    EXPECT_NE(GameObject::Find("child"), nullptr);
    EXPECT_NE(GameObject::Find("fresh"), nullptr);
}

namespace {
class NeedsReference : public Component {
public:
    Ref<GameObject> target;
    bool sawTargetInAwake = false;
    // Records whether the reference was already set at this moment, since looking later could not
    // tell.
    void Awake() override { sawTargetInAwake = static_cast<bool>(target); }
};
} // namespace

TEST_F(GameObjectTest, TemplatesSetReferencesBeforeAwake) {
    Resources::RegisterPrefab("Prefabs/Thing",
                              Prefab{"Thing", [](Transform* parent) {
                                         GameObject* go = GameObject::Create("Thing", parent);
                                         auto* c = go->AddComponent<NeedsReference>();
                                         // The reference is set after AddComponent, which on an
                                         // active object would already have run Awake. Instantiate
                                         // must therefore hold Awake back until the builder has
                                         // returned, and the test fails if it does not.
                                         c->target = GameObject::Create("Target", &go->transform());
                                         return go;
                                     }});
    const Prefab* prefab = Resources::Load("Prefabs/Thing");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(Resources::Load("Prefabs/Missing"), nullptr);
    GameObject* copy = Resources::Instantiate(*prefab);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Thing(Clone)");
    EXPECT_TRUE(copy->GetComponent<NeedsReference>()->sawTargetInAwake);
    // Prefabs are registered globally, so they are removed for the tests that follow.
    Resources::Clear();
}

namespace {
class Operable : public Component {
public:
    int calls = 0;
    Operable() {
        // Exposed in the constructor, so the name can be called as soon as the component exists,
        // without waiting for Awake.
        ExposeOperation("PauseGame", [this] { ++calls; });
    }
};
} // namespace

TEST_F(GameObjectTest, OperationsAreCalledByName) {
    GameObject* go = GameObject::Create("ui");
    auto* op = go->AddComponent<Operable>();
    EXPECT_TRUE(go->SendMessage("PauseGame"));
    EXPECT_TRUE(op->CallOperation("PauseGame"));
    EXPECT_FALSE(go->SendMessage("Nope"));
    // One call came through the object and one directly through the component; the unknown name
    // called nothing and returned false.
    EXPECT_EQ(op->calls, 2);
}

TEST_F(GameObjectTest, ResetStartRunsStartAgainAfterTheNextActivation) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    Application::RunFrame();
    go->SetActive(false);
    g_calls.clear();
    // Has no effect of its own while the object is inactive; it only makes Start due again.
    r->ResetStart();
    Application::RunFrame(); // inactive: nothing
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    Application::RunFrame();
    Application::RunFrame();
    // Start runs once more, in the first active frame, and not again in the second. Awake is not
    // repeated.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}
