// Step 4 of a fixed step: trigger and contact notifications.
//
// Bullet's manifolds are read into this step's pairs of colliders, keyed by their ids (a
// trigger pair where the shapes overlap, a contact pair where the points come within the contact
// distance). Sorted, they are compared with the last step's pairs: new ones enter, missing ones
// exit. The events are copied out first, points and impulses included, and then delivered to the
// receivers on each collider's object and its body's object; each delivery checks again that both
// colliders are still in the world as they were, since a receiver may change anything.
#include <algorithm>
#include <span>
#include <utility>

#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/physics_impl.hpp"

namespace engine::detail {

namespace {

// Contacts this close count as touching, as a contact offset would make them.
constexpr float CONTACT_DISTANCE = 0.01f;

// The smaller id goes in the high half, so the key is the same whichever collider comes first: ids
// 7 and 3, or 3 and 7, both give 3 * 2^32 + 7. diffPairs depends on this, since it matches the
// pairs of two steps by key alone.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

}  // namespace

// Rebuilds both pair lists from scratch out of the manifolds Bullet holds after its simulation.
// The records keep pointers to those manifolds, so addEvent has to read them before anything
// changes the world again.
void PhysicsImpl::collectContacts() {
    contacts_.clear();
    triggers_.clear();
    for (auto& world : worlds_) {
        btCollisionDispatcher& dispatcher = world->dispatcher;
        const int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            const int points = manifold->getNumContacts();
            if (points == 0) {
                continue;
            }
            const Actor* first = actorOf(manifold->getBody0());
            const Actor* second = actorOf(manifold->getBody1());
            if (!first || !second) {
                continue;
            }
            const bool trigger =
                first->kind == ActorKind::Trigger || second->kind == ActorKind::Trigger;
            // Any solid manifold with points counts here, even when its points lie beyond
            // CONTACT_DISTANCE and give no pair below. Triggers are left out because they do not
            // push: a body flying through one is still in free flight.
            if (!trigger) {
                for (const Actor* actor : {first, second}) {
                    if (actor->kind == ActorKind::Body) {
                        const_cast<BodyProxy*>(static_cast<const BodyProxy*>(actor))->touching =
                            true;
                    }
                }
            }
            std::vector<PairRecord>& pairs = trigger ? triggers_ : contacts_;
            // A manifold between compound bodies can hold several points for the same two
            // colliders, so duplicates are looked for from this index on. The same pair found in
            // another manifold is removed later by diffPairs.
            const std::size_t firstOfManifold = pairs.size();
            for (int p = 0; p < points; ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                const float distance = point.getDistance();
                // A trigger needs real overlap, so a distance of exactly 0 does not count. A solid
                // pair may be slightly apart: 0.008 counts as touching, 0.02 does not.
                if (trigger ? distance >= 0.0f : distance > CONTACT_DISTANCE) {
                    continue;
                }
                ColliderProxy* a = colliderOf(*first, point.m_index0);
                ColliderProxy* b = colliderOf(*second, point.m_index1);
                if (!a || !b || a == b) {
                    continue;
                }
                const std::uint64_t key = pairKey(a->id, b->id);
                bool known = false;
                for (std::size_t i = firstOfManifold; i < pairs.size() && !known; ++i) {
                    known = pairs[i].key == key;
                }
                if (!known) {
                    // The lower id becomes a, so the roles stay the same from step to step. The
                    // manifold may hold the two the other way round, which addEvent checks before
                    // it uses a normal.
                    if (a->id > b->id) {
                        std::swap(a, b);
                    }
                    pairs.push_back({key, a, b, manifold});
                }
            }
        }
    }
}

