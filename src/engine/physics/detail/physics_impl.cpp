/*
 * Keeps Bullet's objects in step with the scene's colliders and rigid bodies and runs the fixed
 * step. Most changes to components only set dirty flags; flush later places the dirty colliders
 * and then rebuilds the dirty bodies. A step syncs transforms, applies forces, lets Bullet
 * simulate, reads the contacts, writes poses back to the scene and delivers events. Queries and
 * steps have to flush first, because a body that has lost a collider stays out of Bullet's world
 * until it is rebuilt. Worlds, bodies and colliders are owned here, while the components hold
 * plain pointers to their records.
 */
#include "engine/physics/detail/physics_impl.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/geometry.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_layers.hpp"

namespace engine::detail {

namespace {

// Contacts this close count as touching, as a contact offset would make them.
constexpr float CONTACT_DISTANCE = 0.01f;
// Roughly a kinetic energy of 0.005 J/kg: slower bodies may fall asleep.
constexpr float SLEEP_LINEAR = 0.1f;
constexpr float SLEEP_ANGULAR = 0.1f;
// Lower limit for box half extents and for radii, so that a collider scaled to zero still gives
// Bullet a shape with some thickness.
constexpr float MIN_SIZE = 1e-4f;

// The cast comes before the shift because shifting a 32-bit value by 32 is undefined. Ids 1 and 2
// give 0x0000000100000002, and no two different pairs share a key.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

Vector3 scaled(Vector3 v, Vector3 factor) {
    return Vector3::scale(v, factor);
}

btTransform objectPose(const SceneObject& object) {
    return toBullet(object.transform().position(), object.transform().rotation());
}

// The collider's offset in its object's local space. A mesh has no centre of its own, as its
// vertices are already relative to the object, so it gives zero; build uses this to see whether a
// shape can be used without an offset.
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

// Bullet's primitive shapes are centred on their own origin, so the collider's centre has to be
// part of the pose rather than of the shape.
btTransform colliderPose(const Collider& collider) {
    return toBullet(worldCenter(collider), collider.transform().rotation());
}

// The collider's pose as seen from the body, both read from the scene objects and not from Bullet.
// With a body at (1, 0, 0) and a collider at (1, 2, 0), neither turned, the offset is (0, 2, 0).
btTransform relativeTo(const BodyProxy& body, const Collider& collider) {
    return objectPose(body.rigidbody->object()).inverse() * colliderPose(collider);
}

// Keeps the order of the remaining values. In a body's solids each index is also a compound child
// index, so after an erase the body must be rebuilt before those indices are used again.
template <class T>
void eraseValue(std::vector<T*>& values, T* value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// An object without a parent has equal local and world poses, so its local values are set
// directly. With a parent, the world pose has to be converted.
void setObjectPose(SceneObject& object, const btTransform& pose) {
    const Vector3 position = fromBullet(pose.getOrigin());
    const Quaternion rotation = fromBullet(pose.getRotation());
    Transform& transform = object.transform();
    if (object.parent()) {
        transform.setPositionAndRotation(position, rotation);
    } else {
        transform.setLocalPosition(position);
        transform.setLocalRotation(rotation);
    }
}

}  // namespace

ColliderProxy::~ColliderProxy() = default;

BodyProxy::BodyProxy(Rigidbody& component, std::uint32_t proxyId)
    : Actor(ActorKind::Body), rigidbody(&component), id(proxyId) {}

BodyProxy::~BodyProxy() = default;

// Decides whether Bullet keeps a pair at all, before any shapes are compared. The layers must
// collide and the two must not belong to the same body. A trigger pair needs a body on at least
// one side, kinematic or not; a solid pair needs a dynamic body, so static and kinematic colliders
// do not meet each other.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const Actor* first = actorOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const Actor* second = actorOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    if (!first || !second || !PhysicsLayers::layersCollide(first->layer, second->layer)) {
        return false;
    }
    // A body's solids appear to Bullet as the body itself, while a trigger has an object of its
    // own and reaches its body through owner. A static collider has no owner and gives null.
    auto bodyOf = [](const Actor* actor) -> const BodyProxy* {
        if (actor->kind == ActorKind::Body) {
            return static_cast<const BodyProxy*>(actor);
        }
        return static_cast<const ColliderProxy*>(actor)->owner;
    };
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

// The dynamics world keeps pointers to the dispatcher, broadphase, solver and configuration it is
// given, so these have to outlive it.
World::World(Scene& owner)
    : scene(&owner),
      key(&owner),
      dispatcher(&configuration),
      dynamics(&dispatcher, &broadphase, &solver, &configuration) {
    // Gravity is applied by the system with the forces, so that every mode's change is exact.
    dynamics.setGravity(btVector3(0, 0, 0));
    // This callback takes the place of Bullet's own group and mask test, which is why objects are
    // added below without groups.
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Static AABBs are refreshed by the system when it moves them.
    dynamics.setForceUpdateAllAabbs(false);
}

// Finds which collider a contact point belongs to. A static collider or trigger is its own answer,
// and a body without a compound has one solid. In a compound the child index is the place in
// solids; an index outside the list gives null, and callers skip that point.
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

// Gives 0 for a frozen axis and 1 for a free one, to be multiplied into velocities. Freezing only
// Y gives (1, 0, 1).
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

PhysicsImpl::PhysicsImpl() : matrixVersion_(PhysicsLayers::matrixVersion()) {}

// Colliders are detached while the bodies still exist, since detaching edits the owner's lists.
// Bullet's worlds go last, when nothing is left in them. The components may live longer than this
// system, so their pointers are cleared.
PhysicsImpl::~PhysicsImpl() {
    for (auto& proxy : colliders_) {
        detach(*proxy);
        proxy->collider->proxy_ = nullptr;
    }
    for (auto& body : bodies_) {
        removeFromWorld(*body);
        body->rigidbody->proxy_ = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
    worlds_.clear();
}

// ---- registration --------------------------------------------------------------------------

void PhysicsImpl::addCollider(Collider& collider) {
    // A second registration is ignored. A new one gets a fresh id, which lets deliver tell a
    // collider that left and came back from the one its event was made for. Nothing enters Bullet
    // until the next flush.
    if (collider.proxy_) {
        return;
    }
    auto proxy = std::make_unique<ColliderProxy>(collider, nextId_++);
    proxy->slot = colliders_.size();
    collider.proxy_ = proxy.get();
    colliders_.push_back(std::move(proxy));
    structureDirty_ = true;
}

void PhysicsImpl::removeCollider(Collider& collider) {
    ColliderProxy* proxy = collider.proxy_;
    if (!proxy) {
        return;
    }
    // The order matters: detaching takes the proxy out of Bullet and out of its owner, and
    // purgePairs drops the records pointing at it, before pop_back destroys it.
    detach(*proxy);
    purgePairs(proxy->id);
    collider.proxy_ = nullptr;
    const std::size_t slot = proxy->slot;
    // Swapping with the last entry makes removal take constant time, whatever the number of
    // colliders. The moved proxy needs its new slot; if this was already the last one, the swap
    // changes nothing.
    std::swap(colliders_[slot], colliders_.back());
    colliders_[slot]->slot = slot;
    colliders_.pop_back();
}

// A change that leaves the shape alone, such as friction, still places the collider again but
// reuses its Bullet shape. The flag is only ever raised here, so an earlier shape change waiting
// for a flush is not lost.
void PhysicsImpl::colliderChanged(Collider& collider, bool shape) {
    if (ColliderProxy* proxy = collider.proxy_) {
        proxy->shapeDirty = proxy->shapeDirty || shape;
        markDirty(*proxy);
    }
}

void PhysicsImpl::addRigidbody(Rigidbody& rigidbody) {
    if (rigidbody.proxy_) {
        return;
    }
    auto proxy = std::make_unique<BodyProxy>(rigidbody, nextId_++);
    // The body starts with an empty shape because its colliders are not known until flush. There
    // is no motion state: poses are passed to and from the scene objects by syncPlacements and
    // writeBack.
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.mass(), nullptr, &proxy->empty);
    info.m_startWorldTransform = objectPose(rigidbody.object());
    proxy->body = std::make_unique<btRigidBody>(info);
    // Bullet stores a void pointer, so the proxy is cast to Actor first. Actor is the base shared
    // by bodies and colliders, and the pointer must come back out as the same type it went in.
    proxy->body->setUserPointer(static_cast<Actor*>(proxy.get()));
    // removeRigidbody saved these, so a body that is disabled and enabled again goes on with the
    // motion it had.
    proxy->body->setLinearVelocity(toBullet(rigidbody.velocity_));
    proxy->body->setAngularVelocity(toBullet(rigidbody.angularVelocity_));
    proxy->slot = bodies_.size();
    rigidbody.proxy_ = proxy.get();
    bodies_.push_back(std::move(proxy));
    structureDirty_ = true;
    // Colliders below now belong to this body, unless a nearer one holds them.
    for (Collider* collider : rigidbody.object().getComponentsInChildren<Collider>()) {
        if (collider->proxy_) {
            markDirty(*collider->proxy_);
        }
    }
}

void PhysicsImpl::removeRigidbody(Rigidbody& rigidbody) {
    BodyProxy* body = rigidbody.proxy_;
    if (!body) {
        return;
    }
    // Bullet holds the current velocities while the body is registered, so they are saved in the
    // component before the record goes.
    rigidbody.velocity_ = fromBullet(body->body->getLinearVelocity());
    rigidbody.angularVelocity_ = fromBullet(body->body->getAngularVelocity());
    removeFromWorld(*body);
    for (ColliderProxy* solid : body->solids) {
        // Set to Detached by hand, because the later place calls detach, and a mode of Child would
        // send it to this body, which is destroyed by then. On the next flush the collider finds
        // another body above it or becomes static.
        solid->mode = ColliderProxy::Mode::Detached;
        solid->owner = nullptr;
        solid->childIndex = -1;
        markDirty(*solid);
    }
    for (ColliderProxy* trigger : body->triggers) {
        trigger->world->dynamics.removeCollisionObject(trigger->object.get());
        trigger->object.reset();
        trigger->mode = ColliderProxy::Mode::Detached;
        trigger->owner = nullptr;
        markDirty(*trigger);
    }
    rigidbody.proxy_ = nullptr;
    const std::size_t slot = body->slot;
    std::swap(bodies_[slot], bodies_.back());
    bodies_[slot]->slot = slot;
    bodies_.pop_back();
}

void PhysicsImpl::rigidbodyChanged(Rigidbody& rigidbody) {
    if (BodyProxy* body = rigidbody.proxy_) {
        body->dirty = true;
        structureDirty_ = true;
    }
}

// The factors hold back what the solver does from now on, while the multiplication stops motion
// already under way: with Y frozen, (3, -2, 1) becomes (3, 0, 1).
void PhysicsImpl::applyConstraints(BodyProxy& body) {
    const RigidbodyConstraints constraints = body.rigidbody->constraints();
    btRigidBody& rigid = *body.body;
    const btVector3 linear = toBullet(linearFactor(constraints));
    const btVector3 angular = toBullet(angularFactor(constraints));
    rigid.setLinearFactor(linear);
    rigid.setAngularFactor(angular);
    rigid.setLinearVelocity(rigid.getLinearVelocity() * linear);
    rigid.setAngularVelocity(rigid.getAngularVelocity() * angular);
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

// Empties the world of a scene that is gone before erasing it, since Bullet objects must not
// outlive the world that lists them. What was in it is marked dirty, so the next flush looks for
// its new scene. The index does not advance after an erase, as the next world has moved into its
// place.
void PhysicsImpl::dropDeadWorlds() {
    for (std::size_t i = 0; i < worlds_.size();) {
        World* world = worlds_[i].get();
        if (world->scene.alive()) {
            ++i;
            continue;
        }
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
        worlds_.erase(worlds_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Bullet filters a pair once, when the two boxes first overlap, and then keeps the answer.
// Refreshing each object makes its broadphase entry anew, so the pairs are judged by the new
// matrix. Sleeping bodies are woken because what they rest on may no longer hold them.
void PhysicsImpl::refilterIfMatrixChanged() {
    const std::uint64_t version = PhysicsLayers::matrixVersion();
    if (version == matrixVersion_) {
        return;
    }
    matrixVersion_ = version;
    for (auto& world : worlds_) {
        btCollisionObjectArray& objects = world->dynamics.getCollisionObjectArray();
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

// Colliders go before bodies, because place fills the solids lists that build turns into shapes.
// Placing a body's solid raises structureDirty_ again, so another pass follows; it finds nothing
// dirty and ends the loop.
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

// Searches the object itself first and then each parent, so the nearest body wins. A Rigidbody
// without a proxy is not registered and is passed over, leaving the collider to a body further up.
BodyProxy* PhysicsImpl::findOwner(SceneObject& object) const {
    for (SceneObject* level = &object; level; level = level->parent()) {
        for (std::size_t i = 0; i < level->componentCount(); ++i) {
            auto* rigidbody = dynamic_cast<Rigidbody*>(&level->component(i));
            if (rigidbody && rigidbody->proxy_) {
                return rigidbody->proxy_;
            }
        }
    }
    return nullptr;
}

// Makes the Bullet shape at the object's present scale. The collider must be detached, because the
// old shape is freed at once. Returns false for a mesh collider without triangles, which then
// stays out of the world until it is marked dirty again.
bool PhysicsImpl::buildShape(ColliderProxy& proxy) {
    const Collider& collider = *proxy.collider;
    // Released from user to data: the mesh shape points at the arrays, and the arrays point into
    // the mesh.
    proxy.shape.reset();
    proxy.meshArrays.reset();
    proxy.mesh.reset();
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const BoxGeometry geometry = worldGeometry(*box);
        // A flat box of half extents (1, 0, 1) becomes (1, 0.0001, 1).
        const Vector3 half =
            Vector3::max(geometry.halfExtents, Vector3(MIN_SIZE, MIN_SIZE, MIN_SIZE));
        proxy.shape = std::make_unique<btBoxShape>(toBullet(half));
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        proxy.shape =
            std::make_unique<btSphereShape>(std::max(worldGeometry(*sphere).radius, MIN_SIZE));
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const CapsuleGeometry geometry = worldGeometry(*capsule);
        // Bullet's capsule height leaves out the caps. A radius of 0.5 and a total height of 2 at
        // unit scale give a half segment of 0.5, so Bullet is told 1.
        proxy.shape = std::make_unique<btCapsuleShape>(std::max(geometry.radius, MIN_SIZE),
                                                       2.0f * geometry.halfSegment);
    } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider)) {
        const std::shared_ptr<const PhysicsMesh>& mesh = meshCollider->sharedMesh();
        if (!mesh || mesh->indices.empty()) {
            return false;
        }
        static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are read as packed floats");
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
        part.m_numVertices = static_cast<int>(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = static_cast<int>(sizeof(Vector3));
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        // Bullet reads the vertices and indices in place and makes no copy, so the proxy shares
        // ownership of the mesh for as long as the shape exists, even if the collider is given
        // another one.
        proxy.mesh = mesh;
        proxy.meshArrays = std::make_unique<btTriangleIndexVertexArray>();
        proxy.meshArrays->addIndexedMesh(part, PHY_INTEGER);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(proxy.meshArrays.get(), true);
        shape->setLocalScaling(toBullet(worldPlacement(*meshCollider).scale));
        proxy.shape = std::move(shape);
    }
    proxy.shapeDirty = false;
    return proxy.shape != nullptr;
}

// Takes a collider out of whatever role it has in Bullet and clears its links. In the Detached
// state it only clears the links, so it can be called twice.
void PhysicsImpl::detach(ColliderProxy& proxy) {
    switch (proxy.mode) {
        case ColliderProxy::Mode::Detached:
            break;
        case ColliderProxy::Mode::Child:
            eraseValue(proxy.owner->solids, &proxy);
            // The body's Bullet shape still points at this collider's shape, which may soon be
            // freed. The body therefore leaves the world now and returns when build has given it a
            // new shape.
            removeFromWorld(*proxy.owner);
            proxy.owner->dirty = true;
            structureDirty_ = true;
            break;
        case ColliderProxy::Mode::Static:
        case ColliderProxy::Mode::Trigger:
            proxy.world->dynamics.removeCollisionObject(proxy.object.get());
            proxy.object.reset();
            if (proxy.owner) {
                eraseValue(proxy.owner->triggers, &proxy);
            }
            // A sleeping body resting on this collider would otherwise stay hanging where it was.
            wake(*proxy.world);
            break;
    }
    proxy.mode = ColliderProxy::Mode::Detached;
    proxy.owner = nullptr;
    proxy.childIndex = -1;
    proxy.world = nullptr;
}

// Gives a collider its role again from nothing: a solid of a body, a trigger, or a static object.
// The dirty flag is cleared before the early returns, so a collider without a scene or a usable
// shape is not tried again on each pass of flush.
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
    proxy.chain.capture(object, owner ? &owner->rigidbody->object() : nullptr);
    // A solid gets no Bullet object of its own. It joins the owner's list, and build adds its
    // shape to the body later in the same flush.
    if (owner && !collider.isTrigger()) {
        proxy.mode = ColliderProxy::Mode::Child;
        owner->solids.push_back(&proxy);
        owner->dirty = true;
        structureDirty_ = true;
        return;
    }
    proxy.object = std::make_unique<btCollisionObject>();
    btCollisionObject& body = *proxy.object;
    body.setCollisionShape(proxy.shape.get());
    body.setUserPointer(static_cast<Actor*>(&proxy));
    body.setWorldTransform(colliderPose(collider));
    body.setFriction(collider.friction());
    body.setRestitution(collider.bounciness());
    if (collider.isTrigger()) {
        proxy.mode = ColliderProxy::Mode::Trigger;
        proxy.kind = ActorKind::Trigger;
        // The first flag stops the trigger from pushing anything, while Bullet still makes
        // manifolds for it, which collectContacts reads.
        body.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        if (owner) {
            proxy.relative = relativeTo(*owner, collider);
            owner->triggers.push_back(&proxy);
        }
        world.dynamics.addCollisionObject(&body);
        // Bullet skips a pair when both objects sleep. A trigger that stays awake is still tested
        // against bodies that have come to rest inside it.
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        proxy.mode = ColliderProxy::Mode::Static;
        proxy.kind = ActorKind::Static;
        body.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.dynamics.addCollisionObject(&body);
        // Static objects count as asleep, so a sleeping body on the ground costs no contact work
        // until something wakes it.
        body.setActivationState(ISLAND_SLEEPING);
    }
    wake(world);
}

// Safe to repeat, thanks to the flag. Other bodies are woken because they may have been leaning on
// this one.
void PhysicsImpl::removeFromWorld(BodyProxy& body) {
    if (!body.inWorld) {
        return;
    }
    body.world->dynamics.removeRigidBody(body.body.get());
    body.inWorld = false;
    wake(*body.world);
}

// Rebuilds shape, mass, flags and material of a body and puts it back into its world. It leaves
// the world first, since Bullet does not expect shape and mass to change under it. The velocity is
// kept, apart from axes the constraints freeze.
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
        localCenter(*body.solids.front()->collider) == Vector3::zero()) {
        // One centred collider on the body's own object is the body's shape as it is.
        shape = body.solids.front()->shape.get();
        body.solids.front()->childIndex = 0;
        body.solids.front()->relative = btTransform::getIdentity();
    } else if (!body.solids.empty()) {
        // The first argument asks for a tree over the children, which pays off only with more than
        // four of them; fewer are tested one by one.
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
    // The old compound is freed here, so the body has to be pointed at its new shape first.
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

    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body.kinematic = rigidbody.isKinematic();
    if (body.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Bullet marks a body of zero mass as static. The flags worked out above are set after
        // this call and overwrite that mark, so the body stays kinematic.
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        // A body without solids keeps zero inertia, which Bullet treats as impossible to turn:
        // forces move it, but torques do not.
        if (shape != &body.empty) {
            shape->calculateLocalInertia(rigidbody.mass(), inertia);
        }
        rigid.setMassProps(rigidbody.mass(), inertia);
    }
    rigid.setCollisionFlags(flags);
    // Drag is applied in applyForces, so Bullet's own damping is off and does not slow the body
    // twice.
    rigid.setDamping(0.0f, 0.0f);
    rigid.setSleepingThresholds(SLEEP_LINEAR, SLEEP_ANGULAR);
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
        // A bounding radius of 0.8 gives 0.4, used both as the distance per step above which
        // Bullet sweeps the body and as the radius of the swept sphere. Zero turns the sweep off.
        ccdRadius = radius * 0.5f;
    }
    rigid.setCcdMotionThreshold(ccdRadius);
    rigid.setCcdSweptSphereRadius(ccdRadius);
    rigid.setCenterOfMassTransform(objectPose(object));
    rigid.updateInertiaTensor();
    applyConstraints(body);

    body.layer = object.layer();
    world.dynamics.addRigidBody(&rigid);
    if (body.kinematic) {
        rigid.setActivationState(DISABLE_DEACTIVATION);
    } else {
        // A body that was kinematic has deactivation disabled, and the ordinary setter does not
        // leave that state. Without force it could never sleep again.
        rigid.forceActivationState(ACTIVE_TAG);
        rigid.activate(true);
    }
    body.inWorld = true;
    body.chain.capture(object, nullptr);
    moveTriggers(body);
}

// ---- each step -----------------------------------------------------------------------------

void PhysicsImpl::syncTransforms() {
    flush();
    syncPlacements();
    flush();
}

// Pending structural changes are always applied before a query. Objects moved since the last step
// are taken into account only when automatic syncing is on; otherwise the query sees their old
// poses.
void PhysicsImpl::prepareQuery() {
    flush();
    if (Physics::autoSyncTransforms()) {
        syncPlacements();
        flush();
    }
}

// Wakes every dynamic body of the world, not just those nearby, so a change costs time in
// proportion to the number of bodies.
void PhysicsImpl::wake(World& world) {
    for (auto& body : bodies_) {
        if (body->inWorld && body->world == &world && !body->kinematic) {
            body->body->activate(true);
        }
    }
}

// Triggers are separate objects that Bullet does not carry along with the body, so each change of
// the body's pose must be followed by this. The boxes are updated too, or queries would look in
// the old place.
void PhysicsImpl::moveTriggers(BodyProxy& body) {
    for (ColliderProxy* trigger : body.triggers) {
        trigger->object->setWorldTransform(body.body->getWorldTransform() * trigger->relative);
        trigger->world->dynamics.updateSingleAabb(trigger->object.get());
    }
}

// Puts the body at a pose without sweeping the way there. A dynamic body keeps its velocity and is
// woken, as there may be nothing under it any more.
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

// Compares each object's placement with the one last captured and passes on what changed. Bodies
// come first, because a trigger's pose below is built on its body's new one. Structural changes
// are only marked here, so the lists and indices stay valid to the end; the caller flushes again
// afterwards.
void PhysicsImpl::syncPlacements() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodyProxy& body = *bodies_[i];
        if (!body.inWorld) {
            continue;
        }
        SceneObject& object = body.rigidbody->object();
        if (object.scene() != body.world->key) {
            // Moved to another scene: the body and its colliders change worlds.
            body.dirty = true;
            structureDirty_ = true;
            for (ColliderProxy* proxy : body.solids) {
                markDirty(*proxy);
            }
            for (ColliderProxy* proxy : body.triggers) {
                markDirty(*proxy);
            }
            continue;
        }
        if (object.layer() != body.layer) {
            body.layer = object.layer();
            body.world->dynamics.refreshBroadphaseProxy(body.body.get());
            wake(*body.world);
        }
        const std::uint8_t change = body.chain.compare(object, nullptr);
        if (change == PlacementChain::NONE) {
            continue;
        }
        // Bullet shapes have the scale worked in, so a new scale means new shapes for the body's
        // solids and triggers.
        if (change & PlacementChain::SCALED) {
            for (ColliderProxy* proxy : body.solids) {
                proxy->shapeDirty = true;
                markDirty(*proxy);
            }
            for (ColliderProxy* proxy : body.triggers) {
                proxy->shapeDirty = true;
                markDirty(*proxy);
            }
        }
        teleport(body, objectPose(object));
        body.chain.capture(object, nullptr);
    }
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        ColliderProxy& proxy = *colliders_[i];
        if (proxy.mode == ColliderProxy::Mode::Detached) {
            continue;
        }
        SceneObject& object = proxy.collider->object();
        if (object.scene() != proxy.world->key) {
            markDirty(proxy);
            continue;
        }
        if (object.layer() != proxy.layer) {
            proxy.layer = object.layer();
            // A solid has no Bullet object of its own and is filtered by its body's layer, so for
            // it the new layer is only noted.
            if (proxy.object) {
                proxy.world->dynamics.refreshBroadphaseProxy(proxy.object.get());
                wake(*proxy.world);
            }
        }
        const SceneObject* stop = proxy.owner ? &proxy.owner->rigidbody->object() : nullptr;
        const std::uint8_t change = proxy.chain.compare(object, stop);
        if (change == PlacementChain::NONE) {
            continue;
        }
        // A new parent may mean another owning body, so the collider is placed from the start. Its
        // shape is made again only if the scale changed as well.
        if (change & (PlacementChain::REPARENTED | PlacementChain::SCALED)) {
            proxy.shapeDirty = proxy.shapeDirty || (change & PlacementChain::SCALED) != 0;
            markDirty(proxy);
            continue;
        }
        proxy.chain.capture(object, stop);
        switch (proxy.mode) {
            case ColliderProxy::Mode::Static:
                proxy.object->setWorldTransform(colliderPose(*proxy.collider));
                proxy.world->dynamics.updateSingleAabb(proxy.object.get());
                wake(*proxy.world);
                break;
            case ColliderProxy::Mode::Trigger:
                if (proxy.owner) {
                    proxy.relative = relativeTo(*proxy.owner, *proxy.collider);
                    proxy.object->setWorldTransform(proxy.owner->body->getWorldTransform() *
                                                    proxy.relative);
                } else {
                    proxy.object->setWorldTransform(colliderPose(*proxy.collider));
                }
                proxy.world->dynamics.updateSingleAabb(proxy.object.get());
                break;
            case ColliderProxy::Mode::Child:
                // A child of a compound can be moved in place, which is much cheaper than a
                // rebuild. A lone solid used directly as the body's shape has no offset to change,
                // so the body is rebuilt and becomes a compound if it needs to.
                if (proxy.owner->compound) {
                    proxy.relative = relativeTo(*proxy.owner, *proxy.collider);
                    proxy.owner->compound->updateChildTransform(proxy.childIndex, proxy.relative);
                    if (proxy.owner->inWorld) {
                        proxy.owner->world->dynamics.updateSingleAabb(proxy.owner->body.get());
                        proxy.owner->body->activate(true);
                    }
                } else {
                    markDirty(proxy);
                }
                break;
            case ColliderProxy::Mode::Detached:
                break;
        }
    }
}

