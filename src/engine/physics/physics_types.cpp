/*
 * Registers the rigid body and the box, sphere and capsule colliders with the global type
 * registry, so that content can name them and set their properties. Each property is bound to a
 * setter and a getter of its component rather than to a field. Rigid body constraints need a
 * conversion of their own, since one value is a set of flags: a FieldTraits specialisation turns a
 * JSON list of names into flags and back. One table of names serves its reading, its writing and
 * its description of the field.
 */
#include "engine/physics/physics_types.hpp"

#include <cstddef>
#include <utility>

#include "engine/content/type_registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {

// Single axes first: a value is written back as the single axes it freezes.
constexpr std::pair<const char*, RigidbodyConstraints> CONSTRAINT_NAMES[] = {
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"None", RigidbodyConstraints::None},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};
// Counts the leading entries of CONSTRAINT_NAMES that stand for one axis each. write() stops
// there, so a change to the order or number of those entries must be matched here.
constexpr std::size_t SINGLE_AXES = 6;

}  // namespace

// Constraints are a list of flag names: ["FreezeRotation", "FreezePositionY"].
template <>
struct FieldTraits<RigidbodyConstraints> {
    // Flags are combined with OR, so order and repeats do not matter: ["FreezeRotation",
    // "FreezeRotationX"] gives the same value as ["FreezeRotation"]. An empty list gives None, and
    // "None" beside other names adds nothing.
    static void read(const nlohmann::json& value, RigidbodyConstraints& out, LoadScope& scope) {
        if (!value.is_array()) {
            scope.fail("expected a list of constraint names");
        }
        RigidbodyConstraints flags = RigidbodyConstraints::None;
        for (const nlohmann::json& name : value) {
            bool known = false;
            for (const auto& [text, flag] : CONSTRAINT_NAMES) {
                // The type is tested first because get_ref throws on a JSON value that is not a
                // string; a number in the list thus ends up as an unknown constraint.
                if (name.is_string() && name.get_ref<const std::string&>() == text) {
                    flags = flags | flag;
                    known = true;
                }
            }
            if (!known) {
                // dump() renders any JSON value, so the message can show an entry that is not a
                // string too.
                scope.fail("unknown constraint " + name.dump());
            }
        }
        // Assigned once the whole list has been gone through, so out never holds a partly built
        // set.
        out = flags;
    }
    // Lists the whole table, group names and "None" included, because read() accepts them all even
    // though write() emits single axes.
    static FieldKind kind() {
        FieldKind kind = fieldKind(FieldKind::Base::Enum);
        kind.list = true;
        for (const auto& [text, flag] : CONSTRAINT_NAMES) {
            kind.names.emplace_back(text);
        }
        return kind;
    }
    static nlohmann::json write(RigidbodyConstraints value, const ReferenceNames&) {
        nlohmann::json names = nlohmann::json::array();
        // Going on to the groups would be wrong: hasAny would match FreezePosition for a value
        // that freezes X alone, and reading it back would freeze all three axes. None gives an
        // empty list, which read() turns into None again.
        for (std::size_t i = 0; i < SINGLE_AXES; ++i) {
            if (hasAny(value, CONSTRAINT_NAMES[i].second)) {
                names.push_back(CONSTRAINT_NAMES[i].first);
            }
        }
        return names;
    }
};

namespace {
// A template because each collider has a builder of its own type, while the accessors bound here
// belong to the Collider base.
template <class C>
void describeCollider(FieldSetBuilder<C>& type) {
    type.property("isTrigger", &Collider::setIsTrigger, &Collider::isTrigger)
        .property("friction", &Collider::setFriction, &Collider::friction)
        .property("bounciness", &Collider::setBounciness, &Collider::bounciness);
}
}  // namespace

void registerPhysicsTypes() {
    auto& registry = TypeRegistry::global();
    registry.addComponent<Rigidbody>("Rigidbody", [](FieldSetBuilder<Rigidbody>& type) {
        // The constraints property passes no name table, unlike collisionDetectionMode, whose
        // value is one name out of two. The FieldTraits specialisation has to stay above this
        // function, as C++ requires it to be declared before a use that would instantiate the
        // general template.
        type.property("mass", &Rigidbody::setMass, &Rigidbody::mass)
            .property("drag", &Rigidbody::setDrag, &Rigidbody::drag)
            .property("angularDrag", &Rigidbody::setAngularDrag, &Rigidbody::angularDrag)
            .property("useGravity", &Rigidbody::setUseGravity, &Rigidbody::useGravity)
            .property("isKinematic", &Rigidbody::setIsKinematic, &Rigidbody::isKinematic)
            .property("freezeRotation", &Rigidbody::setFreezeRotation, &Rigidbody::freezeRotation)
            .property("constraints", &Rigidbody::setConstraints, &Rigidbody::constraints)
            .property("centerOfMass", &Rigidbody::setCenterOfMass, &Rigidbody::centerOfMass)
            .property("collisionDetectionMode", &Rigidbody::setCollisionDetectionMode,
                      &Rigidbody::collisionDetectionMode,
                      {{"Discrete", CollisionDetectionMode::Discrete},
                       {"Continuous", CollisionDetectionMode::Continuous}});
    });
    registry.addComponent<BoxCollider>("BoxCollider", [](FieldSetBuilder<BoxCollider>& type) {
        describeCollider(type);
        type.property("center", &BoxCollider::setCenter, &BoxCollider::center)
            .property("size", &BoxCollider::setSize, &BoxCollider::size);
    });
    registry.addComponent<SphereCollider>(
        "SphereCollider", [](FieldSetBuilder<SphereCollider>& type) {
            describeCollider(type);
            type.property("center", &SphereCollider::setCenter, &SphereCollider::center)
                .property("radius", &SphereCollider::setRadius, &SphereCollider::radius);
        });
    registry.addComponent<CapsuleCollider>(
        "CapsuleCollider", [](FieldSetBuilder<CapsuleCollider>& type) {
            describeCollider(type);
            type.property("center", &CapsuleCollider::setCenter, &CapsuleCollider::center)
                .property("radius", &CapsuleCollider::setRadius, &CapsuleCollider::radius)
                .property("height", &CapsuleCollider::setHeight, &CapsuleCollider::height);
        });
}

}  // namespace engine
