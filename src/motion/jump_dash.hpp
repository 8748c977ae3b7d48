#pragma once

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/result.hpp"
#include "engine/core/sequence.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/image.hpp"
#include "motion/character_input_controller.hpp"
#include "motion/character_mover.hpp"

namespace ReviVar::Engines::RizaDed {

// The dash's numbers, authored; the defaults are a dash that changes nothing.
class DashConfig {
  public:
    float speedMultplayer = 1.0f;
    float duration = 0.0f;
    float couldown = 1.0f;

    float SpeedMultiplayer() const { return speedMultplayer; }
    float Duraton() const { return duration; }
    float Cooldown() const { return couldown; }

    // A factor of 0 or less would stop the player dead (and its inverse is no number); a
    // cooldown of 0 would let dashes chain every frame.
    engine::Result<void> validate() const;

    static void describe(engine::FieldSetBuilder<DashConfig>& type);
};

class CharacterDasher;

// The jump: an upward impulse at the press, only on the ground and not while dashing.
class CharacterJumper : public engine::Component {
  public:
    static constexpr float GROUND_IGNORE_TIME = 0.2f;

    CharacterJumper() = default;

    engine::Ref<CharacterInputController> characterInputController;
    engine::Ref<CharacterDasher> characterDasher;
    engine::Ref<GroundChecker> groundChecker;
    float jumpForce = 60.0f;

    bool IsJuming() const { return isJuming_; }
    void SetIsJuming(bool jumping) { isJuming_ = jumping; }

    void SetJump(bool isJump);
    void Jump();

    static void describe(engine::FieldSetBuilder<CharacterJumper>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    engine::Ref<engine::Rigidbody> rigidbody;
    bool isJuming_ = false;
    engine::Subscription token_ = 0;
    engine::Ref<CharacterInputController> subscribedTo_;
};

// The dash: the mover's speed multiplied for a while, then a cooldown.
class CharacterDasher : public engine::Component {
  public:
    CharacterDasher() = default;

    // Raised when a cooldown starts, with its length in seconds (before OnDash).
    engine::Event<float> OnStartCooldown;
    // Raised when a dash starts, with its duration in seconds.
    engine::Event<float> OnDash;

    engine::Ref<CharacterInputController> characterInputController;
    engine::Ref<CharacterMover> characterMover;
    engine::AssetRef<const DashConfig> dashConfig;
    engine::Ref<GroundChecker> groundChecker;

    bool IsDashing() const { return isDashing_; }
    void SetIsDashing(bool dashing) { isDashing_ = dashing; }
    bool CoolingDown() const { return cooldown.running(); }

    void TryDash();

    static void describe(engine::FieldSetBuilder<CharacterDasher>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    engine::Sequence Cooldown(float time);
    engine::Sequence Dashing(float time, float factor);

    engine::SequenceHandle cooldown;
    engine::SequenceHandle dashinCoroutine;
    float dashFactor_ = 0.0f;
    bool isDashing_ = false;
    engine::Subscription token_ = 0;
    engine::Ref<CharacterInputController> subscribedTo_;
};

// The cooldown indicator: a filled image that empties over the cooldown.
class DashView : public engine::Component {
  public:
    DashView() = default;

    engine::Ref<engine::Image> cooldown;
    // When not authored, the first dasher of the scene.
    engine::Ref<CharacterDasher> dash;

    void ViewCooldown(float cooldownTime);

    static void describe(engine::FieldSetBuilder<DashView>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    engine::Sequence Fill(float cooldownTime);

    engine::SequenceHandle showingCooldown;
    engine::Subscription token_ = 0;
    engine::Ref<CharacterDasher> subscribedTo_;
};

}  // namespace ReviVar::Engines::RizaDed

// Keeps the player from climbing or dropping more than MAX_Y_DELTA during a dash.
class DashCrutch : public engine::Component {
  public:
    static constexpr float MAX_Y_DELTA = 0.5f;

    DashCrutch() = default;

    engine::Ref<ReviVar::Engines::RizaDed::CharacterDasher> characterDasher;

    void Crutch(float dashTime);

    static void describe(engine::FieldSetBuilder<DashCrutch>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    engine::Sequence Correct(float dashTime);

    engine::SequenceHandle correctCoroutine;
    engine::Subscription token_ = 0;
    engine::Ref<ReviVar::Engines::RizaDed::CharacterDasher> subscribedTo_;
};
