/*
 * Tells whether a character stands on the ground, walks the player's body and lets it fall at zero
 * health. The checkers store the result of their latest probe, and the mover reads that stored
 * result in its own fixed step together with the input last received through OnMove. At zero
 * health RigidbodyEnabler switches the mover off before it unfreezes the body, since otherwise the
 * mover would overwrite the velocity that the push builds up.
 */
#include "motion/character_mover.hpp"

#include <limits>

#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"

// Each fixed step the ground checker probes and the mover sets the body's horizontal velocity
// from the last input; neither adds forces per frame, so the motion is the same at any frame
// rate.

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace ReviVar::Engines::RizaDed {

void GroundChecker::onCreated() {
    capsule = getComponent<engine::CapsuleCollider>();
}

void GroundChecker::GroundCheck() {
    // While the ignore window runs the probe is skipped altogether, so ground that is still within
    // reach cannot report a landing.
    isGrounded_ = !isIgnore && CheckHit();
}

void GroundChecker::IgnoreGround(float time) {
    // A second call is dropped, not queued: with 0.2 s asked for, and 0.2 s again 0.1 s later, the
    // window still ends 0.2 s after the first call.
    if (coroutine.running()) {
        return;
    }
    coroutine = startSequence(Ignore(time));
}

engine::Sequence GroundChecker::Ignore(float time) {
    isIgnore = true;
    isGrounded_ = false;
    co_await engine::waitSeconds(time);
    // Only the flag is lifted here. The character stays airborne until the next GroundCheck probes
    // again.
    isIgnore = false;
}

}  // namespace ReviVar::Engines::RizaDed

void PlayerGroundChecker::describe(engine::FieldSetBuilder<PlayerGroundChecker>& type) {
    // The field belongs to the base class, so its address has the base's member pointer type. The
    // conversion gives the builder a pointer to a member of this class.
    float PlayerGroundChecker::*distance = &GroundChecker::grounCheckDistance;
    type.field("grounCheckDistance", distance);
}

bool PlayerGroundChecker::CheckHit() {
    engine::CapsuleCollider* body = capsule.get();
    if (!body) {
        return false;
    }
    const engine::Transform& transform = object().transform();
    const Vector3 centre = transform.transformPoint(body->center());
    // The sphere's own radius covers part of the way. For a height of 2, a radius of 0.5 and a
    // check distance of 0.1 it travels 0.6, so its lowest point ends 1.1 below the centre, which
    // is 0.1 below the capsule's bottom.
    const float distance = body->height() * 0.5f - body->radius() + grounCheckDistance;
    engine::RaycastHit hit;
    // The sweep starts inside the character's own capsule, which queries never see.
    return engine::Physics::sphereCast(centre, body->radius(), Vector3::down(), hit, distance,
                                       engine::PhysicsLayers::ALL_LAYERS,
                                       engine::QueryTriggerInteraction::Ignore);
}

void AIGroundCheck::describe(engine::FieldSetBuilder<AIGroundCheck>& type) {
    float AIGroundCheck::*distance = &GroundChecker::grounCheckDistance;
    type.field("grounCheckDistance", distance);
}

bool AIGroundCheck::CheckHit() {
    // The raised start uses up part of the ray: it reaches grounCheckDistance minus 0.1 below the
    // feet, so a length of 0.3 reaches 0.2 below them.
    const Vector3 from = object().transform().position() + Vector3{0.0f, 0.1f, 0.0f};
    return engine::Physics::raycast(from, Vector3::down(), grounCheckDistance);
}

