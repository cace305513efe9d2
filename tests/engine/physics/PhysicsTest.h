#pragma once

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/EngineTest.h"

#include <memory>
#include <string>
#include <vector>

namespace physics_test {

/// Everything the Recorders saw, as "<object>.<Callback>:<other object>", with "(disabled)"
/// appended to collisions whose contact was disabled.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> log;
    return log;
}

/// Writes every physics callback of its object to Calls().
class Recorder : public engine::Component {
public:
    void OnCollisionEnter2D(const engine::Collision2D& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay2D(const engine::Collision2D& c) override { Note("CollisionStay", c); }
    void OnCollisionExit2D(const engine::Collision2D& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter2D(engine::Collider2D& other) override { Note("TriggerEnter", other); }
    void OnTriggerStay2D(engine::Collider2D& other) override { Note("TriggerStay", other); }
    void OnTriggerExit2D(engine::Collider2D& other) override { Note("TriggerExit", other); }

    /// The last collision seen (copied), for its points and flags.
    engine::Collision2D last;

private:
    void Note(const char* what, const engine::Collision2D& c) {
        last = c;
        Calls().push_back(objectName() + "." + what + ":" + c.gameObject().name() +
                          (c.enabled() ? "" : "(disabled)"));
    }
    void Note(const char* what, engine::Collider2D& other) {
        Calls().push_back(objectName() + "." + what + ":" + other.objectName());
    }
};

/// A headless engine with the physics module and exactly one fixed step (0.02 s) per frame.
class PhysicsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        auto module = std::make_unique<engine::Physics2DModule>();
        _physics = module.get();
        engine::Application::AddModule(std::move(module));
        Calls().clear();
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
        Calls().clear();
    }
    engine::AppOptions Options() const override {
        engine::AppOptions o = EngineTest::Options();
        o.fixedDt = 0.02;
        return o;
    }

    static void Steps(int count) { engine::Application::RunFrames(count); }

    /// A static box (no body) centred at (x, y).
    static engine::GameObject* Box(const std::string& name, float x, float y, float w, float h,
                                   int layer = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetLayer(layer);
        go->transform().SetPosition({x, y, 0.0f});
        go->AddComponent<engine::BoxCollider2D>()->SetSize({w, h});
        return go;
    }

    /// A dynamic body with a box collider of the given size.
    static engine::Rigidbody2D* BoxBody(const std::string& name, float x, float y, float size = 1.0f,
                                        int layer = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->SetLayer(layer);
        go->transform().SetPosition({x, y, 0.0f});
        go->AddComponent<engine::BoxCollider2D>()->SetSize({size, size});
        auto* rb = go->AddComponent<engine::Rigidbody2D>();
        rb->SetFreezeRotation(true);
        return rb;
    }

    /// The Calls() entries that start with the prefix ("ball." for what ball saw).
    static std::vector<std::string> Seen(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : Calls())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    static int Count(const std::string& line) {
        int n = 0;
        for (const std::string& l : Calls())
            n += l == line ? 1 : 0;
        return n;
    }

    engine::Physics2DModule* _physics = nullptr;
};

} // namespace physics_test