// Turns the forces gathered since the last step into new velocities, which Bullet then uses for
// its move. It also carries out requested moves and resets the per-step values that writeBack and
// addEvent read later.
void PhysicsImpl::applyForces(float dt) {
    const Vector3 gravity = Physics::gravity();
    for (auto& entry : bodies_) {
        BodyProxy& body = *entry;
        if (!body.inWorld) {
            continue;
        }
        Rigidbody& rigidbody = *body.rigidbody;
        btRigidBody& rigid = *body.body;
        // The forces are taken and cleared in one go, so each counts for one step. Those on a
        // kinematic body are dropped; those on a body outside the world wait.
        Rigidbody::PendingForces forces = std::exchange(rigidbody.pending_, {});
        body.acceleration = Vector3::zero();
        body.touching = false;

        if (rigidbody.movePosition_ || rigidbody.moveRotation_) {
            const btTransform& now = rigid.getWorldTransform();
            // A part that was not asked for keeps its present value, so a move without a rotation
            // leaves the body turned as it was.
            const btTransform target(
                rigidbody.moveRotation_ ? toBullet(*rigidbody.moveRotation_) : now.getRotation(),
                rigidbody.movePosition_ ? toBullet(*rigidbody.movePosition_) : now.getOrigin());
            rigidbody.movePosition_.reset();
            rigidbody.moveRotation_.reset();
            if (body.kinematic) {
                // The old placement stays as the interpolation start, so Bullet gives the body
                // the velocity of this move and it pushes what is in its way.
                rigid.setWorldTransform(target);
                body.world->dynamics.updateSingleAabb(&rigid);
                moveTriggers(body);
            } else {
                teleport(body, target);
            }
            setObjectPose(rigidbody.object(), target);
            // The object now stands where Bullet has it. Without a new capture, the next sync
            // would take this move for one made from outside and teleport the body.
            body.chain.capture(rigidbody.object(), nullptr);
        }
        if (body.kinematic) {
            body.velocityBeforeSolve = fromBullet(rigid.getLinearVelocity());
            continue;
        }
        // Gravity alone does not wake a sleeping body, or nothing would stay asleep. A force does.
        if (!rigid.isActive()) {
            if (!forces.any) {
                body.velocityBeforeSolve = Vector3::zero();
                continue;
            }
            rigid.activate(true);
        }
        const float inverseMass = 1.0f / rigidbody.mass();
        const Vector3 linear = linearFactor(rigidbody.constraints());
        const Vector3 angular = angularFactor(rigidbody.constraints());

        const Vector3 acceleration = scaled(
            (rigidbody.useGravity() ? gravity : Vector3::zero()) + forces.acceleration, linear);
        Vector3 velocity = fromBullet(rigid.getLinearVelocity());
        // Accelerations and forces are spread over the step, impulses and velocity changes act at
        // once. With dt 0.02 and a mass of 2, gravity of -10 adds -0.2, a force of 100 adds 1, and
        // an impulse of 4 adds 2.
        velocity += acceleration * dt;
        velocity += scaled(forces.force * dt * inverseMass, linear);
        velocity += scaled(forces.impulse * inverseMass + forces.velocityChange, linear);
        if (rigidbody.drag() > 0.0f) {
            // Dividing slows the body without ever reversing it, however large the drag. With drag
            // 1 and dt 0.02, a speed of 10 becomes about 9.8.
            velocity *= 1.0f / (1.0f + rigidbody.drag() * dt);
        }
        velocity = scaled(velocity, linear);
        // Only what acts through the whole step is kept for writeBack. Impulses change the speed
        // at the start of the step, so their movement needs no correction.
        body.acceleration = acceleration + scaled(forces.force * inverseMass, linear);

        Vector3 spin = fromBullet(rigid.getAngularVelocity());
        if (forces.any) {
            const btMatrix3x3& inverseInertia = rigid.getInvInertiaTensorWorld();
            spin +=
                fromBullet(inverseInertia * toBullet(forces.torque * dt + forces.angularImpulse));
            spin += forces.angularAcceleration * dt + forces.angularVelocityChange;
        }
        if (rigidbody.angularDrag() > 0.0f) {
            spin *= 1.0f / (1.0f + rigidbody.angularDrag() * dt);
        }
        // Comes last, because the inertia tensor can turn a torque about a free axis into spin
        // about a frozen one.
        spin = scaled(spin, angular);

        rigid.setLinearVelocity(toBullet(velocity));
        rigid.setAngularVelocity(toBullet(spin));
        body.velocityBeforeSolve = velocity;
    }
}

