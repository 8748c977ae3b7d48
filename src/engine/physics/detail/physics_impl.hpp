#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scene.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/placement_chain.hpp"
#include "engine/physics/physics_receiver.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

struct World;
struct BodyProxy;
class PhysicsImpl;

enum class ActorKind : std::uint8_t { Body, Static, Trigger };

// What a Bullet collision object stands for; it is the object's user pointer.
struct Actor {
    explicit Actor(ActorKind actorKind) : kind(actorKind) {}

    ActorKind kind;
    int layer = 0;
    World* world = nullptr;
};

// The system's record of an enabled collider. A solid collider with a body is a child of the
// body's shape; otherwise it has a collision object of its own (static or trigger). The collider's
// state points at it while the collider is in the system. Leaving parks it, with its shape and
// collision object, until the collider comes back (a pooled object reactivated) or is destroyed,
// so that coming back allocates nothing.
struct ColliderProxy final : Actor {
    enum class Mode : std::uint8_t { Detached, Child, Static, Trigger };

    ColliderProxy(PhysicsImpl& owningSystem, Collider& component, std::uint32_t proxyId);
    ColliderProxy(const ColliderProxy&) = delete;
    ColliderProxy& operator=(const ColliderProxy&) = delete;
    ~ColliderProxy();

    // What the collider asks of the system. After leave() the record is parked; forget() (only
    // when parked) destroys it.
    void changed(bool reshaped);
    void leave();
    void forget();
    // Back in the system under a new id, as a new record would be, keeping its Bullet objects.
    void reuse(std::uint32_t proxyId);

    PhysicsImpl* system;
    Collider* collider;
    std::uint32_t id;
    Mode mode = Mode::Detached;
    BodyProxy* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // The sizes the primitive shape was made with, so that one of the same sizes is kept.
    Vector3 shapeSize;
    // A mesh shape reads its triangles from these, in place.
    std::shared_ptr<const PhysicsMesh> mesh;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    // Made the first time the collider is static or a trigger and kept from then on; only in the
    // world in those modes.
    std::unique_ptr<btCollisionObject> object;
    // Placement in the owner's body frame, for children and the owner's triggers.
    btTransform relative = btTransform::getIdentity();
    int childIndex = -1;
    PlacementChain chain;
    // The transform's change version when it was last compared with the chain.
    std::uint64_t seen = 0;
    std::size_t slot = 0;
    bool dirty = true;
    bool shapeDirty = true;
};

// The system's record of an enabled rigid body while the body is in the system; parked with its
// Bullet body when the body leaves, as a collider's is.
struct BodyProxy final : Actor {
    BodyProxy(PhysicsImpl& owningSystem, Rigidbody& component, std::uint32_t proxyId);
    BodyProxy(const BodyProxy&) = delete;
    BodyProxy& operator=(const BodyProxy&) = delete;
    ~BodyProxy();

    // What the rigid body asks of the system. Velocities are in world axes; the constraints'
    // frozen axes are taken out of those set.
    Vector3 velocity() const;
    void setVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;
    void setAngularVelocity(Vector3 velocity);
    // Where Bullet has the body; only while it is in a world.
    Vector3 position() const;
    Quaternion rotation() const;
    bool sleeping() const { return inWorld && !body->isActive(); }
    void wake();
    // Mass, kinematic flag or collision detection changed: the body is rebuilt.
    void rebuild();
    void applyConstraints();
    // The record is parked afterwards; the body keeps its velocities in its state. forget()
    // (only when parked) destroys it.
    void leave();
    void forget();
    // Back in the system under a new id, with its Bullet body made afresh in place.
    void reuse(std::uint32_t proxyId);

    PhysicsImpl* system;
    Rigidbody* rigidbody;
    std::uint32_t id;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderProxy*> solids;
    std::vector<ColliderProxy*> triggers;
    PlacementChain chain;
    // The transform's change version when it was last compared with the chain.
    std::uint64_t seen = 0;
    // This step's continuous acceleration and the velocity the solver started from.
    Vector3 acceleration;
    Vector3 velocityBeforeSolve;
    std::size_t slot = 0;
    bool inWorld = false;
    bool dirty = true;
    bool touching = false;
    bool kinematic = false;
};

// Pairs may only form between layers that collide, never within one body, never between two
// static things, and (for solid pairs) only with a dynamic body on one side.
class LayerFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Bullet's dispatcher but for bodies told to ignore each other (Rigidbody::ignoreCollisionsWith):
// their pairs make no contacts, and swept bodies pass through each other.
class ContactDispatcher final : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

// Bullet's dynamics world but for one thing: Bullet empties its list of predictive contacts (made
// for bodies with continuous collision detection) with clear(), which frees the list, so every
// step with a fast body allocated it again. This one empties it and keeps its storage.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void createPredictiveContacts(btScalar timeStep) override;
};

struct World {
    explicit World(Scene& owner);
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool serves(const Scene& candidate) const { return key == &candidate && scene.alive(); }

    Ref<Scene> scene;
    const Scene* key;
    LayerFilter filter;
    btDefaultCollisionConfiguration configuration;
    ContactDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld dynamics;
};

inline const Actor* actorOf(const btCollisionObject* object) {
    return object ? static_cast<const Actor*>(object->getUserPointer()) : nullptr;
}

