/*
 * Gives physics tests a world of named objects, helpers to fill it and a component that records
 * callbacks. A test places colliders and bodies, advances with steps() and then reads transforms,
 * bodies or the journal that its Listener components write to. The row helpers let parameterised
 * tests print and name their cases from a name member.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../engine_fixture.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_receiver.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::testing {

// Table rows print as their names in test output (each test file pulls this in with a using).
template <class Row>
requires requires(const Row& row) {
    // Limits the template to types with a name member, so other types keep their usual printing.
    row.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// Names a parameterised case after its table row.
struct RowName {
    // The name becomes part of the test's identifier, so rows need unique names without spaces.
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

// A fresh runtime with its physics system; time advances in whole fixed steps.
class PhysicsTest : public EngineTest {
  protected:
    void SetUp() override { physics.emplace(*runtime); }
    void TearDown() override {
        // Physics was constructed on the runtime and has to end before the base class tears down.
        physics.reset();
        EngineTest::TearDown();
    }

    // One frame per fixed step, each exactly one step long, so steps(n) gives n simulation steps
    // with no remainder.
    void steps(int count) { frames(count, Time::FIXED_STEP); }

    SceneObject& place(const std::string& name, Vector3 position, SceneObject* parent = nullptr) {
        SceneObject& object = parent ? main.createObject(name, parent) : main.createObject(name);
        // Set after parenting and in world space: a child placed at {0, 3, 0} under a parent at
        // {0, 4, 0} hangs 1 below it.
        object.transform().setPosition(position);
        return object;
    }
    BoxCollider& staticBox(const std::string& name, Vector3 position, Vector3 size) {
        auto& box = place(name, position).addComponent<BoxCollider>();
        box.setSize(size);
        return box;
    }
    // A 40 x 1 x 40 slab whose top is at y = 0.
    BoxCollider& ground() { return staticBox("ground", {0, -0.5f, 0}, {40, 1, 40}); }
    Rigidbody& sphereBody(const std::string& name, Vector3 position, float radius = 0.5f) {
        SceneObject& object = place(name, position);
        object.addComponent<SphereCollider>().setRadius(radius);
        return object.addComponent<Rigidbody>();
    }

    std::optional<PhysicsSystem> physics;
};

// Writes what it hears as "<receiver>:<what>:<other object>".
class Listener : public Component, public PhysicsReceiver {
  public:
    // Keeps a pointer to the caller's journal without owning it; the journal must outlive the
    // listener.
    Listener(std::vector<std::string>& journal, std::string name)
        : journal_(&journal), name_(std::move(name)) {}

    void onTriggerEnter(Collider& other) override { note("enter", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    void onCollisionEnter(const Collision& collision) override {
        note("hit", collision.collider());
        // Copies the values out, so a test can read them after the callback has ended. The first
        // contact is read only if there is one; otherwise the normal is zero.
        lastCollision = {collision.thisCollider().object().name(), collision.relativeVelocity(),
                         collision.contactCount() ? collision.contact(0).normal : Vector3::zero(),
                         collision.contactCount()};
    }
    void onCollisionExit(const Collision& collision) override {
        note("left", collision.collider());
    }

    struct Seen {
        std::string self;
        Vector3 relativeVelocity;
        Vector3 normal;
        std::size_t contacts = 0;
    };
    Seen lastCollision;

  private:
    void note(const char* what, const Collider& other) {
        journal_->push_back(name_ + ":" + what + ":" + other.object().name());
    }

    std::vector<std::string>* journal_;
    std::string name_;
};

}  // namespace engine::testing
