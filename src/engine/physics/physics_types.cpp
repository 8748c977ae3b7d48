#include "engine/physics/physics_types.hpp"

#include <utility>

#include "engine/content/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

// Constraints are a list of flag names: ["FreezeRotation", "FreezePositionY"].
template <>
struct FieldTraits<RigidbodyConstraints> {
    static void read(const nlohmann::json& value, RigidbodyConstraints& out, LoadScope& scope) {
        static const std::pair<const char*, RigidbodyConstraints> NAMES[] = {
            {"None", RigidbodyConstraints::None},
            {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
            {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
            {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
            {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
            {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
            {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
            {"FreezePosition", RigidbodyConstraints::FreezePosition},
            {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
            {"FreezeAll", RigidbodyConstraints::FreezeAll},
        };
        if (!value.is_array()) {
            scope.fail("expected a list of constraint names");
        }
        RigidbodyConstraints flags = RigidbodyConstraints::None;
        for (const nlohmann::json& name : value) {
            bool known = false;
            for (const auto& [text, flag] : NAMES) {
                if (name.is_string() && name.get_ref<const std::string&>() == text) {
                    flags = flags | flag;
                    known = true;
                }
            }
            if (!known) {
                scope.fail("unknown constraint " + name.dump());
            }
        }
        out = flags;
    }
};

namespace {
template <class C>
void describeCollider(FieldSetBuilder<C>& type) {
    type.property("isTrigger", &Collider::setIsTrigger)
        .property("friction", &Collider::setFriction)
        .property("bounciness", &Collider::setBounciness);
}
}  // namespace

void registerPhysicsTypes() {
    auto& registry = TypeRegistry::global();
    registry.addComponent<Rigidbody>("Rigidbody", [](FieldSetBuilder<Rigidbody>& type) {
        type.property("mass", &Rigidbody::setMass)
            .property("drag", &Rigidbody::setDrag)
            .property("angularDrag", &Rigidbody::setAngularDrag)
            .property("useGravity", &Rigidbody::setUseGravity)
            .property("isKinematic", &Rigidbody::setIsKinematic)
            .property("freezeRotation", &Rigidbody::setFreezeRotation)
            .property("constraints", &Rigidbody::setConstraints)
            .property("collisionDetectionMode", &Rigidbody::setCollisionDetectionMode,
                      {{"Discrete", CollisionDetectionMode::Discrete},
                       {"Continuous", CollisionDetectionMode::Continuous}});
    });
    registry.addComponent<BoxCollider>("BoxCollider", [](FieldSetBuilder<BoxCollider>& type) {
        describeCollider(type);
        type.property("center", &BoxCollider::setCenter).property("size", &BoxCollider::setSize);
    });
    registry.addComponent<SphereCollider>("SphereCollider",
                                          [](FieldSetBuilder<SphereCollider>& type) {
                                              describeCollider(type);
                                              type.property("center", &SphereCollider::setCenter)
                                                  .property("radius", &SphereCollider::setRadius);
                                          });
    registry.addComponent<CapsuleCollider>("CapsuleCollider",
                                           [](FieldSetBuilder<CapsuleCollider>& type) {
                                               describeCollider(type);
                                               type.property("center", &CapsuleCollider::setCenter)
                                                   .property("radius", &CapsuleCollider::setRadius)
                                                   .property("height", &CapsuleCollider::setHeight);
                                           });
}

}  // namespace engine
