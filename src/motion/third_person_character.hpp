#pragma once

#include "engine/animation/animator.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "motion/grounded.hpp"

namespace ReviVar::Engines::RizaDed {

// A bot's locomotion: turns its body towards the wanted velocity, feeds its animator and, on
// the ground, lets the animation's motion set the body's velocity. Feet at the object's origin.
class ThirdPersonCharacter : public engine::Component,
                             public engine::RootMotionReceiver,
                             public IGrounded {
  public:
    static constexpr float k_Half = 0.5f;

    ThirdPersonCharacter() = default;

    float m_MovingTurnSpeed = 360.0f;
    float m_StationaryTurnSpeed = 180.0f;
    float m_JumpPower = 12.0f;
    float m_GravityMultiplier = 2.0f;
    float m_RunCycleLegOffset = 0.2f;
    float m_MoveSpeedMultiplier = 1.0f;
    float m_AnimSpeedMultiplier = 1.0f;
    float m_GroundCheckDistance = 0.1f;

    bool IsGrounded() const override { return m_IsGrounded; }
    float TurnAmount() const { return m_TurnAmount; }
    float ForwardAmount() const { return m_ForwardAmount; }
    engine::Vector3 GroundNormal() const { return m_GroundNormal; }
    float CurrentGroundCheckDistance() const { return groundCheckNow_; }

    // Called every frame with the navigation agent's desired velocity.
    void Move(engine::Vector3 move, bool crouch, bool jump);
    // The same without turning the body: "Turn" carries the sideways amount (strafing).
    void MoveWithoutTurns(engine::Vector3 move, bool crouch, bool jump);
    void StopAnimations();

    void onAnimatorMove(engine::Animator& animator) override;

    static void describe(engine::FieldSetBuilder<ThirdPersonCharacter>& type);

  protected:
    void onStart() override;
    // Extra gravity while airborne, as a force of each fixed step.
    void fixedUpdate() override;

  private:
    // Steps 1 to 3: clamp, to local space, ground check. The local move.
    engine::Vector3 Prepare(engine::Vector3 move);
    void Finish(engine::Vector3 move, bool crouch, bool jump);
    void CheckGroundStatus();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void UpdateAnimator(engine::Vector3 move);

    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0.0f;
    float groundCheckNow_ = 0.0f;
    float m_TurnAmount = 0.0f;
    float m_ForwardAmount = 0.0f;
    engine::Vector3 m_GroundNormal;
    float m_CapsuleHeight = 0.0f;
    engine::Vector3 m_CapsuleCenter;
    engine::Ref<engine::CapsuleCollider> m_Capsule;
};

}  // namespace ReviVar::Engines::RizaDed
