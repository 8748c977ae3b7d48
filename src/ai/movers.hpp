#pragma once

#include "ai/ai_character_mover.hpp"
#include "ai/points.hpp"
#include "ai/target_checker.hpp"
#include "combat/health.hpp"
#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/result.hpp"
#include "engine/core/sequence.hpp"

class Lobby;

// The pause between two strafe destinations is drawn from [minTime, maxTime] seconds.
class StrafeConfig {
  public:
    float minTime = 1.0f;
    float maxTime = 3.0f;

    float MinTime() const { return minTime; }
    float MaxTime() const { return maxTime; }
    // 0 <= minTime <= maxTime and maxTime > 0: a zero pause would pick a point every frame.
    engine::Result<void> validate() const;

    static void describe(engine::FieldSetBuilder<StrafeConfig>& type);
};

// Walks from waypoint to waypoint while the target is out of sight.
class PatrolMover : public ReviVar::Engines::RizaDed::AICharacterMover,
                    public ReviVar::Engines::RizaDed::IPatrolled {
  public:
    PatrolMover() = default;

    bool Condition() override;
    void Enable() override;
    void Disable() override;
    void Move() override;
    // Only while enabled: a waypoint reached under another mover leaves the old target.
    void SetTarget(engine::SceneObject* target) override;

    static void describe(engine::FieldSetBuilder<PatrolMover>& type);

  protected:
    void onCreated() override;
    void onStart() override;

  private:
    // Arrived without passing through the trigger, or the destination was refused: the next one.
    void MoveOn();

    engine::Ref<TargetChecker> targetChecker_;
    engine::Ref<ReviVar::Engines::RizaDed::WaypointsController> waypoints_;
    bool destinationFailed_ = false;
};

// Runs to a hiding point while health is low, and waits there unseen; seen, it gives up, and as
// the forced mover takes over again at once, heading for another point.
class HideMover : public ReviVar::Engines::RizaDed::AICharacterMover, public IHideble {
  public:
    HideMover() = default;

    float lowHP = 40.0f;

    bool IsHide() const { return isHide_; }
    bool Waiting() const { return waiting_; }

    bool Condition() override;
    void Enable() override;
    void Disable() override;
    void Move() override;
    // Ignored while the mover is not running: a patrolling bot only passes the point.
    void Hide() override;

    static void describe(engine::FieldSetBuilder<HideMover>& type);

  protected:
    void onCreated() override;
    void onStart() override;

  private:
    engine::Sequence WaitPlayer();
    void HeadForPoint();

    engine::Ref<ReviVar::Engines::RizaDed::HealthController> healthController_;
    engine::Ref<HidePointController> hidePointController_;
    engine::Ref<TargetChecker> targetChecker_;
    engine::SequenceHandle waitPlayer;
    bool isHide_ = false;
    bool waiting_ = false;
    bool destinationFailed_ = false;
};

// Moves around random points near the bot while facing the nearest enemy, while the target is in
// sight; the body does not turn with the path, so the animator strafes.
class StrafeMover : public ReviVar::Engines::RizaDed::AICharacterMover {
  public:
    StrafeMover() = default;

    static constexpr float STRAFE_DISTANCE = 10.0f;
    static constexpr const char* STRAFE_ANIMATIONS = "Strafed";

    engine::AssetRef<const StrafeConfig> config;

    // How many destinations the strafe has picked since the mover was made.
    int Picks() const { return picks_; }

    bool Condition() override;
    void Enable() override;
    void Disable() override;
    void Move() override;

    static void describe(engine::FieldSetBuilder<StrafeMover>& type);

  protected:
    void onCreated() override;
    void onStart() override;

  private:
    engine::Sequence Strafe();

    engine::Ref<TargetChecker> targetChecker_;
    engine::Ref<Lobby> lobby_;
    engine::SequenceHandle strafe;
    int picks_ = 0;
};