// Walks both sorted lists together, always taking the smaller key. With previous keys 2 and 5 and
// current keys 2 and 7, key 2 is in both and gives no event, 5 exits and 7 enters. The final swap
// makes this step's pairs the previous ones; the list left in current is cleared by the next
// collectContacts.
void PhysicsImpl::diffPairs(std::vector<PairRecord>& current, std::vector<PairRecord>& previous,
                            bool triggers) {
    auto byKey = [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; };
    std::sort(current.begin(), current.end(), byKey);
    current.erase(
        std::unique(current.begin(), current.end(),
                    [](const PairRecord& x, const PairRecord& y) { return x.key == y.key; }),
        current.end());
    using Type = PendingEvent::Type;
    const Type enter = triggers ? Type::TriggerEnter : Type::CollisionEnter;
    const Type exit = triggers ? Type::TriggerExit : Type::CollisionExit;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < current.size() || j < previous.size()) {
        if (j == previous.size() || (i < current.size() && current[i].key < previous[j].key)) {
            addEvent(enter, current[i++]);
        } else if (i == current.size() || previous[j].key < current[i].key) {
            addEvent(exit, previous[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    std::swap(current, previous);
}

// Turns a pair into an event that no longer depends on Bullet. The first point is stored as an
// index, because eventPoints_ may move in memory as it grows. An exit keeps zero points and zero
// vectors: its record comes from the last step, and its manifold may be gone.
void PhysicsImpl::addEvent(PendingEvent::Type type, const PairRecord& pair) {
    PendingEvent event{type,
                       Ref<Collider>(pair.a->collider),
                       Ref<Collider>(pair.b->collider),
                       pair.a->id,
                       pair.b->id,
                       static_cast<std::uint32_t>(eventPoints_.size()),
                       0,
                       Vector3::zero(),
                       Vector3::zero()};
    if (type == PendingEvent::Type::CollisionEnter) {
        // Copied now: a receiver may change the world, and its manifolds with it.
        const btPersistentManifold& manifold = *pair.manifold;
        const Actor* first = actorOf(manifold.getBody0());
        const Actor* second = actorOf(manifold.getBody1());
        Vector3 impulse;
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            if (point.getDistance() > CONTACT_DISTANCE) {
                continue;
            }
            const ColliderProxy* a = colliderOf(*first, point.m_index0);
            const ColliderProxy* b = colliderOf(*second, point.m_index1);
            // Bullet's normal points from body 1 towards body 0.
            float towardsA = 1.0f;
            // The manifold's order of bodies need not be the order of ids. If it is reversed, a
            // normal of (0, 1, 0) becomes (0, -1, 0), so that it points towards the pair's a.
            // Points of other child colliders in the same manifold are passed over.
            if (a == pair.b && b == pair.a) {
                towardsA = -1.0f;
            } else if (a != pair.a || b != pair.b) {
                continue;
            }
            const Vector3 normal = fromBullet(point.m_normalWorldOnB) * towardsA;
            const Vector3 at = (fromBullet(point.getPositionWorldOnA()) +
                                fromBullet(point.getPositionWorldOnB())) *
                               0.5f;
            eventPoints_.push_back({at, normal, point.getDistance()});
            impulse += normal * point.getAppliedImpulse();
            ++event.pointCount;
        }
        // The velocities from before the solver are used, because by now it has taken out the
        // speed of the impact. A collider without a body counts as still: if a falls at (0, -5, 0)
        // onto a static b, the relative velocity is (0, 5, 0).
        auto velocityOf = [](const ColliderProxy& proxy) {
            return proxy.owner ? proxy.owner->velocityBeforeSolve : Vector3::zero();
        };
        event.relativeVelocity = velocityOf(*pair.b) - velocityOf(*pair.a);
        event.impulse = impulse;
    }
    events_.push_back(std::move(event));
}

// The ids are read through the proxies, so this must run while the proxy still exists. A pair
// dropped here is unknown to the next diffPairs, so it ends without an exit event.
void PhysicsImpl::purgePairs(std::uint32_t id) {
    auto involves = [id](const PairRecord& pair) { return pair.a->id == id || pair.b->id == id; };
    std::erase_if(previousContacts_, involves);
    std::erase_if(previousTriggers_, involves);
    std::erase_if(contacts_, involves);
    std::erase_if(triggers_, involves);
}

namespace {

// Receivers are gathered into a list before any of them is called, because a callback may add or
// remove components and upset a walk by index. An inactive object adds none.
void collectReceivers(SceneObject& object, std::vector<Ref<Component>>& receivers) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component& component = object.component(i);
        if (!component.destroyed() && dynamic_cast<PhysicsReceiver*>(&component)) {
            receivers.emplace_back(&component);
        }
    }
}

}  // namespace