// Copies the new poses of awake dynamic bodies to their objects. Sleeping bodies have not moved,
// and kinematic ones follow their objects rather than lead them.
void PhysicsImpl::writeBack(float dt) {
    writeOrder_.clear();
    bool nested = false;
    for (auto& entry : bodies_) {
        BodyProxy& body = *entry;
        if (body.inWorld && !body.kinematic && body.body->isActive()) {
            writeOrder_.push_back(&body);
            nested = nested || body.rigidbody->object().parent() != nullptr;
        }
    }
    if (nested) {
        // Parents first, so a body below another is placed relative to where its parent now is.
        std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                         [](const BodyProxy* a, const BodyProxy* b) {
                             return a->chain.depth() < b->chain.depth();
                         });
    }
    for (BodyProxy* entry : writeOrder_) {
        BodyProxy& body = *entry;
        btRigidBody& rigid = *body.body;
        if (!body.touching && !(body.acceleration == Vector3::zero())) {
            // Bullet moves by the new velocity over the whole step; taking back half of the
            // step's change makes a free flight under constant force exact.
            btTransform pose = rigid.getWorldTransform();
            // With an acceleration of -10 and dt 0.02, a body from rest reaches -0.2 and Bullet
            // moves it by -0.004. The exact fall is -0.002, and the term taken back is also
            // -0.002. A touching body is left alone, since the solver chose its place.
            pose.getOrigin() -= toBullet(body.acceleration * (0.5f * dt * dt));
            rigid.setWorldTransform(pose);
            rigid.setInterpolationWorldTransform(pose);
        }
        SceneObject& object = body.rigidbody->object();
        setObjectPose(object, rigid.getWorldTransform());
        if (object.parent()) {
            body.chain.capture(object, nullptr);
        } else {
            body.chain.recaptureStart(object);
        }
        moveTriggers(body);
    }
}

