/*
 * Drives a bot's body and animator from a wanted velocity. Move and MoveWithoutTurns share Prepare
 * and Finish and differ in how they derive the turn amount and whether they rotate the object. The
 * grounded flag links the callbacks: the per-frame call sets it, then fixedUpdate acts only when
 * it is false and onAnimatorMove only when it is true. onStart has to run first, since it finds
 * the body and animator and gives the ground ray its length.
 */
#include "motion/third_person_character.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"

// Each frame: the wanted velocity, at most of length 1, goes into the bot's own space; a short
// ray finds the ground; the turn and forward amounts feed the body's extra turn and the
// animator; on the ground the animation's motion sets the velocity, in the air extra gravity
// pulls (in fixed steps) and the ray shortens while rising.

namespace ReviVar::Engines::RizaDed {

using engine::Vector3;

namespace {

// Dividing by the squared length lets the normal have any length: (1, 3, 0) on normal (0, 2, 0)
// gives 6 / 4 = 1.5, takes away (0, 3, 0) and leaves (1, 0, 0). A zero normal leaves v unchanged.
Vector3 projectOnPlane(Vector3 v, Vector3 normal) {
    const float lengthSq = Vector3::dot(normal, normal);
    if (lengthSq <= 0.0f) {
        return v;
    }
    return v - normal * (Vector3::dot(v, normal) / lengthSq);
}
}  // namespace

void ThirdPersonCharacter::describe(engine::FieldSetBuilder<ThirdPersonCharacter>& type) {
    type.field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed)
        .field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed)
        .field("m_JumpPower", &ThirdPersonCharacter::m_JumpPower)
        .field("m_GravityMultiplier", &ThirdPersonCharacter::m_GravityMultiplier)
        .field("m_RunCycleLegOffset", &ThirdPersonCharacter::m_RunCycleLegOffset)
        .field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier)
        .field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier)
        .field("m_GroundCheckDistance", &ThirdPersonCharacter::m_GroundCheckDistance);
}

void ThirdPersonCharacter::onStart() {
    engine::Animator* animator = getComponent<engine::Animator>();
    // The object's own animator wins; otherwise the first one found on a direct child is taken,
    // and deeper levels are not searched.
    for (std::size_t i = 0; !animator && i < object().childCount(); ++i) {
        animator = object().child(i).getComponent<engine::Animator>();
    }
    m_Animator = animator;
    engine::Rigidbody* body = getComponent<engine::Rigidbody>();
    m_Rigidbody = body;
    engine::CapsuleCollider* capsule = getComponent<engine::CapsuleCollider>();
    m_Capsule = capsule;
    if (capsule) {
        m_CapsuleHeight = capsule->height();
        m_CapsuleCenter = capsule->center();
    }
    if (body) {
        // Physics must not tip or spin the body, as its heading is set by the rotation in Move.
        body->setConstraints(engine::RigidbodyConstraints::FreezeRotation);
    }
    // The set length is kept because groundCheckNow_ changes with each jump and fall. Changing
    // m_GroundCheckDistance after this point has no effect on the ray.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    groundCheckNow_ = m_GroundCheckDistance;
}

Vector3 ThirdPersonCharacter::Prepare(Vector3 move) {
    // Only longer vectors are cut: a length of 3 becomes 1, while 0.5 stays and gives a slower
    // walk.
    if (move.magnitude() > 1.0f) {
        move = move.normalized();
    }
    move = object().transform().inverseTransformDirection(move);
    CheckGroundStatus();
    return move;
}

void ThirdPersonCharacter::Move(Vector3 move, bool crouch, bool jump) {
    move = Prepare(move);
    move = projectOnPlane(move, m_GroundNormal);
    // The angle to the wanted direction in radians: 0 straight ahead, about 1.57 to the right, and
    // 0 for no movement, so a bot at rest does not turn.
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;
    // With the defaults, a forward amount of 0.5 gives 180 + 180 * 0.5 = 270. The clamp keeps
    // backward movement at the stationary speed.
    const float turnSpeed = m_StationaryTurnSpeed + (m_MovingTurnSpeed - m_StationaryTurnSpeed) *
                                                        std::clamp(m_ForwardAmount, 0.0f, 1.0f);
    object().transform().rotate({0.0f, m_TurnAmount * turnSpeed * engine::Time::deltaTime(), 0.0f});
    Finish(move, crouch, jump);
}

void ThirdPersonCharacter::MoveWithoutTurns(Vector3 move, bool crouch, bool jump) {
    move = Prepare(move);
    m_TurnAmount = move.x;
    m_ForwardAmount = move.z;
    Finish(move, crouch, jump);
}

