/*
 * Wears an object's health down blow by blow and has the runtime destroy it when the rest is
 * reached.
 */
#include "combat/destroying_object.hpp"

#include <algorithm>
#include <cfloat>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace ReviVar::Engines::RizaDed {

void DestroyingObject::describe(engine::FieldSetBuilder<DestroyingObject>& type) {
    type.field("health", &DestroyingObject::health);
}

void DestroyingObject::TakeDamage(float damage) {
    // Negated because a plain damage <= 0 test would let NaN through.
    if (!(damage > 0.0f) || destroyed_) {
        return;
    }
    // A few roundings of the authored health: 15 - 5 - 9.99 leaves 0.0100002 in floats.
    const float tolerance = 16.0f * FLT_EPSILON * std::max({1.0f, authoredHealth_, health});
    if (damage + tolerance < health) {
        health -= damage;
        return;
    }
    health = 0.0f;
    // Set before destroy(), so a further blow on this object is ignored.
    destroyed_ = true;
    engine::Runtime::current().destroy(object());
}

}  // namespace ReviVar::Engines::RizaDed