// The order is fixed by what each call needs. Worlds of dead scenes go before anything reads their
// objects; collectContacts sets the touching marks writeBack looks at; diffPairs copies from
// manifolds before deliver lets receivers change the world. Trigger events are added first and so
// are delivered before contact events.
void PhysicsImpl::step(float dt) {
    refilterIfMatrixChanged();
    dropDeadWorlds();
    syncTransforms();
    applyForces(dt);
    for (auto& world : worlds_) {
        // With zero substeps allowed, Bullet takes a single step of exactly dt and does not save
        // up or interpolate time.
        world->dynamics.stepSimulation(dt, 0, dt);
    }
    collectContacts();
    writeBack(dt);
    diffPairs(triggers_, previousTriggers_, true);
    diffPairs(contacts_, previousContacts_, false);
    deliver();
}

// ---- contacts and notifications ------------------------------------------------------------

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
            if (!trigger) {
                for (const Actor* actor : {first, second}) {
                    if (actor->kind == ActorKind::Body) {
                        const_cast<BodyProxy*>(static_cast<const BodyProxy*>(actor))->touching =
                            true;
                    }
                }
            }
            std::vector<PairRecord>& pairs = trigger ? triggers_ : contacts_;
            const std::size_t firstOfManifold = pairs.size();
            for (int p = 0; p < points; ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                const float distance = point.getDistance();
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
                    if (a->id > b->id) {
                        std::swap(a, b);
                    }
                    pairs.push_back({key, a, b, manifold});
                }
            }
        }
    }
}

