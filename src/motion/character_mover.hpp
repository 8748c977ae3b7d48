#pragma once

#include "combat/health.hpp"
#include "engine/animation/animator.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/math/vector.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "motion/character_input_controller.hpp"
#include "motion/grounded.hpp"

// Every character template stands with its object's origin at its feet; its capsule's centre is
// half the capsule's height above them. The ground probes below start from that convention.

namespace ReviVar::Engines::RizaDed {

// Whether the character stands on something, renewed every fixed step.
class GroundChecker : public engine::Component, public IGrounded {
  public:
    GroundChecker() = default;

    // Probe length below the character, in units.
    float grounCheckDistance = 0.1f;

    bool IsGrounded() const override { return isGrounded_; }
    void SetIsGrounded(bool grounded) { isGrounded_ = grounded; }
    bool IsIgnoring() const { return isIgnore; }

    void GroundCheck();
    // Reports airborne for `time` seconds of game time; a call while a window runs does not
    // extend it.
    void IgnoreGround(float time);

  protected:
    virtual bool CheckHit() = 0;
    void onCreated() override;
    void fixedUpdate() override { GroundCheck(); }

    engine::Ref<engine::CapsuleCollider> capsule;

  private:
    engine::Sequence Ignore(float time);

    engine::SequenceHandle coroutine;
    bool isIgnore = false;
    bool isGrounded_ = false;
};

}  // namespace ReviVar::Engines::RizaDed

// The player's probe: a sphere of the capsule's radius swept down from the capsule's centre to
// grounCheckDistance below its bottom, against every layer, triggers ignored.
class PlayerGroundChecker : public ReviVar::Engines::RizaDed::GroundChecker {
  public:
    PlayerGroundChecker() = default;
    static void describe(engine::FieldSetBuilder<PlayerGroundChecker>& type);

  protected:
    bool CheckHit() override;
};

// A bot's probe: a ray from 0.1 above its feet, grounCheckDistance long.
class AIGroundCheck : public ReviVar::Engines::RizaDed::GroundChecker {
  public:
    AIGroundCheck() = default;
    static void describe(engine::FieldSetBuilder<AIGroundCheck>& type);

  protected:
    bool CheckHit() override;
};

namespace ReviVar::Engines::RizaDed {

// Steers the player's body each fixed step: full speed along the camera's axes on the ground, a
// dead stop without input on the ground, and nothing in the air.
class CharacterMover : public engine::Component {
  public:
    CharacterMover() = default;

    engine::Ref<engine::Camera> camera;
    engine::Ref<GroundChecker> groundChecker;
    engine::Ref<CharacterInputController> characterInputController;
    float targetSpeed = 8.0f;

    engine::Vector2 LastInput() const { return lastInput_; }
    void SetLastInput(engine::Vector2 input) { lastInput_ = input; }
    bool CanMove() const { return !moveLocked_; }
    void SetCanMove(bool canMove) { moveLocked_ = !canMove; }
    engine::Vector2 MoveInput() const { return moveInput; }

    void Move(engine::Vector2 input);
    // A negative factor counts as 0.
    void MultiplySpeed(float speed);
    void LockMove() { SetCanMove(false); }
    void UnlockMove() { SetCanMove(true); }

    static void describe(engine::FieldSetBuilder<CharacterMover>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;
    void fixedUpdate() override;

  private:
    void OnMove(engine::Vector2 input) { moveInput = input; }

    engine::Vector2 lastInput_;
    // Kept inverted, so that CanMove starts true in the original and in copies.
    bool moveLocked_ = false;
    engine::Vector2 moveInput;
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Subscription moveToken_ = 0;
    engine::Ref<CharacterInputController> subscribedTo_;
};

}  // namespace ReviVar::Engines::RizaDed

// Lets the player's body fall over when its health runs out: the mover off and the walk stopped,
// rotation unfrozen, a push for FORCING_TIME seconds applied in fixed steps, the hands' camera
// off. The push topples the 10 kg body, turning about its centre of mass, within a second and
// leaves it lying within a metre and a half of where it stood.
class RigidbodyEnabler : public engine::Component {
  public:
    static constexpr float FORCING_TIME = 0.3f;
    static constexpr float FORCE_MULTIPLAYER = 50.0f;

    RigidbodyEnabler() = default;

    engine::Ref<engine::Camera> handsCamera;

    void EnableRotation();
    bool Pushing() const { return pushing_; }

    static void describe(engine::FieldSetBuilder<RigidbodyEnabler>& type);

  protected:
    void onStart() override;
    void onDestroyed() override;
    void fixedUpdate() override;

  private:
    engine::Ref<ReviVar::Engines::RizaDed::HealthController> healthController;
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Subscription zeroToken_ = 0;
    bool forceCooutine = false;  // the push has started (it runs at most once)
    bool pushing_ = false;
    float elapsed_ = 0.0f;
    engine::Vector3 push_;
};