namespace ReviVar::Engines::RizaDed {

void CharacterMover::describe(engine::FieldSetBuilder<CharacterMover>& type) {
    type.field("camera", &CharacterMover::camera)
        .field("groundChecker", &CharacterMover::groundChecker)
        .field("characterInputController", &CharacterMover::characterInputController)
        .field("targetSpeed", &CharacterMover::targetSpeed);
}

void CharacterMover::onCreated() {
    rigidbody = getComponent<engine::Rigidbody>();
    CharacterInputController* holder = characterInputController.get();
    // Asking for the controller makes it if needed, so the subscription does not depend on which
    // component is created first.
    if (holder && holder->InputController()) {
        subscribedTo_ = holder;
        moveToken_ = holder->InputController()->OnMove.subscribe(this, &CharacterMover::OnMove);
    }
}

void CharacterMover::onDestroyed() {
    if (CharacterInputController* holder = subscribedTo_.get()) {
        if (InputController* controller = holder->ExistingController()) {
            controller->OnMove.unsubscribe(moveToken_);
        }
    }
}

void CharacterMover::fixedUpdate() {
    // A move lock only skips the steering and does not stop the body. OnMove keeps updating
    // moveInput meanwhile, so unlocking resumes with the current input, not the one from before
    // the lock.
    if (CanMove()) {
        Move(moveInput);
    }
}

void CharacterMover::Move(Vector2 input) {
    // Stored ahead of the early returns, so LastInput is right in the air and while the mover is
    // off.
    lastInput_ = input;
    if (!isActiveAndEnabled()) {
        return;  // switched off (the character died): a dash ending now leaves the body alone
    }
    engine::Rigidbody* body = rigidbody.get();
    GroundChecker* ground = groundChecker.get();
    if (!body || !ground || !ground->IsGrounded()) {
        return;  // in the air the body keeps its momentum
    }
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    // There is no dead zone at this point: practically any value other than zero counts as input,
    // so a slightly deflected stick still walks slowly.
    const bool present = std::abs(input.x) > smallest || std::abs(input.y) > smallest;
    if (!present) {
        body->setVelocity({});
        return;
    }
    engine::Camera* view = camera.get();
    const engine::Transform& axes = view ? view->object().transform() : object().transform();
    // Not flattened: a camera pitched down shortens the forward part.
    const Vector3 d = axes.forward() * input.y + axes.right() * input.x;
    // The camera's pitch costs speed: looking 60 degrees down halves the horizontal part of
    // forward, so full forward input at speed 8 gives 4. The input is not normalised either; a raw
    // (1, 1) with a level camera would give about 11.3.
    body->setVelocity({d.x * targetSpeed, 0.0f, d.z * targetSpeed});
}

void CharacterMover::MultiplySpeed(float speed) {
    // Factors accumulate in targetSpeed. Halving 8 gives 4 and a later factor of 2 restores it,
    // but after a factor of 0 no later factor brings the speed back.
    targetSpeed *= speed < 0.0f ? 0.0f : speed;
}

}  // namespace ReviVar::Engines::RizaDed

void RigidbodyEnabler::describe(engine::FieldSetBuilder<RigidbodyEnabler>& type) {
    type.field("handsCamera", &RigidbodyEnabler::handsCamera);
}

void RigidbodyEnabler::onStart() {
    using ReviVar::Engines::RizaDed::HealthController;
    rigidbody = getComponent<engine::Rigidbody>();
    auto* health = getComponent<HealthController>();
    healthController = health;
    if (health && health->Health()) {
        zeroToken_ =
            health->Health()->OnZeroHealth.subscribe(this, &RigidbodyEnabler::EnableRotation);
    }
}

void RigidbodyEnabler::onDestroyed() {
    if (auto* health = healthController.get(); health && health->Health()) {
        health->Health()->OnZeroHealth.unsubscribe(zeroToken_);
    }
}

void RigidbodyEnabler::EnableRotation() {
    if (engine::Camera* camera = handsCamera.get()) {
        camera->setEnabled(false);
    }
    // The body is the physics' now: the mover stops the walk and no longer holds the body still
    // at every step.
    if (auto* mover = getComponent<ReviVar::Engines::RizaDed::CharacterMover>()) {
        mover->setEnabled(false);
    }
    if (engine::Rigidbody* body = rigidbody.get()) {
        body->setFreezeRotation(false);
        // Only the walk is stopped. The vertical velocity is kept, so a body that dies in the air
        // goes on falling.
        body->setVelocity({0.0f, body->velocity().y, 0.0f});
    }
    // A repeated call still redoes the switches above, but the push is neither restarted nor drawn
    // again.
    if (forceCooutine) {
        return;
    }
    forceCooutine = true;
    pushing_ = true;
    elapsed_ = 0.0f;
    const float first = engine::Random::range(1.0f, 2.0f);
    const float second = engine::Random::range(1.0f, 2.0f);
    // Both horizontal parts lie between 50 and 100 along the positive world axes, whichever way
    // the character faces, and there is no upward part.
    push_ = Vector3{first, 0.0f, second} * FORCE_MULTIPLAYER;
}

void RigidbodyEnabler::fixedUpdate() {
    if (!pushing_) {
        return;
    }
    // The time is tested before it is advanced, so the push can overrun by part of a step. With
    // steps of 0.125 s it acts at 0, 0.125 and 0.25 and stops at 0.375.
    if (elapsed_ >= FORCING_TIME) {
        pushing_ = false;
        return;
    }
    elapsed_ += engine::Time::fixedDeltaTime();
    if (engine::Rigidbody* body = rigidbody.get()) {
        body->addForce(push_, engine::ForceMode::Force);
    }
}