// The collider behind a hit on a collision object; childIndex picks a compound's child.
ColliderProxy* colliderOf(const Actor& actor, int childIndex);

// The nearest point of a mesh shape's triangles to `point`, among those within `radius` of it;
// found is false when none is. The tree keeps this cheap for small radii.
struct MeshNearest {
    bool found = false;
    Vector3 point;
    float distance = 0.0f;
};
MeshNearest nearestOnMesh(const btBvhTriangleMeshShape& shape, const btTransform& pose,
                          Vector3 point, float radius);
// The proxy's mesh shape when it matches the collider as it is now, else null.
const btBvhTriangleMeshShape* currentMeshShape(const ColliderProxy& proxy);

// What Bullet is given: an object's origin and rotation, a collider's centre and rotation, and a
// collider's placement in its body's frame.
btTransform objectPose(const SceneObject& object);
// A body's frame in Bullet is its object's rotation at its centre of mass: the object's pose times
// this offset.
btTransform massOffset(const Rigidbody& rigidbody);
btTransform bodyPose(const Rigidbody& rigidbody);
btTransform colliderPose(const Collider& collider);
btTransform relativeTo(const BodyProxy& body, const Collider& collider);

Vector3 linearFactor(RigidbodyConstraints constraints);
Vector3 angularFactor(RigidbodyConstraints constraints);

class PhysicsImpl {
  public:
    PhysicsImpl();
    PhysicsImpl(const PhysicsImpl&) = delete;
    PhysicsImpl& operator=(const PhysicsImpl&) = delete;
    ~PhysicsImpl();

    // Components join when enabled (the proxy is kept in their state) and leave through it.
    void addCollider(Collider& collider);
    void removeCollider(ColliderProxy& proxy);
    void colliderChanged(ColliderProxy& proxy, bool shape);
    void addRigidbody(Rigidbody& rigidbody);
    void removeRigidbody(BodyProxy& body);
    void rigidbodyChanged(BodyProxy& body);
    void forgetCollider(ColliderProxy& proxy);
    void forgetRigidbody(BodyProxy& body);

    void step(float dt);
    // Structural changes, then every moved object.
    void syncTransforms();
    // What every query does first.
    void prepareQuery();

    const std::vector<std::unique_ptr<World>>& worlds() const { return worlds_; }
    // Scratch space for overlap queries, kept between them.
    std::vector<const Actor*>& queryActors() { return queryActors_; }

  private:
    struct PairRecord {
        std::uint64_t key;
        ColliderProxy* a;  // the lower id
        ColliderProxy* b;
        const btPersistentManifold* manifold;
    };
    struct PendingEvent {
        enum class Type : std::uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
        Type type;
        Ref<Collider> a;
        Ref<Collider> b;
        std::uint32_t idA;
        std::uint32_t idB;
        std::uint32_t firstPoint;
        std::uint32_t pointCount;
        Vector3 relativeVelocity;  // b's velocity minus a's
        Vector3 impulse;           // on a
    };

    World& worldFor(Scene& scene);
    void dropDeadWorlds();
    void refilterIfMatrixChanged();
    void markDirty(ColliderProxy& proxy);
    void markCollidersDirty(SceneObject& object);
    void flush();
    void place(ColliderProxy& proxy);
    void detach(ColliderProxy& proxy);
    bool buildShape(ColliderProxy& proxy);
    void build(BodyProxy& body);
    void removeFromWorld(BodyProxy& body);
    BodyProxy* findOwner(SceneObject& object) const;
    void syncPlacements();
    void teleport(BodyProxy& body, const btTransform& pose);
    void moveTriggers(BodyProxy& body);
    void wake(World& world);
    void applyForces(float dt);
    void collectContacts();
    void writeBack(float dt);
    void diffPairs(std::vector<PairRecord>& current, std::vector<PairRecord>& previous,
                   bool triggers);
    void addEvent(PendingEvent::Type type, const PairRecord& pair);
    void deliver();
    void purgePairs(std::uint32_t id);

    std::vector<std::unique_ptr<World>> worlds_;
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    // Records of components out of the world, by their slot.
    std::vector<std::unique_ptr<ColliderProxy>> parkedColliders_;
    std::vector<std::unique_ptr<BodyProxy>> parkedBodies_;
    std::uint32_t nextId_ = 1;
    bool structureDirty_ = false;
    std::uint64_t matrixVersion_ = 0;

    std::vector<PairRecord> contacts_;
    std::vector<PairRecord> previousContacts_;
    std::vector<PairRecord> triggers_;
    std::vector<PairRecord> previousTriggers_;
    struct WriteEntry {
        std::size_t depth;
        std::size_t order;
        BodyProxy* body;
    };
    std::vector<WriteEntry> writeOrder_;
    std::vector<PendingEvent> events_;
    std::vector<ContactPoint> eventPoints_;
    // What deliver() works on while receivers run (events raised meanwhile go to events_), kept
    // with their capacity from step to step.
    std::vector<PendingEvent> delivering_;
    std::vector<ContactPoint> deliveringPoints_;
    std::vector<ContactPoint> flipped_;
    std::vector<Ref<Component>> receivers_;
    bool inDelivery_ = false;
    // The broadphase entries an overlap query gathers.
    std::vector<const Actor*> queryActors_;
};

}  // namespace engine::detail