void ThirdPersonCharacter::Finish(Vector3 move, bool crouch, bool jump) {
    if (m_IsGrounded) {
        HandleGroundedMovement(crouch, jump);
    } else {
        HandleAirborneMovement();
    }
    UpdateAnimator(move);
}

void ThirdPersonCharacter::CheckGroundStatus() {
    // Starting 0.1 above the feet keeps the ray from beginning inside the ground; a length of 0.1
    // then reaches just down to the origin.
    const Vector3 from = object().transform().position() + Vector3{0.0f, 0.1f, 0.0f};
    engine::RaycastHit hit;
    if (engine::Physics::raycast(from, Vector3::down(), hit, groundCheckNow_)) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
    } else {
        m_IsGrounded = false;
        m_GroundNormal = Vector3::up();
    }
    if (engine::Animator* animator = m_Animator.get()) {
        animator->setApplyRootMotion(false);
    }
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    engine::Animator* animator = m_Animator.get();
    engine::Rigidbody* body = m_Rigidbody.get();
    // A jump asked for in another animator state is dropped, not stored for later.
    if (jump && !crouch && animator && body && animator->currentStateInfo(0).isName("Grounded")) {
        const Vector3 v = body->velocity();
        body->setVelocity({v.x, m_JumpPower, v.z});
        // Cleared at once, so that UpdateAnimator, later in the same call, already reports the bot
        // as airborne.
        m_IsGrounded = false;
        animator->setApplyRootMotion(false);
        groundCheckNow_ = 0.1f;
    }
}

void ThirdPersonCharacter::HandleAirborneMovement() {
    engine::Rigidbody* body = m_Rigidbody.get();
    const bool falling = body && body->velocity().y < 0.0f;
    // While rising, the ray ends 0.09 above the feet, so the ground just left does not count as a
    // landing. Without a body, or at a vertical speed of exactly 0, it stays short as well.
    groundCheckNow_ = falling ? m_OrigGroundCheckDistance : 0.01f;
}

void ThirdPersonCharacter::fixedUpdate() {
    engine::Rigidbody* body = m_Rigidbody.get();
    if (m_IsGrounded || !body) {
        return;
    }
    const Vector3 gravity = engine::Physics::gravity();
    // One share of gravity is subtracted as the part already acting on the body: a multiplier of 2
    // adds one more, and 1 adds nothing.
    body->addForce(gravity * m_GravityMultiplier - gravity, engine::ForceMode::Force);
}

void ThirdPersonCharacter::UpdateAnimator(Vector3 move) {
    engine::Animator* animator = m_Animator.get();
    if (!animator) {
        return;
    }
    const float dt = engine::Time::deltaTime();
    animator->setFloat("Forward", m_ForwardAmount, 0.1f, dt);
    animator->setFloat("Turn", m_TurnAmount, 0.1f, dt);
    animator->setBool("OnGround", m_IsGrounded);
    engine::Rigidbody* body = m_Rigidbody.get();
    if (!m_IsGrounded && body) {
        animator->setFloat("Jump", body->velocity().y);
    }
    float cycle = animator->currentStateInfo(0).normalizedTime + m_RunCycleLegOffset;
    // Drops the finished loops: 2.5 + 0.2 = 2.7 becomes 0.7, in the second half, so the leg value
    // is negative for a bot moving forward.
    cycle -= std::floor(cycle);
    const float leg = (cycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
    if (m_IsGrounded) {
        animator->setFloat("JumpLeg", leg);
    }
    animator->setSpeed(m_IsGrounded && move.magnitude() > 0.0f ? m_AnimSpeedMultiplier : 1.0f);
}

void ThirdPersonCharacter::StopAnimations() {
    if (engine::Animator* animator = m_Animator.get()) {
        animator->setFloat("Forward", 0.0f);
        animator->setFloat("Turn", 0.0f);
    }
}

void ThirdPersonCharacter::onAnimatorMove(engine::Animator& animator) {
    const float dt = engine::Time::deltaTime();
    engine::Rigidbody* body = m_Rigidbody.get();
    if (!m_IsGrounded || dt <= 0.0f || !body) {
        return;
    }
    // Displacement over frame time is a velocity: 0.05 in 0.02 s is 2.5. The vertical part stays
    // the body's own, so the animation does not override gravity.
    const Vector3 v = animator.deltaPosition() * (m_MoveSpeedMultiplier / dt);
    body->setVelocity({v.x, body->velocity().y, v.z});
}

}  // namespace ReviVar::Engines::RizaDed