// Sends the events in the order they were added, and within an event side a hears before side b.
// Both lists are taken over first, so events made during a callback go into fresh ones.
void PhysicsImpl::deliver() {
    if (events_.empty()) {
        eventPoints_.clear();
        return;
    }
    // The events are swapped into buffers kept between steps, so delivering allocates nothing
    // once they have grown. Should a receiver step the world itself, that inner delivery uses
    // buffers of its own.
    std::vector<PendingEvent> ownEvents;
    std::vector<ContactPoint> ownPoints;
    std::vector<ContactPoint> ownFlipped;
    std::vector<Ref<Component>> ownReceivers;
    const bool nested = std::exchange(inDelivery_, true);
    std::vector<PendingEvent>& events = nested ? ownEvents : delivering_;
    std::vector<ContactPoint>& points = nested ? ownPoints : deliveringPoints_;
    std::vector<ContactPoint>& flipped = nested ? ownFlipped : flipped_;
    std::vector<Ref<Component>>& receivers = nested ? ownReceivers : receivers_;
    events.swap(events_);
    points.swap(eventPoints_);
    events_.clear();
    // The points buffer still holds the last delivery's points after the swap, as Done clears only
    // the events.
    eventPoints_.clear();
    struct Done {
        PhysicsImpl& system;
        std::vector<PendingEvent>& events;
        bool nested;
        // Being a destructor, this also runs when a receiver throws. It puts the flag back to its
        // earlier value, so an inner delivery leaves it true for the outer one still running.
        ~Done() {
            events.clear();  // drops the references they hold
            system.inDelivery_ = nested;
        }
    } done{*this, events, nested};

    for (const PendingEvent& event : events) {
        // Both colliders still in the world under the registrations the event was made for.
        auto registered = [](const Ref<Collider>& collider, std::uint32_t id) {
            const Collider* target = collider.get();
            const ColliderProxy* proxy = target ? target->physicsState().proxy : nullptr;
            return proxy && proxy->id == id;
        };
        auto paired = [&] {
            return registered(event.a, event.idA) && registered(event.b, event.idB);
        };
        // One side hears about the other: this side's collider's object, then its body's.
        auto notify = [&](const Ref<Collider>& self, const Ref<Collider>& other, auto&& call) {
            if (!paired()) {
                return;
            }
            receivers.clear();
            collectReceivers(self->object(), receivers);
            if (const BodyProxy* owner = self->physicsState().proxy->owner) {
                if (&owner->rigidbody->object() != &self->object()) {
                    collectReceivers(owner->rigidbody->object(), receivers);
                }
            }
            // Each call may disable a collider or destroy a later receiver, so the pair, the
            // reference and the object's active state are checked again before every call.
            for (const Ref<Component>& receiver : receivers) {
                if (!paired()) {
                    return;
                }
                Component* component = receiver.get();
                if (component && !component->destroyed() &&
                    component->object().activeInHierarchy()) {
                    call(*dynamic_cast<PhysicsReceiver*>(component), *self, *other);
                }
            }
        };
        using Type = PendingEvent::Type;
        switch (event.type) {
            case Type::TriggerEnter:
            case Type::TriggerExit: {
                const bool enter = event.type == Type::TriggerEnter;
                auto call = [enter](PhysicsReceiver& receiver, Collider&, Collider& other) {
                    enter ? receiver.onTriggerEnter(other) : receiver.onTriggerExit(other);
                };
                notify(event.a, event.b, call);
                notify(event.b, event.a, call);
                break;
            }
            case Type::CollisionEnter:
            case Type::CollisionExit: {
                const bool enter = event.type == Type::CollisionEnter;
                // For an exit the point count is 0, so receivers get an empty span. The other side
                // gets a copy with its normals reversed, since each side expects them to point
                // towards itself.
                const std::span<const ContactPoint> forA(points.data() + event.firstPoint,
                                                         event.pointCount);
                flipped.assign(forA.begin(), forA.end());
                for (ContactPoint& point : flipped) {
                    point.normal = -point.normal;
                }
                notify(event.a, event.b,
                       [&](PhysicsReceiver& receiver, Collider& self, Collider& other) {
                           const Collision collision(self, other, event.relativeVelocity,
                                                     event.impulse, forA);
                           enter ? receiver.onCollisionEnter(collision)
                                 : receiver.onCollisionExit(collision);
                       });
                notify(event.b, event.a,
                       [&](PhysicsReceiver& receiver, Collider& self, Collider& other) {
                           const Collision collision(self, other, -event.relativeVelocity,
                                                     -event.impulse, flipped);
                           enter ? receiver.onCollisionEnter(collision)
                                 : receiver.onCollisionExit(collision);
                       });
                break;
            }
        }
    }
    receivers.clear();
}

}  // namespace engine::detail
