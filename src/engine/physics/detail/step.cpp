// Steps 2 and 3 of a fixed step: forces, Bullet's step, and the placements written back.
//
// Gathered forces, gravity and drag become a new velocity for each awake dynamic body (Bullet's
// own gravity and damping are off, so that each force mode changes velocity exactly as documented);
// pending moves teleport a dynamic body or move a kinematic one so that it pushes. Every world then
// takes one step of dt. The awake dynamic bodies are written back to their objects, parents before
// children. Bullet moves a body by its new velocity over the whole step, so a body in free flight
// is moved back by half a step's worth of acceleration (a dt^2 / 2) and follows its constant
// acceleration exactly. The whole pass is the step() at the end.
#include <algorithm>
#include <utility>

#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/bullet_convert.hpp"
#include "engine/physics/detail/physics_impl.hpp"
#include "engine/physics/physics.hpp"

namespace engine::detail {

namespace {

Vector3 scaled(Vector3 v, Vector3 factor) {
    return Vector3::scale(v, factor);
}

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

void PhysicsImpl::applyForces(float dt) {
    const Vector3 gravity = Physics::gravity();
    for (auto& entry : bodies_) {
        BodyProxy& body = *entry;
        if (!body.inWorld) {
            continue;
        }
        Rigidbody& rigidbody = *body.rigidbody;
        btRigidBody& rigid = *body.body;
        BodyState& state = rigidbody.physicsState();
        const PendingForces forces = std::exchange(state.pending, {});
        body.acceleration = Vector3::zero();
        body.touching = false;

        if (state.movePosition || state.moveRotation) {
            // Moves are of the object; Bullet holds the body's frame.
            const btTransform offset = massOffset(rigidbody);
            const btTransform now = rigid.getWorldTransform() * offset.inverse();
            const btTransform target(
                state.moveRotation ? toBullet(*state.moveRotation) : now.getRotation(),
                state.movePosition ? toBullet(*state.movePosition) : now.getOrigin());
            const btTransform targetBody = target * offset;
            state.movePosition.reset();
            state.moveRotation.reset();
            if (body.kinematic) {
                // The old placement stays as the interpolation start, so Bullet gives the body
                // the velocity of this move and it pushes what is in its way.
                rigid.setWorldTransform(targetBody);
                body.world->dynamics.updateSingleAabb(&rigid);
                moveTriggers(body);
            } else {
                teleport(body, targetBody);
            }
            setObjectPose(rigidbody.object(), target);
            body.chain.capture(rigidbody.object(), nullptr);
        }
        if (body.kinematic) {
            body.velocityBeforeSolve = fromBullet(rigid.getLinearVelocity());
            continue;
        }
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
        velocity += acceleration * dt;
        velocity += scaled(forces.force * dt * inverseMass, linear);
        velocity += scaled(forces.impulse * inverseMass + forces.velocityChange, linear);
        if (rigidbody.drag() > 0.0f) {
            velocity *= 1.0f / (1.0f + rigidbody.drag() * dt);
        }
        velocity = scaled(velocity, linear);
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
        spin = scaled(spin, angular);

        rigid.setLinearVelocity(toBullet(velocity));
        rigid.setAngularVelocity(toBullet(spin));
        body.velocityBeforeSolve = velocity;
    }
}

void PhysicsImpl::writeBack(float dt) {
    writeOrder_.clear();
    bool nested = false;
    for (auto& entry : bodies_) {
        BodyProxy& body = *entry;
        if (body.inWorld && !body.kinematic && body.body->isActive()) {
            writeOrder_.push_back({body.chain.depth(), writeOrder_.size(), &body});
            nested = nested || body.rigidbody->object().parent() != nullptr;
        }
    }
    if (nested) {
        // Parents first, so a body below another is placed relative to where its parent now is;
        // bodies of one depth keep their order. The order breaks ties, as stable_sort would
        // allocate its buffer at every step.
        std::sort(writeOrder_.begin(), writeOrder_.end(),
                  [](const WriteEntry& a, const WriteEntry& b) {
                      return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
                  });
    }
    for (const WriteEntry& entry : writeOrder_) {
        BodyProxy& body = *entry.body;
        btRigidBody& rigid = *body.body;
        if (!body.touching && !(body.acceleration == Vector3::zero())) {
            // Bullet moves by the new velocity over the whole step; taking back half of the
            // step's change makes a free flight under constant force exact.
            btTransform pose = rigid.getWorldTransform();
            pose.getOrigin() -= toBullet(body.acceleration * (0.5f * dt * dt));
            rigid.setWorldTransform(pose);
            rigid.setInterpolationWorldTransform(pose);
        }
        SceneObject& object = body.rigidbody->object();
        setObjectPose(object, rigid.getWorldTransform() * massOffset(*body.rigidbody).inverse());
        if (object.parent()) {
            body.chain.capture(object, nullptr);
        } else {
            body.chain.recaptureStart(object);
        }
        moveTriggers(body);
    }
}

void PhysicsImpl::step(float dt) {
    refilterIfMatrixChanged();
    dropDeadWorlds();
    syncTransforms();
    applyForces(dt);
    for (auto& world : worlds_) {
        world->dynamics.stepSimulation(dt, 0, dt);
    }
    collectContacts();
    writeBack(dt);
    diffPairs(triggers_, previousTriggers_, true);
    diffPairs(contacts_, previousContacts_, false);
    deliver();
}

}  // namespace engine::detail
