/*
 * Checks the transform hierarchy: world values derived from parents, reparenting, sibling order
 * and change tracking. Each test builds a small tree of game objects, changes one part of it and
 * reads the effect on the other transforms. Changes travel from a transform down to its
 * descendants, never up to its parent. The list of tagged changes is static, shared by every
 * transform, so the tests that read it clear it first.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {
class TransformTest : public testing_support::EngineTest {};

// Compares each component within 1e-4, because rotation goes through sine and cosine and floats
// rarely land on the exact value.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST_F(TransformTest, WorldPositionComposesParentTranslationRotationAndScale) {
    Transform& parent = GameObject::Create("p")->transform();
    Transform& child = GameObject::Create("c", &parent)->transform();
    parent.SetLocalPosition({10, 0, 1});
    parent.SetLocalRotationZ(90);
    parent.SetLocalScale({2, 2, 1});
    child.SetLocalPosition({1, 0, 0});
    // Scale comes first, then rotation, then translation: (1,0,0) doubled is (2,0,0), turned 90
    // degrees it is (0,2,0), and adding (10,0,1) gives (10,2,1).
    ExpectNear(child.position(), {10, 2, 1});
    EXPECT_NEAR(child.rotationZ(), 90.0f, 1e-4f);
    ExpectNear(child.lossyScale(), {2, 2, 1});
    ExpectNear(child.right(), {0, 1, 0});

    // Setting a world position has to undo the parent's pose. (4,4,1) less (10,0,1) is (-6,4,0),
    // turned back 90 degrees (4,6,0), and halved (2,3,0), which becomes the local position.
    child.SetPosition({4, 4, 1});
    ExpectNear(child.position(), {4, 4, 1});
    ExpectNear(parent.InverseTransformPoint(child.position()), child.localPosition());
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalValues) {
    Transform& a = GameObject::Create("a")->transform();
    Transform& b = GameObject::Create("b")->transform();
    a.SetPosition({5, 5, 0});
    b.SetPosition({1, 2, 0});
    // With true the world position stays and the local one is recomputed: (1,2,0) less (5,5,0) is
    // (-4,-3,0).
    b.SetParent(&a, true);
    ExpectNear(b.position(), {1, 2, 0});
    ExpectNear(b.localPosition(), {-4, -3, 0});
    // With false the local values stay, so without a parent the same (-4,-3,0) is now read as the
    // world position.
    b.SetParent(nullptr, false);
    ExpectNear(b.position(), {-4, -3, 0});
    EXPECT_EQ(a.childCount(), 0);
}

TEST_F(TransformTest, MovingAParentMarksChildrenChanged) {
    Transform& a = GameObject::Create("a")->transform();
    Transform& b = GameObject::Create("b", &a)->transform();
    // Cleared after the tree is built, so that only the parent's move can set it again.
    b.hasChanged = false;
    a.Translate({1, 0, 0});
    EXPECT_TRUE(b.hasChanged);
    ExpectNear(b.position(), {1, 0, 0});
}

TEST_F(TransformTest, SiblingOrderCanBeChanged) {
    Transform& p = GameObject::Create("p")->transform();
    Transform& x = GameObject::Create("x", &p)->transform();
    Transform& y = GameObject::Create("y", &p)->transform();
    Transform& z = GameObject::Create("z", &p)->transform();
    // The order goes from x, y, z to z, x, y, which puts x at index 1. Sending x to the end then
    // gives z, y, x.
    z.SetSiblingIndex(0);
    EXPECT_EQ(p.GetChild(0), &z);
    EXPECT_EQ(x.GetSiblingIndex(), 1);
    x.SetAsLastSibling();
    EXPECT_EQ(p.GetChild(2), &x);
    EXPECT_EQ(p.Find("y"), &y);
    EXPECT_TRUE(y.IsChildOf(p));
    EXPECT_EQ(&y.root(), &p);
}

TEST_F(TransformTest, ParentingIntoOwnChildIsRefused) {
    Transform& a = GameObject::Create("a")->transform();
    Transform& b = GameObject::Create("b", &a)->transform();
    // Accepting this would close a loop between a and b, and a walk up to the root would never
    // end. The refused call leaves both parents as they were.
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
}

TEST_F(TransformTest, TaggedTransformsAreListedOnceWhenTheyOrAnAncestorChange) {
    Transform::ClearTaggedChanges();
    Transform& root = GameObject::Create("root")->transform();
    Transform& tagged = GameObject::Create("tagged", &root)->transform();
    Transform& plain = GameObject::Create("plain", &root)->transform();
    Transform& deep = GameObject::Create("deep", &tagged)->transform();
    // Setting a tag does not list the transform by itself; a later change does. Zero is a valid
    // tag, and -1 means none.
    tagged.SetChangeTag(4);
    deep.SetChangeTag(0);
    EXPECT_TRUE(Transform::taggedChanges().empty());

    plain.SetLocalPosition({1, 0, 0}); // untagged: not listed
    EXPECT_TRUE(Transform::taggedChanges().empty());
    // This reaches both tagged transforms through their ancestor. The two changes after it hit
    // them again, yet each appears once, and the comparison also fixes the order.
    root.SetLocalPosition({2, 0, 0});
    tagged.SetLocalRotationZ(30);
    deep.SetLocalScale({2, 2, 1});
    EXPECT_EQ(Transform::taggedChanges(), (std::vector<Transform*>{&tagged, &deep}));
    EXPECT_EQ(tagged.changeTag(), 4);

    Transform::ClearTaggedChanges();
    EXPECT_TRUE(Transform::taggedChanges().empty());
    // A change to a child does not list its tagged parent.
    deep.SetLocalPosition({0, 1, 0});
    EXPECT_EQ(Transform::taggedChanges(), (std::vector<Transform*>{&deep}));

    // Losing the tag or being destroyed takes it off the list; a new tag lists it again.
    deep.SetChangeTag(-1);
    EXPECT_TRUE(Transform::taggedChanges().empty());
    deep.SetChangeTag(1);
    tagged.SetLocalPosition({0, 2, 0});
    EXPECT_EQ(Transform::taggedChanges(), (std::vector<Transform*>{&tagged, &deep}));
    // The list holds raw pointers, so a destroyed transform has to leave it or the entry would
    // dangle.
    Object::DestroyImmediate(&deep.gameObject());
    EXPECT_EQ(Transform::taggedChanges(), (std::vector<Transform*>{&tagged}));
    tagged.SetChangeTag(-1);
    EXPECT_TRUE(Transform::taggedChanges().empty());
}

TEST_F(TransformTest, SettingThePoseAtOnceChangesWhatTheThreeSettersChange) {
    // Two trees alike, one posed with the three setters and one with SetLocalPose: every
    // transform in them ends with the same values, world pose, change count and flags, and the
    // tagged ones are listed alike.
    struct Tree {
        Transform* root;
        Transform* child;
        Transform* grandchild;
    };
    // The offset child and the unevenly scaled grandchild give the trees world values that depend
    // on more than one level.
    const auto make = [](const char* name) {
        Transform& root = GameObject::Create(name)->transform();
        Transform& child = GameObject::Create("child", &root)->transform();
        Transform& grandchild = GameObject::Create("grandchild", &child)->transform();
        child.SetLocalPosition({0.5f, 1.0f, 0.0f});
        grandchild.SetLocalScale({2.0f, 1.0f, 1.0f});
        return Tree{&root, &child, &grandchild};
    };
    Tree a = make("a"), b = make("b");
    const Vector3 position{1.5f, -2.0f, 0.25f}, scale{1.5f, 0.5f, 1.0f};
    for (Transform* t : {a.root, a.child, a.grandchild, b.root, b.child, b.grandchild})
        t->hasChanged = false;

    Transform::ClearTaggedChanges();
    // Only the grandchild is tagged, although the child is the one posed, so it can be listed only
    // through its ancestor's change.
    a.grandchild->SetChangeTag(0);
    a.child->SetLocalPosition(position);
    a.child->SetLocalRotationZ(35.0f);
    a.child->SetLocalScale(scale);
    // A copy is needed, because the shared list is cleared before the second tree takes its turn.
    const std::vector<Transform*> listedA = Transform::taggedChanges();
    a.grandchild->SetChangeTag(-1);

    Transform::ClearTaggedChanges();
    b.grandchild->SetChangeTag(0);
    b.child->SetLocalPose(position, 35.0f, scale);
    EXPECT_EQ(listedA, std::vector<Transform*>{a.grandchild});
    EXPECT_EQ(Transform::taggedChanges(), std::vector<Transform*>{b.grandchild});
    b.grandchild->SetChangeTag(-1);

    const Transform* as[] = {a.root, a.child, a.grandchild};
    const Transform* bs[] = {b.root, b.child, b.grandchild};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Equal counts mean that one SetLocalPose call counts as much as the three separate
        // setters do. Values are compared exactly, without a tolerance.
        EXPECT_EQ(as[i]->changeCount(), bs[i]->changeCount());
        EXPECT_EQ(as[i]->hasChanged, bs[i]->hasChanged);
        EXPECT_EQ(as[i]->localPosition(), bs[i]->localPosition());
        EXPECT_EQ(as[i]->localRotationZ(), bs[i]->localRotationZ());
        EXPECT_EQ(as[i]->localScale(), bs[i]->localScale());
        EXPECT_EQ(as[i]->position(), bs[i]->position());
        EXPECT_EQ(as[i]->rotationZ(), bs[i]->rotationZ());
        EXPECT_EQ(as[i]->lossyScale(), bs[i]->lossyScale());
    }
    // Posing the child leaves the root above it unmarked.
    EXPECT_FALSE(b.root->hasChanged);
    EXPECT_TRUE(b.grandchild->hasChanged);
}
