/*
 * Answers ray casts, sphere casts and sphere overlaps against the Bullet world of every live
 * scene. Casts funnel into one routine, which clips the path to each world's bounds, lets a
 * collector gather raw hits through Bullet's callbacks, and turns them into distances along the
 * original path that can be compared between worlds. A shared filter decides by layer, trigger
 * setting and start position what may be hit. Overlaps go another way: the broadphase lists
 * candidate actors, then each collider gets an exact distance test. Both routes first prepare the
 * physics system, and both give an empty result when there is none.
 */
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

namespace {

using detail::Actor;
using detail::ActorKind;
using detail::ColliderProxy;

// World bounds are grown by this much before clipping a query to them.
constexpr float CLIP_MARGIN = 0.1f;

// The global setting is read only for UseGlobal, and callers do this once per query, so one answer
// holds for the whole query.
bool seesTriggers(QueryTriggerInteraction triggers) {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
}

bool within(const ColliderProxy& proxy, Vector3 point, float radius);

// The rules of one query, applied at two depths: acceptsActor and holdsStart drop whole actors
// before Bullet's narrow test, and accepts judges the single collider that was hit. The origin is
// the caller's, not the clipped start, so the test for holding the start does not depend on the
// world's bounds.
struct QueryFilter {
    std::uint32_t layerMask;
    bool triggers;
    Vector3 origin;
    float radius;  // 0 for a ray

    bool onLayer(const Collider& collider) const {
        return (layerMask & PhysicsLayers::maskOf(collider.object().layer())) != 0;
    }
    // A body's children are judged one by one when they are hit.
    bool acceptsActor(const Actor& actor) const {
        if (actor.kind == ActorKind::Body) {
            return true;
        }
        if (actor.kind == ActorKind::Trigger && !triggers) {
            return false;
        }
        // The cast relies on the early return for bodies above: an actor of another kind is itself
        // a ColliderProxy.
        return onLayer(*static_cast<const ColliderProxy&>(actor).collider);
    }
    bool accepts(const ColliderProxy& proxy) const {
        if ((proxy.mode == ColliderProxy::Mode::Trigger && !triggers) ||
            !onLayer(*proxy.collider)) {
            return false;
        }
        // Nothing that already holds the start is hit, as a cast from inside a character must not
        // find the character itself. A ray starts inside no mesh: it only sees front faces.
        return !within(proxy, origin, radius);
    }
    // Whether every collider of the actor holds the start, so that none of it can be hit.
    bool holdsStart(const Actor& actor) const {
        if (actor.kind != ActorKind::Body) {
            return within(static_cast<const ColliderProxy&>(actor), origin, radius);
        }
        const auto& solids = static_cast<const detail::BodyProxy&>(actor).solids;
        // std::all_of is true for an empty list, so without the first test a body with no solids
        // would count as holding the start.
        return !solids.empty() &&
               std::all_of(solids.begin(), solids.end(), [this](const ColliderProxy* solid) {
                   return within(*solid, origin, radius);
               });
    }
};

// Whether the collider comes within `radius` of the point (holds it, for a radius of 0).
bool within(const ColliderProxy& proxy, Vector3 point, float radius) {
    // Meshes take their own path: with no radius they hold no point, otherwise the nearest point
    // on the triangles is searched for. If there is no current mesh shape, the test falls through
    // to closestPoint below.
    if (proxy.shape && proxy.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        if (radius <= 0.0f) {
            return false;
        }
        if (const btBvhTriangleMeshShape* shape = detail::currentMeshShape(proxy)) {
            const Transform& transform = proxy.collider->transform();
            return detail::nearestOnMesh(
                       *shape, detail::toBullet(transform.position(), transform.rotation()), point,
                       radius)
                .found;
        }
    }
    const Vector3 closest = proxy.collider->closestPoint(point);
    if (radius > 0.0f) {
        // Squares are compared to save a root, and touching counts: for a radius of 0.5 and a
        // closest point 0.5 away, 0.25 <= 0.25 holds.
        return (closest - point).sqrMagnitude() <= radius * radius;
    }
    // The comparison is exact, so it relies on closestPoint handing back a held point unchanged.
    return closest == point;
}

// A raw hit in one world. The fraction runs from 0 to 1 along the clipped segment, not along the
// caller's full distance, so fractions from different worlds must not be compared.
struct Found {
    ColliderProxy* proxy;
    float fraction;
    btVector3 point;
    btVector3 normal;
};

// Keeps a single nearest hit, or with `all` one nearest hit per collider. Bullet may report
// several triangles of one mesh: fractions 0.6, 0.4 and 0.5 for the same proxy leave one entry at
// 0.4. Bullet reports in no order of distance, hence the comparisons.
void record(std::vector<Found>& found, bool all, const Found& hit) {
    if (!all) {
        if (found.empty()) {
            found.push_back(hit);
        } else if (hit.fraction <= found.front().fraction) {
            found.front() = hit;
        }
        return;
    }
    for (Found& known : found) {
        if (known.proxy == hit.proxy) {
            if (hit.fraction < known.fraction) {
                known = hit;
            }
            return;
        }
    }
    found.push_back(hit);
}

// For a compound shape Bullet passes the child's index in m_triangleIndex, which is how a hit on a
// body is traced to one of its colliders. Without shape info, -1 stands for no index. The result
// is null if the object has no actor.
ColliderProxy* hitCollider(const btCollisionObject* object,
                           const btCollisionWorld::LocalShapeInfo* shapeInfo) {
    const Actor* actor = detail::actorOf(object);
    return actor ? detail::colliderOf(*actor, shapeInfo ? shapeInfo->m_triangleIndex : -1)
                 : nullptr;
}

class RayCollector final : public btCollisionWorld::RayResultCallback {
  public:
    // The filter and the list are held by reference, so both must outlive the collector. The flag
    // makes Bullet ignore triangles struck from behind, which the filter counts on when it says
    // that a ray starts inside no mesh.
    RayCollector(const QueryFilter& filter, bool all, std::vector<Found>& found)
        : filter_(filter), all_(all), found_(found) {
        // Bullet's own ray against convex shapes (the sub-simplex cast): a third cheaper than
        // its GJK cast on a battle's rays (bench_physics, BM_Rays*), with hits as good.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    // As for sweeps: what holds the start (a bot's ground ray inside its own capsule) is skipped
    // before Bullet casts against it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The base class test is not called, so Bullet's own collision groups and masks play no
        // part in queries; the layer mask decides instead.
        const Actor* actor =
            detail::actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return actor && filter_.acceptsActor(*actor) && !filter_.holdsStart(*actor);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        ColliderProxy* proxy = hitCollider(result.m_collisionObject, result.m_localShapeInfo);
        if (!proxy || !filter_.accepts(*proxy)) {
            // Returning the fraction unchanged means a refused hit does not shorten the ray, so
            // colliders behind it can still be found.
            return m_closestHitFraction;
        }
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        // The point is left at zero because cast() works it out for rays from the distance.
        record(found_, all_, {proxy, result.m_hitFraction, btVector3(0, 0, 0), normal});
        // The base class's hasHit() reads this field.
        m_collisionObject = result.m_collisionObject;
        // Shortening the ray lets Bullet skip whatever lies farther away. With `all` the fraction
        // stays at its initial 1, or farther colliders would be lost.
        if (!all_) {
            m_closestHitFraction = result.m_hitFraction;
        }
        return m_closestHitFraction;
    }

