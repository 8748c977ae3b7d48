// The system's records of enabled colliders and bodies, and how they become Bullet objects.
//
// Components join and leave at once; everything else is deferred: a change marks the record dirty
// and the next flush (at the start of a step or a query) rebuilds it. A collider is placed first:
// under the nearest body above it as a child of that body's shape, else as a static or trigger
// object of its own. A body is then built from the colliders it gathered: one centred collider on
// its own object is its shape as it is, several make a compound. Building a body can dirty
// colliders and the other way round, so the flush repeats until nothing is dirty.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/bullet_memory.hpp"
#include "engine/physics/detail/geometry.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics_layers.hpp"

namespace engine::detail {

namespace {

// Roughly a kinetic energy of 0.005 J/kg: slower bodies may fall asleep.
constexpr float SLEEP_LINEAR = 0.1f;
constexpr float SLEEP_ANGULAR = 0.1f;
// Floor for half extents and radii in buildShape(), so that a collider scaled to nothing still
// gives Bullet a shape with some size. A capsule's height is not raised to it.
constexpr float MIN_SIZE = 1e-4f;

// The collider's centre in its object's own frame, before scale, so that build() can compare it
// with the body's centre of mass, which is in the same units. A mesh has no centre setting and
// counts as zero.
Vector3 localCenter(const Collider& collider) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        return box->center();
    }
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        return sphere->center();
    }
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        return capsule->center();
    }
    return Vector3::zero();
}

// Takes out each entry equal to the value and keeps the rest in order. An absent value changes
// nothing.
template <class T>
void eraseValue(std::vector<T*>& values, T* value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// Records live in vectors by slot; taking one out moves the last into its slot.
template <class T>
std::unique_ptr<T> takeRecord(std::vector<std::unique_ptr<T>>& records, std::size_t slot) {
    std::unique_ptr<T> record = std::move(records[slot]);
    // With three records, taking slot 0 moves record 2 there and gives it slot 0. The last record
    // must skip this, as its entry is already null and could not be given a slot. Records stay
    // where they are on the heap, so pointers to them hold; slot numbers do not.
    if (slot + 1 != records.size()) {
        records[slot] = std::move(records.back());
        records[slot]->slot = slot;
    }
    records.pop_back();
    return record;
}

// Takes ownership and overwrites the record's slot, so a slot belongs to whichever list holds the
// record now, in use or parked.
template <class T>
T& addRecord(std::vector<std::unique_ptr<T>>& records, std::unique_ptr<T> record) {
    record->slot = records.size();
    records.push_back(std::move(record));
    return *records.back();
}

}  // namespace

// Leaves scale out, as a Bullet transform here carries just rotation and origin. Scale goes into
// the shapes and into massOffset() instead.
btTransform objectPose(const SceneObject& object) {
    return toBullet(object.transform().position(), object.transform().rotation());
}

btTransform colliderPose(const Collider& collider) {
    return toBullet(worldCenter(collider), collider.transform().rotation());
}

// The centre of mass is set in the object's unscaled frame, so scale is applied here: a centre of
// (0, 0.5, 0) on an object scaled by 2 gives an offset of (0, 1, 0). Rotation is left to the pose
// it is multiplied with.
btTransform massOffset(const Rigidbody& rigidbody) {
    const Vector3 offset =
        Vector3::scale(rigidbody.transform().lossyScale(), rigidbody.centerOfMass());
    return btTransform(btQuaternion::getIdentity(), toBullet(offset));
}

btTransform bodyPose(const Rigidbody& rigidbody) {
    return objectPose(rigidbody.object()) * massOffset(rigidbody);
}

// Undoes the body's pose, so the body's pose times the result gives the collider's pose. For an
// unrotated body with its centre of mass at (10, 0, 0) and a collider centred at (10, 2, 0), the
// result is a shift of (0, 2, 0).
btTransform relativeTo(const BodyProxy& body, const Collider& collider) {
    return bodyPose(*body.rigidbody).inverse() * colliderPose(collider);
}

// ---- records and their verbs ---------------------------------------------------------------

ColliderProxy::ColliderProxy(PhysicsImpl& owningSystem, Collider& component, std::uint32_t proxyId)
    : Actor(ActorKind::Static), system(&owningSystem), collider(&component), id(proxyId) {
    component.physicsState().proxy = this;
}

// Clears the collider's whole state, both the active and the parked pointer, so the component must
// still exist when its record is destroyed.
ColliderProxy::~ColliderProxy() {
    collider->physicsState() = {};
}

