#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/sequence.hpp"
#include "engine/physics/rigidbody.hpp"
#include "motion/grounded.hpp"

// Footsteps: while the character's body moves faster than MIN_SPEED on the ground, a "step"
// variant sounds at `sorce` every STEP_DURATION seconds of game time.
class StepSoundPlayer : public engine::Component {
  public:
    StepSoundPlayer() = default;

    static constexpr float STEP_DURATION = 0.35f;
    static constexpr const char* STEP = "step";
    static constexpr float MIN_SPEED = 0.2f;

    engine::Ref<engine::SceneObject> sorce;
    // The object whose component implements IGrounded (the character's own object when unset);
    // without such a component the character counts as grounded.
    engine::Ref<engine::SceneObject> groundChecker;
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::SequenceHandle stepCoroutine;
    bool isPaused = false;

    void Play();
    void Pause();

    static void describe(engine::FieldSetBuilder<StepSoundPlayer>& type);

  protected:
    void onCreated() override;
    void onStart() override;

  private:
    bool Moving() const;
    engine::Sequence Steps();
};

// Plays a clip where its object is when created and/or each time the object is activated. The
// sound waits for the frame's update, so that it plays where whoever activated the object put it
// (a pool hands out an active object, then the caller places it) and a copy a pool makes and puts
// away at once plays nothing.
class CustomAudioClip3DPlayer : public engine::Component {
  public:
    CustomAudioClip3DPlayer() = default;

    std::shared_ptr<const engine::AudioClip> audioClip;
    bool playOnEnable = false;
    bool playOnAwake = false;

    static void describe(engine::FieldSetBuilder<CustomAudioClip3DPlayer>& type);

  protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void update() override;

  private:
    void PlayHere();
    void SetClipPath(std::string path);
    const std::string& ClipPath() const { return clipPath_; }

    std::string clipPath_;
    int pending_ = 0;  // plays due at the next update
};