  private:
    const QueryFilter& filter_;
    bool all_;
    std::vector<Found>& found_;
};

// The counterpart of RayCollector for a moving sphere, with the same rules for refusing hits and
// for shortening the path.
class SweepCollector final : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepCollector(const QueryFilter& filter, bool all, std::vector<Found>& found)
        : filter_(filter), all_(all), found_(found) {}

    // What holds the start is skipped here already, not only when hit: a sweep that starts
    // inside a shape (a ground check inside its own capsule, every step) would cost Bullet a
    // penetration solve for nothing.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Actor* actor =
            detail::actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return actor && filter_.acceptsActor(*actor) && !filter_.holdsStart(*actor);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        ColliderProxy* proxy = hitCollider(result.m_hitCollisionObject, result.m_localShapeInfo);
        if (!proxy || !filter_.accepts(*proxy)) {
            return m_closestHitFraction;
        }
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        // Despite its name, m_hitPointLocal is in world space for convex sweeps, so it is stored
        // without a transform.
        record(found_, all_, {proxy, result.m_hitFraction, result.m_hitPointLocal, normal});
        if (!all_) {
            m_closestHitFraction = result.m_hitFraction;
        }
        return m_closestHitFraction;
    }

  private:
    const QueryFilter& filter_;
    bool all_;
    std::vector<Found>& found_;
};

// Only lists the actors whose bounds meet the box; the exact tests run after the broadphase
// traversal has ended.
class ActorGather final : public btBroadphaseAabbCallback {
  public:
    explicit ActorGather(std::vector<const Actor*>& actors) : actors_(actors) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (const Actor* actor =
                detail::actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
            actors_.push_back(actor);
        }
        return true;
    }

  private:
    std::vector<const Actor*>& actors_;
};