// Resets placement and identity but leaves shape, shapeSize and object alone, for buildShape() and
// place() to use again. The record must have been detached before, since owner and world are
// dropped here without being told.
void ColliderProxy::reuse(std::uint32_t proxyId) {
    kind = ActorKind::Static;
    layer = 0;
    world = nullptr;
    id = proxyId;
    mode = Mode::Detached;
    owner = nullptr;
    relative = btTransform::getIdentity();
    childIndex = -1;
    seen = 0;
    dirty = true;
    shapeDirty = true;  // kept if it still has the collider's sizes
    collider->physicsState() = {this, nullptr};
}

void ColliderProxy::changed(bool reshaped) {
    system->colliderChanged(*this, reshaped);
}

void ColliderProxy::leave() {
    system->removeCollider(*this);
}

// Destroys this record, so nothing may use it after the call.
void ColliderProxy::forget() {
    system->forgetCollider(*this);
}

BodyProxy::BodyProxy(PhysicsImpl& owningSystem, Rigidbody& component, std::uint32_t proxyId)
    : Actor(ActorKind::Body), system(&owningSystem), rigidbody(&component), id(proxyId) {
    component.physicsState().proxy = this;
}

// Clears the two pointers one by one and leaves the velocities in the component's state as they
// are.
BodyProxy::~BodyProxy() {
    rigidbody->physicsState().proxy = nullptr;
    rigidbody->physicsState().parked = nullptr;
}

// Keeps the Bullet body, which addRigidbody() replaces right after this. The lists of solids and
// triggers were emptied by removeRigidbody(). The velocities saved in the component's state are
// not touched, as addRigidbody() still has to read them.
void BodyProxy::reuse(std::uint32_t proxyId) {
    layer = 0;
    world = nullptr;
    id = proxyId;
    seen = 0;
    acceleration = Vector3::zero();
    velocityBeforeSolve = Vector3::zero();
    inWorld = false;
    dirty = true;
    touching = false;
    kinematic = false;
    rigidbody->physicsState().proxy = this;
    rigidbody->physicsState().parked = nullptr;
}

Vector3 BodyProxy::velocity() const {
    return fromBullet(body->getLinearVelocity());
}

// Frozen axes are zeroed before the value reaches Bullet: with Y frozen, (3, 5, 0) becomes (3, 0,
// 0). A sleeping body would not move with its new velocity, hence the activation.
void BodyProxy::setVelocity(Vector3 velocity) {
    const Vector3 allowed = Vector3::scale(velocity, linearFactor(rigidbody->constraints()));
    body->setLinearVelocity(toBullet(allowed));
    body->activate(true);
}

Vector3 BodyProxy::angularVelocity() const {
    return fromBullet(body->getAngularVelocity());
}

void BodyProxy::setAngularVelocity(Vector3 velocity) {
    const Vector3 allowed = Vector3::scale(velocity, angularFactor(rigidbody->constraints()));
    body->setAngularVelocity(toBullet(allowed));
    body->activate(true);
}

// Bullet's transform sits at the centre of mass, so the offset that bodyPose() multiplied in is
// undone to get the object's origin.
Vector3 BodyProxy::position() const {
    return fromBullet((body->getWorldTransform() * massOffset(*rigidbody).inverse()).getOrigin());
}

Quaternion BodyProxy::rotation() const {
    return fromBullet(body->getWorldTransform().getRotation());
}

void BodyProxy::wake() {
    if (inWorld) {
        body->activate(true);
    }
}

void BodyProxy::rebuild() {
    system->rigidbodyChanged(*this);
}

// Bullet's factors scale the effect of forces and impulses but leave the present velocity alone.
// The velocities are therefore multiplied too, or a body would keep drifting along an axis that
// has just been frozen.
void BodyProxy::applyConstraints() {
    const RigidbodyConstraints constraints = rigidbody->constraints();
    const btVector3 linear = toBullet(linearFactor(constraints));
    const btVector3 angular = toBullet(angularFactor(constraints));
    body->setLinearFactor(linear);
    body->setAngularFactor(angular);
    body->setLinearVelocity(body->getLinearVelocity() * linear);
    body->setAngularVelocity(body->getAngularVelocity() * angular);
}

void BodyProxy::leave() {
    system->removeRigidbody(*this);
}

void BodyProxy::forget() {
    system->forgetRigidbody(*this);
}

// ---- worlds --------------------------------------------------------------------------------

namespace {
// The body an actor belongs to: itself, or a collider's owner (null for static things).
const BodyProxy* bodyOf(const Actor* actor) {
    if (actor->kind == ActorKind::Body) {
        return static_cast<const BodyProxy*>(actor);
    }
    return static_cast<const ColliderProxy*>(actor)->owner;
}
}  // namespace