// Both lists must be sorted and free of repeats for the merge to work. previous already is, being
// the current list of the step before, and purgePairs keeps the order when it erases.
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

// The normals, the impulse and the relative velocity are all stated from the side of a, and
// deliver reverses them for b. The impulse is the sum over the touching points: two points with
// normal (0, 1, 0) and impulses 3 and 2 give (0, 5, 0).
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
        auto velocityOf = [](const ColliderProxy& proxy) {
            return proxy.owner ? proxy.owner->velocityBeforeSolve : Vector3::zero();
        };
        event.relativeVelocity = velocityOf(*pair.b) - velocityOf(*pair.a);
        event.impulse = impulse;
    }
    events_.push_back(std::move(event));
}

// The current lists are purged along with the previous ones, so that no record is left pointing at
// a proxy about to be freed.
void PhysicsImpl::purgePairs(std::uint32_t id) {
    auto involves = [id](const PairRecord& pair) { return pair.a->id == id || pair.b->id == id; };
    std::erase_if(previousContacts_, involves);
    std::erase_if(previousTriggers_, involves);
    std::erase_if(contacts_, involves);
    std::erase_if(triggers_, involves);
}

namespace {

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

void PhysicsImpl::deliver() {
    if (events_.empty()) {
        eventPoints_.clear();
        return;
    }
    // The lists are moved into locals, so a receiver that steps the world fills and delivers lists
    // of its own while this loop goes on undisturbed.
    std::vector<PendingEvent> events = std::move(events_);
    std::vector<ContactPoint> points = std::move(eventPoints_);
    events_.clear();
    eventPoints_.clear();
    std::vector<ContactPoint> flipped;
    std::vector<Ref<Component>> receivers;

    for (const PendingEvent& event : events) {
        // Both colliders still in the world under the registrations the event was made for.
        auto registered = [](const Ref<Collider>& collider, std::uint32_t id) {
            const Collider* target = collider.get();
            return target && target->proxy_ && target->proxy_->id == id;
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
            if (const BodyProxy* owner = self->proxy_->owner) {
                // When the collider sits on the body's own object, its receivers are already in
                // the list, and adding them again would call them twice.
                if (&owner->rigidbody->object() != &self->object()) {
                    collectReceivers(owner->rigidbody->object(), receivers);
                }
            }
            for (const Ref<Component>& receiver : receivers) {
                if (!paired()) {
                    return;
                }
                Component* component = receiver.get();
                if (component && !component->destroyed() &&
                    component->object().activeInHierarchy()) {
                    // The list holds only components that passed the same cast when they were
                    // collected, so the result is not null here.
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
}

}  // namespace engine::detail