// The part [t0, t1] of the query's reach that lies in the world's bounds; false if none does.
// Clipping keeps Bullet's casts short, and so precise, whatever the reach.
bool clipToWorld(const detail::World& world, Vector3 origin, Vector3 direction, float reach,
                 float grow, float& t0, float& t1) {
    // Each axis narrows [t0, t1] to the stretch between its two bounds. With bounds 0 to 10, an
    // origin at -5, a direction of 1 and a reach of 12, enter is 5 and leave is 15, which gives
    // [5, 12].
    btVector3 lo;
    btVector3 hi;
    world.broadphase.getBroadphaseAabb(lo, hi);
    const Vector3 low = detail::fromBullet(lo) - Vector3(grow, grow, grow);
    const Vector3 high = detail::fromBullet(hi) + Vector3(grow, grow, grow);
    t0 = 0.0f;
    t1 = reach;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = direction[axis];
        // A path parallel to this axis's bounds would divide by nearly zero. It is either between
        // them all the way, and the axis sets no limit, or outside them all the way.
        if (std::fabs(d) < 1e-12f) {
            if (o < low[axis] || o > high[axis]) {
                return false;
            }
            continue;
        }
        float enter = (low[axis] - o) / d;
        float leave = (high[axis] - o) / d;
        // A negative direction meets the high bound first, so the two distances come out reversed.
        if (enter > leave) {
            std::swap(enter, leave);
        }
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) {
            return false;
        }
    }
    // An infinite reach is normally cut to a finite one by the loop; if no axis did so, there is
    // no usable end point.
    return std::isfinite(t1);
}

bool queryable(const detail::World& world) {
    const Scene* scene = world.scene.get();
    return scene && scene->live();
}

// Gets the system ready before a query reads its worlds, so queries should reach the worlds
// through here. Returns null when no system is current.
detail::PhysicsImpl* preparedPhysics() {
    PhysicsSystem* system = PhysicsSystem::current();
    if (!system) {
        return nullptr;
    }
    system->impl().prepareQuery();
    return &system->impl();
}

// Casts a ray (radius 0) or a sphere; hits come nearest first.
void cast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
          std::uint32_t layerMask, QueryTriggerInteraction triggers, bool all,
          std::vector<RaycastHit>& hits) {
    // Cleared before the early returns, so a query that cannot run leaves no old hits behind.
    hits.clear();
    const Vector3 unit = direction.normalized();
    detail::PhysicsImpl* impl = preparedPhysics();
    // Written as a negated comparison so that a NaN distance is refused too, along with zero and
    // negative ones.
    if (!impl || unit == Vector3::zero() || !(maxDistance > 0.0f)) {
        return;
    }
    const QueryFilter filter{layerMask, seesTriggers(triggers), origin, radius};
    // Kept between queries: ground checks cast every fixed step. Bullet calls back nothing of
    // ours that could query again while it is in use.
    static thread_local std::vector<Found> found;
    for (const auto& world : impl->worlds()) {
        if (!queryable(*world)) {
            continue;
        }
        float t0 = 0.0f;
        float t1 = 0.0f;
        // The bounds grow by the radius as well, since a sphere whose centre passes outside them
        // can still touch what is inside. A segment of no length is skipped.
        if (!clipToWorld(*world, origin, unit, maxDistance, radius + CLIP_MARGIN, t0, t1) ||
            t1 <= t0) {
            continue;
        }
        const btVector3 from = detail::toBullet(origin + unit * t0);
        const btVector3 to = detail::toBullet(origin + unit * t1);
        // Emptied for each world because the fractions belong to that world's segment.
        found.clear();
        if (radius > 0.0f) {
            const btSphereShape sphere(radius);
            SweepCollector collector(filter, all, found);
            world->dynamics.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            collector);
        } else {
            RayCollector collector(filter, all, found);
            world->dynamics.rayTest(from, to, collector);
        }
        for (const Found& hit : found) {
            RaycastHit result;
            // Maps the fraction back to the caller's path: a segment from 5 to 12 and a fraction
            // of 0.5 give 5 + 0.5 * 7 = 8.5.
            result.distance = t0 + hit.fraction * (t1 - t0);
            result.point =
                radius > 0.0f ? detail::fromBullet(hit.point) : origin + unit * result.distance;
            Vector3 normal = detail::fromBullet(hit.normal).normalized();
            // Turns the normal to face against the cast, whichever way Bullet reported it.
            if (Vector3::dot(normal, unit) > 0.0f) {
                normal = -normal;
            }
            result.normal = normal;
            result.collider = hit.proxy->collider;
            // For a nearest-hit query this picks the winner between worlds by distance; on a tie
            // the earlier world's hit stays.
            if (all || hits.empty()) {
                hits.push_back(std::move(result));
            } else if (result.distance < hits.front().distance) {
                hits.front() = std::move(result);
            }
        }
    }
    // Stable insertion sort: a handful of hits, and std::stable_sort would take a buffer.
    for (std::size_t i = 1; i < hits.size(); ++i) {
        // The strict comparison leaves hits at equal distances in the order they were found.
        // Distances 4, 2, 3 become 2, 4, 3 and then 2, 3, 4.
        for (std::size_t j = i; j > 0 && hits[j].distance < hits[j - 1].distance; --j) {
            std::swap(hits[j], hits[j - 1]);
        }
    }
}