// Bullet asks this when it is about to form a pair, so layer, owner, kind and kinematic must be
// right before an object is added, and a later change needs the object added again or its proxy
// refreshed. A kinematic body against a static collider gives no pair. A trigger against a static
// collider gives one if the trigger has a body, and none if neither side has.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const Actor* first = actorOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const Actor* second = actorOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    if (!first || !second || !PhysicsLayers::layersCollide(first->layer, second->layer)) {
        return false;
    }
    const BodyProxy* firstBody = bodyOf(first);
    const BodyProxy* secondBody = bodyOf(second);
    if (firstBody && firstBody == secondBody) {
        return false;
    }
    if (first->kind == ActorKind::Trigger || second->kind == ActorKind::Trigger) {
        return firstBody || secondBody;
    }
    auto dynamic = [](const Actor* actor) {
        return actor->kind == ActorKind::Body && !static_cast<const BodyProxy*>(actor)->kinematic;
    };
    return dynamic(first) || dynamic(second);
}

// Unlike the layer filter, this is asked for pairs that already exist, so a change of the ignored
// body counts without touching the broadphase. It is enough that one of the two ignores the other.
// Without two bodies there is nothing to ignore and Bullet's own answer stands.
bool ContactDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!btCollisionDispatcher::needsCollision(a, b)) {
        return false;
    }
    const Actor* first = actorOf(a);
    const Actor* second = actorOf(b);
    const BodyProxy* firstBody = first ? bodyOf(first) : nullptr;
    const BodyProxy* secondBody = second ? bodyOf(second) : nullptr;
    if (!firstBody || !secondBody) {
        return true;
    }
    return firstBody->rigidbody->ignoredBody() != secondBody->rigidbody &&
           secondBody->rigidbody->ignoredBody() != firstBody->rigidbody;
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // The manifolds belong to the dispatcher, so each one is given back before the list forgets
    // it; otherwise they would pile up from step to step.
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
    }
    m_predictiveManifolds.resize(0);
    // The address of the first element may not be taken from an empty array.
    if (m_nonStaticRigidBodies.size() > 0) {
        createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(),
                                         timeStep);
    }
}

// Members are built in the order the struct declares them, so the filter, configuration,
// dispatcher, broadphase and solver exist before the dynamics world that points at them, and
// outlive it on destruction. Keep dynamics last.
World::World(Scene& owner)
    : scene(&owner),
      key(&owner),
      dispatcher(&configuration),
      dynamics(&dispatcher, &broadphase, &solver, &configuration) {
    // Gravity is applied by the system with the forces, so that every mode's change is exact.
    dynamics.setGravity(btVector3(0, 0, 0));
    // With a callback set, Bullet no longer compares collision groups and masks, so the default
    // groups that objects are added with have no effect.
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Static AABBs are refreshed by the system when it moves them.
    dynamics.setForceUpdateAllAabbs(false);
}

// A static collider or trigger is its own answer, whatever the index. A body with a single plain
// shape has no compound, and hits on it may carry no child index, so its one solid is returned.
// For a compound the index is a position in solids, which build() keeps in the same order as the
// child shapes. Null means a body without solids or an index out of range.
ColliderProxy* colliderOf(const Actor& actor, int childIndex) {
    if (actor.kind != ActorKind::Body) {
        return const_cast<ColliderProxy*>(static_cast<const ColliderProxy*>(&actor));
    }
    const auto& body = static_cast<const BodyProxy&>(actor);
    if (body.solids.empty()) {
        return nullptr;
    }
    if (!body.compound) {
        return body.solids.front();
    }
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= body.solids.size()) {
        return nullptr;
    }
    return body.solids[static_cast<std::size_t>(childIndex)];
}

// One factor per world axis, 0 for frozen and 1 for free: freezing just Y gives (1, 0, 1).
// Multiplying by it removes the frozen parts and leaves the others as they were.
Vector3 linearFactor(RigidbodyConstraints constraints) {
    auto free = [&](RigidbodyConstraints flag) { return hasAny(constraints, flag) ? 0.0f : 1.0f; };
    return {free(RigidbodyConstraints::FreezePositionX),
            free(RigidbodyConstraints::FreezePositionY),
            free(RigidbodyConstraints::FreezePositionZ)};
}

Vector3 angularFactor(RigidbodyConstraints constraints) {
    auto free = [&](RigidbodyConstraints flag) { return hasAny(constraints, flag) ? 0.0f : 1.0f; };
    return {free(RigidbodyConstraints::FreezeRotationX),
            free(RigidbodyConstraints::FreezeRotationY),
            free(RigidbodyConstraints::FreezeRotationZ)};
}

