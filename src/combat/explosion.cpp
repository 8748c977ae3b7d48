#include "combat/explosion.hpp"

// Area damage, in three steps:
//   1. every non-trigger collider overlapping the sphere, on all layers;
//   2. those whose own object can take damage, with the distance to their closest point, sorted
//      nearest first (the overlap query returns them in no order);
//   3. nearest first: a collider beyond the radius ends the walk (the query sees colliders where
//      the last physics step left them, the distance is measured where they are now); each
//      target takes its share once, through its nearest collider.

#include <algorithm>
#include <vector>

#include "combat/health.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics.hpp"

namespace ReviVar::Engines::RizaDed {

namespace {
struct Struck {
    float distance;
    std::size_t order;
    ITakeDamage* target;
};
}  // namespace

void Explosion::DealDamage(engine::Vector3 center, float radius, float baseDamage) {
    DealDamage(center, radius, baseDamage, DamageSource{center, {}, {}});
}

void Explosion::DealDamage(engine::Vector3 center, float radius, float baseDamage,
                           const DamageSource& source) {
    if (!(radius > 0.0f)) {
        return;
    }
    // Kept between explosions, so that a warm battle allocates nothing here.
    static std::vector<engine::Collider*> colliders;
    static std::vector<Struck> struck;
    static std::vector<ITakeDamage*> hurt;
    engine::Physics::overlapSphere(center, radius, colliders, engine::PhysicsLayers::ALL_LAYERS,
                                   engine::QueryTriggerInteraction::Ignore);
    struck.clear();
    for (engine::Collider* collider : colliders) {
        if (auto* target = collider->object().getComponent<ITakeDamage>()) {
            const float distance =
                engine::Vector3::distance(center, collider->closestPoint(center));
            struck.push_back({distance, struck.size(), target});
        }
    }
    std::sort(struck.begin(), struck.end(), [](const Struck& a, const Struck& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
    });
    hurt.clear();
    for (const Struck& entry : struck) {
        if (entry.distance > radius) {
            break;
        }
        if (std::find(hurt.begin(), hurt.end(), entry.target) != hurt.end()) {
            continue;
        }
        hurt.push_back(entry.target);
        const float damage = (radius - entry.distance) / radius * baseDamage;
        if (damage > 0.0f) {
            entry.target->TakeDamageFrom(damage, source);
        }
    }
}

}  // namespace ReviVar::Engines::RizaDed
