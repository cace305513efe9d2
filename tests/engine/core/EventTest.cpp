#include "engine/core/Event.h"

#include "engine/core/GameObject.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

struct Listener {
    std::vector<int> got;
    void On(int v) { got.push_back(v); }
    void Other(int v) { got.push_back(-v); }
};

class ListeningComponent : public Component {
public:
    int calls = 0;
    void On(int) { ++calls; }
};

class EventTest : public testing_support::EngineTest {};

} // namespace

TEST(Event, MethodsAreRemovedByIdentity) {
    Event<int> e;
    Listener a, b;
    e.Add(&a, &Listener::On);
    e.Add(&a, &Listener::Other);
    e.Add(&b, &Listener::On);
    e.Remove(&a, &Listener::On);
    e.Invoke(1);
    EXPECT_EQ(a.got, (std::vector<int>{-1}));
    EXPECT_EQ(b.got, (std::vector<int>{1}));
    e.Remove(&b, &Listener::Other); // not added: nothing happens
    e.Invoke(2);
    EXPECT_EQ(b.got, (std::vector<int>{1, 2}));
}

TEST(Event, ChangesDuringAnInvocationAreSafe) {
    Event<> e;
    std::vector<int> order;
    EventToken second;
    e.Add([&] {
        order.push_back(1);
        e.Remove(second);                   // removed before it is reached: not called
        e.Add([&] { order.push_back(3); }); // added: first called next time
    });
    second = e.Add([&] { order.push_back(2); });
    e.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1}));
    e.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 1, 3}));
    e.Clear();
    EXPECT_FALSE(e.HasSubscribers());
}

TEST_F(EventTest, DestroyedOwnersAreSkipped) {
    Event<int> e;
    auto* c = GameObject::Create("l")->AddComponent<ListeningComponent>();
    e.Add(c, &ListeningComponent::On);
    int owned = 0;
    e.AddOwned(c, [&owned](int) { ++owned; });
    e.Invoke(1);
    EXPECT_EQ(c->calls, 1);
    Object::DestroyImmediate(&c->gameObject());
    EXPECT_FALSE(e.HasSubscribers());
    e.Invoke(2); // would touch freed memory if the owner were not skipped
    EXPECT_EQ(owned, 1);
}

TEST_F(EventTest, AReusedListenerEntryForgetsItsFormerOwner) {
    // Entries of removed listeners are reused: the next listener must not inherit the former
    // owner's life (skipped when that one is destroyed) nor its method.
    Event<int> e;
    auto* gone = GameObject::Create("gone")->AddComponent<ListeningComponent>();
    auto* stays = GameObject::Create("stays")->AddComponent<ListeningComponent>();
    Listener plain;
    e.Add(gone, &ListeningComponent::On);
    e.Remove(gone, &ListeningComponent::On);
    e.Add(stays, &ListeningComponent::On); // takes the freed entry
    Object::DestroyImmediate(&gone->gameObject());
    e.Invoke(1);
    EXPECT_EQ(stays->calls, 1);
    e.Remove(stays, &ListeningComponent::On);
    e.Add(&plain, &Listener::Other);
    e.Invoke(2);
    EXPECT_EQ(stays->calls, 1);
    EXPECT_EQ(plain.got, std::vector<int>{-2});
}