// The allocator is set before this system makes its first world or body.
PhysicsImpl::PhysicsImpl() : matrixVersion_(PhysicsLayers::matrixVersion()) {
    recycleBulletMemory();
}

// Objects leave their worlds first, while the worlds and owners they point at still exist. The
// records go next, and the worlds last. Detaching a child also takes its owner's body out;
// removeFromWorld() then finds that body already out and does nothing.
PhysicsImpl::~PhysicsImpl() {
    // Destroying the records clears the components' states.
    for (auto& proxy : colliders_) {
        detach(*proxy);
    }
    for (auto& body : bodies_) {
        removeFromWorld(*body);
    }
    colliders_.clear();
    bodies_.clear();
    parkedColliders_.clear();
    parkedBodies_.clear();
    worlds_.clear();
}

// ---- registration --------------------------------------------------------------------------

void PhysicsImpl::addCollider(Collider& collider) {
    const ColliderState& state = collider.physicsState();
    if (state.proxy) {
        return;
    }
    if (ColliderProxy* parked = state.parked) {
        std::unique_ptr<ColliderProxy> proxy = takeRecord(parkedColliders_, parked->slot);
        proxy->reuse(nextId_++);
        addRecord(colliders_, std::move(proxy));
    } else {
        addRecord(colliders_, std::make_unique<ColliderProxy>(*this, collider, nextId_++));
    }
    structureDirty_ = true;
}

// The Bullet object leaves its world at once, not at the next flush, as the component may be
// destroyed next. Pairs are purged by the id the record has had until now; reuse() will give it
// another. The record moves between lists without being copied, so the reference stays valid.
void PhysicsImpl::removeCollider(ColliderProxy& proxy) {
    detach(proxy);
    purgePairs(proxy.id);
    ColliderProxy& parked = addRecord(parkedColliders_, takeRecord(colliders_, proxy.slot));
    parked.collider->physicsState() = {nullptr, &parked};
}

// The record returned here is not kept, so it is destroyed at the end of the statement, and its
// destructor clears the collider's state.
void PhysicsImpl::forgetCollider(ColliderProxy& proxy) {
    takeRecord(parkedColliders_, proxy.slot);
}

void PhysicsImpl::colliderChanged(ColliderProxy& proxy, bool shape) {
    // Adds to an earlier request and never cancels it: a change of friction after a change of size
    // must not lose the rebuild of the shape.
    proxy.shapeDirty = proxy.shapeDirty || shape;
    markDirty(proxy);
}

// Makes the Bullet body at once, so that velocities can be set and read before the next flush, but
// does not add it to a world. Until build() runs it has the empty shape. The state is held by
// reference, and reuse() and the constructor change just its pointers, so its saved velocities are
// still there to be handed to Bullet.
void PhysicsImpl::addRigidbody(Rigidbody& rigidbody) {
    const BodyState& state = rigidbody.physicsState();
    if (state.proxy) {
        return;
    }
    std::unique_ptr<BodyProxy> proxy;
    if (BodyProxy* parked = state.parked) {
        proxy = takeRecord(parkedBodies_, parked->slot);
        proxy->reuse(nextId_++);
    } else {
        proxy = std::make_unique<BodyProxy>(*this, rigidbody, nextId_++);
    }
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.mass(), nullptr, &proxy->empty);
    info.m_startWorldTransform = bodyPose(rigidbody);
    if (proxy->body) {
        // A returning body starts from a fresh Bullet body, made in the old one's memory.
        proxy->body->~btRigidBody();
        new (proxy->body.get()) btRigidBody(info);
    } else {
        proxy->body = std::make_unique<btRigidBody>(info);
    }
    // Stored as an Actor pointer because actorOf() reads it back as one. A pointer to the derived
    // record, passed through void*, need not have the same address.
    proxy->body->setUserPointer(static_cast<Actor*>(proxy.get()));
    proxy->body->setLinearVelocity(toBullet(state.velocity));
    proxy->body->setAngularVelocity(toBullet(state.angularVelocity));
    addRecord(bodies_, std::move(proxy));
    structureDirty_ = true;
    // Colliders below now belong to this body, unless a nearer one holds them.
    markCollidersDirty(rigidbody.object());
}

// Walks the whole subtree, also below nearer bodies. Colliders there are placed again under the
// same nearer body, which makes that body be rebuilt too.
void PhysicsImpl::markCollidersDirty(SceneObject& object) {
    // Only colliders in the system have records; walked in place, as a list would be allocated.
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* collider = dynamic_cast<Collider*>(&object.component(i));
        if (ColliderProxy* below = collider ? collider->physicsState().proxy : nullptr) {
            markDirty(*below);
        }
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        markCollidersDirty(object.child(i));
    }
}