// The one list the nearest-hit queries fill; kept so they allocate nothing once warm.
std::vector<RaycastHit>& nearestScratch() {
    // One list per thread. Its contents last only until the next nearest-hit query on that thread,
    // so callers take the hit out at once.
    static thread_local std::vector<RaycastHit> hits;
    return hits;
}

}  // namespace

bool Physics::raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit>& hits = nearestScratch();
    cast(origin, 0.0f, direction, maxDistance, layerMask, triggers, false, hits);
    if (hits.empty()) {
        return false;
    }
    // Written only on success: after a miss the caller's hit keeps its former value.
    hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> Physics::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            std::uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    cast(origin, 0.0f, direction, maxDistance, layerMask, triggers, true, hits);
    return hits;
}

std::size_t Physics::raycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
                                float maxDistance, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) {
    // The caller's list is cleared and refilled, so passing the same one again reuses its memory.
    cast(origin, 0.0f, direction, maxDistance, layerMask, triggers, true, hits);
    return hits.size();
}

bool Physics::sphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance, std::uint32_t layerMask,
                         QueryTriggerInteraction triggers) {
    std::vector<RaycastHit>& hits = nearestScratch();
    // A negative radius becomes 0, which turns the query into a plain ray cast.
    cast(origin, std::max(radius, 0.0f), direction, maxDistance, layerMask, triggers, false, hits);
    if (hits.empty()) {
        return false;
    }
    hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> Physics::sphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance, std::uint32_t layerMask,
                                               QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    cast(origin, std::max(radius, 0.0f), direction, maxDistance, layerMask, triggers, true, hits);
    return hits;
}

std::size_t Physics::overlapSphere(Vector3 center, float radius, std::vector<Collider*>& results,
                                   std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    results.clear();
    detail::PhysicsImpl* impl = preparedPhysics();
    if (!impl || radius < 0.0f) {
        return 0;
    }
    // Only the trigger and layer parts are used here. accepts() would refuse the very colliders
    // that hold the centre, which an overlap must report.
    const QueryFilter filter{layerMask, seesTriggers(triggers), center, radius};
    // Uses a tiny radius in place of 0, because within() with 0 wants exact equality and reports
    // no mesh.
    auto consider = [&](const ColliderProxy& proxy) {
        if ((proxy.mode == ColliderProxy::Mode::Trigger && !filter.triggers) ||
            !filter.onLayer(*proxy.collider)) {
            return;
        }
        // A radius of 0 still finds a collider that holds the centre.
        if (within(proxy, center, std::max(radius, 1e-6f))) {
            results.push_back(proxy.collider);
        }
    };
    // Nothing below calls out of the system, so the system's scratch list cannot be in use.
    std::vector<const Actor*>& actors = impl->queryActors();
    // The broadphase is asked with a box, which reaches beyond the sphere at its corners. For a
    // radius of 1, a point at (0.9, 0.9, 0) is in the box but about 1.27 away, so consider() must
    // still measure.
    const btVector3 reach(radius, radius, radius);
    for (const auto& world : impl->worlds()) {
        if (!queryable(*world)) {
            continue;
        }
        // The list is shared by all worlds of the query; without this, actors of an earlier world
        // would be considered twice.
        actors.clear();
        ActorGather gather(actors);
        world->broadphase.aabbTest(detail::toBullet(center) - reach,
                                   detail::toBullet(center) + reach, gather);
        for (const Actor* actor : actors) {
            // A body is one actor with several colliders, so each solid is judged alone and may
            // add its own result.
            if (actor->kind == ActorKind::Body) {
                for (const ColliderProxy* solid :
                     static_cast<const detail::BodyProxy*>(actor)->solids) {
                    consider(*solid);
                }
            } else {
                consider(*static_cast<const ColliderProxy*>(actor));
            }
        }
    }
    return results.size();
}

std::vector<Collider*> Physics::overlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> results;
    overlapSphere(center, radius, results, layerMask, triggers);
    return results;
}

bool Physics::checkSphere(Vector3 center, float radius, std::uint32_t layerMask,
                          QueryTriggerInteraction triggers) {
    // Runs the full overlap and counts, so it does not stop at the first collider found.
    std::vector<Collider*> results;
    return overlapSphere(center, radius, results, layerMask, triggers) > 0;
}

}  // namespace engine