// The solids and triggers are let go here rather than through detach(), which would erase from the
// lists being walked. Marked dirty, they are placed again by the next flush: under a body further
// up if there is one, else on their own. By then this body's state has no proxy, so findOwner()
// passes it by.
void PhysicsImpl::removeRigidbody(BodyProxy& body) {
    BodyState& state = body.rigidbody->physicsState();
    state.velocity = body.velocity();
    state.angularVelocity = body.angularVelocity();
    removeFromWorld(body);
    for (ColliderProxy* solid : body.solids) {
        solid->mode = ColliderProxy::Mode::Detached;
        solid->owner = nullptr;
        solid->childIndex = -1;
        markDirty(*solid);
    }
    for (ColliderProxy* trigger : body.triggers) {
        trigger->world->dynamics.removeCollisionObject(trigger->object.get());
        trigger->mode = ColliderProxy::Mode::Detached;
        trigger->owner = nullptr;
        markDirty(*trigger);
    }
    body.solids.clear();
    body.triggers.clear();
    // The colliders' shapes may go while the body is parked.
    body.body->setCollisionShape(&body.empty);
    body.compound.reset();
    body.world = nullptr;
    BodyProxy& parked = addRecord(parkedBodies_, takeRecord(bodies_, body.slot));
    state.proxy = nullptr;
    state.parked = &parked;
}

void PhysicsImpl::forgetRigidbody(BodyProxy& body) {
    takeRecord(parkedBodies_, body.slot);
}

void PhysicsImpl::rigidbodyChanged(BodyProxy& body) {
    body.dirty = true;
    structureDirty_ = true;
}

// ---- structure -----------------------------------------------------------------------------

World& PhysicsImpl::worldFor(Scene& scene) {
    for (auto& world : worlds_) {
        if (world->serves(scene)) {
            return *world;
        }
    }
    worlds_.push_back(std::make_unique<World>(scene));
    return *worlds_.back();
}

void PhysicsImpl::dropDeadWorlds() {
    for (std::size_t i = 0; i < worlds_.size();) {
        World* world = worlds_[i].get();
        if (world->scene.alive()) {
            ++i;
            continue;
        }
        // Detaching still uses the world, so it must come before the world is erased. The records
        // are marked dirty so that the next flush puts them in the world of the scene they are in
        // now, or leaves them out if they have none.
        for (auto& proxy : colliders_) {
            if (proxy->world == world) {
                detach(*proxy);
                markDirty(*proxy);
            }
        }
        for (auto& body : bodies_) {
            if (body->world == world) {
                removeFromWorld(*body);
                body->world = nullptr;
                body->dirty = true;
                structureDirty_ = true;
            }
        }
        // The index is not advanced, as the next world has moved into this place.
        worlds_.erase(worlds_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PhysicsImpl::refilterIfMatrixChanged() {
    const std::uint64_t version = PhysicsLayers::matrixVersion();
    if (version == matrixVersion_) {
        return;
    }
    matrixVersion_ = version;
    for (auto& world : worlds_) {
        btCollisionObjectArray& objects = world->dynamics.getCollisionObjectArray();
        // Bullet asks the filter when pairs form, so pairs made under the old matrix would stay.
        // Refreshing a proxy drops its pairs and makes it anew, and the filter is asked again.
        for (int i = 0; i < objects.size(); ++i) {
            world->dynamics.refreshBroadphaseProxy(objects[i]);
        }
        wake(*world);
    }
}

void PhysicsImpl::markDirty(ColliderProxy& proxy) {
    proxy.dirty = true;
    structureDirty_ = true;
}

// The flag is cleared before the passes, so marks made during them bring another round. Colliders
// go first, so that a body is built with its solids already gathered. For a new body with one
// collider, the first round places the collider, which marks the body dirty and sets the flag, and
// then builds the body; the second finds nothing and ends the loop.
void PhysicsImpl::flush() {
    while (structureDirty_) {
        structureDirty_ = false;
        for (std::size_t i = 0; i < colliders_.size(); ++i) {
            if (colliders_[i]->dirty) {
                place(*colliders_[i]);
            }
        }
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            if (bodies_[i]->dirty) {
                build(*bodies_[i]);
            }
        }
    }
}

// Starts at the object itself, so a body beside the collider wins over one on a parent. Bodies
// without an active record, such as parked ones, are passed over and the search goes on upwards.
BodyProxy* PhysicsImpl::findOwner(SceneObject& object) const {
    for (SceneObject* level = &object; level; level = level->parent()) {
        for (std::size_t i = 0; i < level->componentCount(); ++i) {
            auto* rigidbody = dynamic_cast<Rigidbody*>(&level->component(i));
            if (rigidbody && rigidbody->physicsState().proxy) {
                return rigidbody->physicsState().proxy;
            }
        }
    }
    return nullptr;
}

bool PhysicsImpl::buildShape(ColliderProxy& proxy) {
    const Collider& collider = *proxy.collider;
    // A primitive shape of the same kind and sizes is kept (a returning pooled object's).
    auto drop = [&proxy] {
        proxy.shape.reset();
        proxy.meshArrays.reset();
        proxy.mesh.reset();
    };
    // Not a plain test: when the old shape does not fit, it is dropped and the new sizes are
    // noted, so the caller must then make a shape. A sphere of radius 0.5 scaled up to 1 compares
    // (1, 0, 0) with (0.5, 0, 0) and is made again. The type is compared too, as kinds share the
    // size field.
    auto keeps = [&](int type, Vector3 size) {
        if (proxy.shape && !proxy.meshArrays && proxy.shape->getShapeType() == type &&
            proxy.shapeSize == size) {
            proxy.shapeDirty = false;
            return true;
        }
        drop();
        proxy.shapeSize = size;
        return false;
    };
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const BoxGeometry geometry = worldGeometry(*box);
        const Vector3 half =
            Vector3::max(geometry.halfExtents, Vector3(MIN_SIZE, MIN_SIZE, MIN_SIZE));
        if (keeps(BOX_SHAPE_PROXYTYPE, half)) {
            return true;
        }
        proxy.shape = std::make_unique<btBoxShape>(toBullet(half));
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        const float radius = std::max(worldGeometry(*sphere).radius, MIN_SIZE);
        if (keeps(SPHERE_SHAPE_PROXYTYPE, {radius, 0.0f, 0.0f})) {
            return true;
        }
        proxy.shape = std::make_unique<btSphereShape>(radius);
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const CapsuleGeometry geometry = worldGeometry(*capsule);
        const float radius = std::max(geometry.radius, MIN_SIZE);
        // Bullet's capsule height is the distance between the centres of the caps, not the full
        // length. A half segment of 0.5 with radius 0.5 gives a height of 1 and a capsule 2 long.
        const float height = 2.0f * geometry.halfSegment;
        if (keeps(CAPSULE_SHAPE_PROXYTYPE, {radius, height, 0.0f})) {
            return true;
        }
        proxy.shape = std::make_unique<btCapsuleShape>(radius, height);
    } else if (!dynamic_cast<const MeshCollider*>(&collider)) {
        drop();
    } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider)) {
        const std::shared_ptr<const PhysicsMesh>& mesh = meshCollider->sharedMesh();
        drop();  // a mesh is always built afresh
        // shapeDirty stays set, so place() leaves the collider out of the world and a later
        // placement tries again.
        if (!mesh || mesh->indices.empty()) {
            return false;
        }
        static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are read as packed floats");
        btIndexedMesh part;
        // Three indices make a triangle, so the index stride below is three 32-bit values, 12
        // bytes.
        part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
        part.m_numVertices = static_cast<int>(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = static_cast<int>(sizeof(Vector3));
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        proxy.mesh = mesh;
        proxy.meshArrays = std::make_unique<btTriangleIndexVertexArray>();
        proxy.meshArrays->addIndexedMesh(part, PHY_INTEGER);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(proxy.meshArrays.get(), true);
        // The shared vertices stay unscaled, so the scale is set on this collider's shape and
        // other colliders can use the same mesh at other sizes.
        shape->setLocalScaling(toBullet(worldPlacement(*meshCollider).scale));
        proxy.shape = std::move(shape);
    }
    proxy.shapeDirty = false;
    return proxy.shape != nullptr;
}

// Undoes place() and can be called again without effect. Afterwards nothing in a world uses the
// record's shape, so the shape can be replaced or parked.
void PhysicsImpl::detach(ColliderProxy& proxy) {
    switch (proxy.mode) {
        case ColliderProxy::Mode::Detached:
            break;
        case ColliderProxy::Mode::Child:
            // The solids behind this one move up, so their childIndex no longer matches. The body
            // is therefore taken out of its world at once and marked dirty, and build() numbers
            // them again before it returns.
            eraseValue(proxy.owner->solids, &proxy);
            removeFromWorld(*proxy.owner);
            proxy.owner->dirty = true;
            structureDirty_ = true;
            break;
        case ColliderProxy::Mode::Static:
        case ColliderProxy::Mode::Trigger:
            proxy.world->dynamics.removeCollisionObject(proxy.object.get());
            if (proxy.owner) {
                eraseValue(proxy.owner->triggers, &proxy);
            }
            // A sleeping body does not notice that what it rested on has gone, so the world's
            // bodies are woken.
            wake(*proxy.world);
            break;
    }
    proxy.mode = ColliderProxy::Mode::Detached;
    proxy.owner = nullptr;
    proxy.childIndex = -1;
    proxy.world = nullptr;
}

// Starts from a detached record, so it serves for a first placement and for any later change. An
// object without a scene, or a collider without a usable shape, stays out and is no longer dirty,
// so it is not tried again until something marks it.
void PhysicsImpl::place(ColliderProxy& proxy) {
    detach(proxy);
    proxy.dirty = false;
    Collider& collider = *proxy.collider;
    SceneObject& object = collider.object();
    if (!object.scene()) {
        return;
    }
    if ((proxy.shapeDirty || !proxy.shape) && !buildShape(proxy)) {
        return;
    }
    World& world = worldFor(*object.scene());
    BodyProxy* owner = findOwner(object);
    proxy.world = &world;
    proxy.layer = object.layer();
    proxy.owner = owner;
    // Covers the levels below the owner, as a move of the owner itself carries the collider along.
    // Without an owner it reaches up to the root.
    proxy.chain.capture(object, owner ? &owner->rigidbody->object() : nullptr);
    if (owner && !collider.isTrigger()) {
        proxy.mode = ColliderProxy::Mode::Child;
        owner->solids.push_back(&proxy);
        owner->dirty = true;
        structureDirty_ = true;
        return;
    }
    if (proxy.object) {
        // Kept from an earlier placement: made afresh in its own memory.
        proxy.object->~btCollisionObject();
        new (proxy.object.get()) btCollisionObject();
    } else {
        proxy.object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject& body = *proxy.object;
    body.setCollisionShape(proxy.shape.get());
    body.setUserPointer(static_cast<Actor*>(&proxy));
    body.setWorldTransform(colliderPose(collider));
    body.setFriction(collider.friction());
    body.setRestitution(collider.bounciness());
    if (collider.isTrigger()) {
        proxy.mode = ColliderProxy::Mode::Trigger;
        proxy.kind = ActorKind::Trigger;
        // Overlaps are found but nothing is pushed. The kinematic flag marks it as an object that
        // the system moves, not the solver.
        body.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        if (owner) {
            proxy.relative = relativeTo(*owner, collider);
            owner->triggers.push_back(&proxy);
        }
        world.dynamics.addCollisionObject(&body);
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        proxy.mode = ColliderProxy::Mode::Static;
        proxy.kind = ActorKind::Static;
        body.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.dynamics.addCollisionObject(&body);
        body.setActivationState(ISLAND_SLEEPING);
    }
    wake(world);
}

void PhysicsImpl::removeFromWorld(BodyProxy& body) {
    if (!body.inWorld) {
        return;
    }
    body.world->dynamics.removeRigidBody(body.body.get());
    body.inWorld = false;
    wake(*body.world);
}

// Takes the body out before touching it, because its shape, mass and flags decide how Bullet files
// it when it is added. A body whose object has no scene stays out. The order below matters: shape,
// mass, flags, pose, then adding.
void PhysicsImpl::build(BodyProxy& body) {
    body.dirty = false;
    removeFromWorld(body);
    Rigidbody& rigidbody = *body.rigidbody;
    SceneObject& object = rigidbody.object();
    if (!object.scene()) {
        return;
    }
    World& world = worldFor(*object.scene());
    body.world = &world;
    btRigidBody& rigid = *body.body;

    btCollisionShape* shape = &body.empty;
    std::unique_ptr<btCompoundShape> compound;
    if (body.solids.size() == 1 && &body.solids.front()->collider->object() == &object &&
        localCenter(*body.solids.front()->collider) == rigidbody.centerOfMass()) {
        // One centred collider on the body's own object is the body's shape as it is.
        shape = body.solids.front()->shape.get();
        body.solids.front()->childIndex = 0;
        body.solids.front()->relative = btTransform::getIdentity();
    } else if (!body.solids.empty()) {
        // More than four children get a tree of their bounds for faster tests; up to four are
        // checked one after another.
        compound = std::make_unique<btCompoundShape>(body.solids.size() > 4,
                                                     static_cast<int>(body.solids.size()));
        for (std::size_t i = 0; i < body.solids.size(); ++i) {
            ColliderProxy& solid = *body.solids[i];
            solid.relative = relativeTo(body, *solid.collider);
            solid.childIndex = static_cast<int>(i);
            compound->addChildShape(solid.relative, solid.shape.get());
        }
        shape = compound.get();
    }
    rigid.setCollisionShape(shape);
    // Frees the previous compound, so the body must already point at its new shape.
    body.compound = std::move(compound);
    if (!rigidbody.isKinematic()) {
        for (const ColliderProxy* solid : body.solids) {
            if (dynamic_cast<const MeshCollider*>(solid->collider)) {
                // Bullet has no mesh-against-mesh contacts, and no inertia for a mesh.
                Log::warningf(
                    "the mesh collider of \"{}\" is on a body that is not kinematic; "
                    "it will not collide with other meshes",
                    solid->collider->object().name());
            }
        }
    }

    // Both kind flags are cleared first, since the body may have changed between kinematic and
    // dynamic since it was last built.
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body.kinematic = rigidbody.isKinematic();
    if (body.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        // The empty shape has no inertia to compute. The zero vector left in its place means to
        // Bullet that torques do not turn the body.
        if (shape != &body.empty) {
            shape->calculateLocalInertia(rigidbody.mass(), inertia);
        }
        rigid.setMassProps(rigidbody.mass(), inertia);
    }
    // Must follow setMassProps(), which marks a body of zero mass as static. Writing the flags
    // here leaves a kinematic body kinematic alone.
    rigid.setCollisionFlags(flags);
    rigid.setDamping(0.0f, 0.0f);
    rigid.setSleepingThresholds(SLEEP_LINEAR, SLEEP_ANGULAR);
    // Bullet has one friction and one bounciness for the whole object, so the first solid's values
    // hold for the others as well.
    if (!body.solids.empty()) {
        const Collider& first = *body.solids.front()->collider;
        rigid.setFriction(first.friction());
        rigid.setRestitution(first.bounciness());
    }
    float ccdRadius = 0.0f;
    if (rigidbody.collisionDetectionMode() == CollisionDetectionMode::Continuous &&
        shape != &body.empty) {
        btVector3 center;
        btScalar radius = 0;
        shape->getBoundingSphere(center, radius);
        // The swept sphere should lie within the shape, so half the bounding radius is used: a box
        // with half extents of 1 has a bounding radius of about 1.73 and sweeps about 0.87. The
        // same value is the motion in a step above which the sweep starts. Zero, for discrete
        // bodies, turns it off.
        ccdRadius = radius * 0.5f;
    }
    rigid.setCcdMotionThreshold(ccdRadius);
    rigid.setCcdSweptSphereRadius(ccdRadius);
    rigid.setCenterOfMassTransform(bodyPose(rigidbody));
    rigid.updateInertiaTensor();
    body.applyConstraints();

    // Set before the body is added, as the layer filter reads it as soon as Bullet looks for
    // pairs.
    body.layer = object.layer();
    world.dynamics.addRigidBody(&rigid);
    if (body.kinematic) {
        rigid.setActivationState(DISABLE_DEACTIVATION);
    } else {
        // Forced, because a body that was kinematic has deactivation disabled and the ordinary
        // call would leave it so, and it could then never sleep. The activation after it also
        // resets the time counted towards sleep.
        rigid.forceActivationState(ACTIVE_TAG);
        rigid.activate(true);
    }
    body.inWorld = true;
    body.chain.capture(object, nullptr);
    moveTriggers(body);
}

// Wakes the world's dynamic bodies, near or far. Kinematic ones are skipped, as build() keeps them
// from sleeping.
void PhysicsImpl::wake(World& world) {
    for (auto& body : bodies_) {
        if (body->inWorld && body->world == &world && !body->kinematic) {
            body->body->activate(true);
        }
    }
}

// A body's triggers are separate Bullet objects that do not follow it by themselves. Each is set
// to the body's pose times its stored placement, and its bounds are updated so that the broadphase
// finds it at the new place.
void PhysicsImpl::moveTriggers(BodyProxy& body) {
    for (ColliderProxy* trigger : body.triggers) {
        trigger->object->setWorldTransform(body.body->getWorldTransform() * trigger->relative);
        trigger->world->dynamics.updateSingleAabb(trigger->object.get());
    }
}

// Expects a pose at the centre of mass, as bodyPose() gives, not the object's origin. Velocities
// are kept. The bounds are updated at once, so a query before the next step finds the body at its
// new place.
void PhysicsImpl::teleport(BodyProxy& body, const btTransform& pose) {
    body.body->setCenterOfMassTransform(pose);
    if (!body.kinematic) {
        body.body->activate(true);
    }
    if (body.inWorld) {
        body.world->dynamics.updateSingleAabb(body.body.get());
    }
    moveTriggers(body);
}

}  // namespace engine::detail
