// Footsteps: a sequence that forever waits until the body moves fast enough on the ground, sounds
// one step (unless paused), then waits a step's length. The clip player sounds its clip at its
// object's place when created and on activation, as its flags say, in the update that follows.
#include "audio/step_sound_player.hpp"

#include "audio/sound_player.hpp"
#include "audio/user_settings.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/transform.hpp"

void StepSoundPlayer::describe(engine::FieldSetBuilder<StepSoundPlayer>& type) {
    type.field("sorce", &StepSoundPlayer::sorce)
        .field("groundChecker", &StepSoundPlayer::groundChecker);
}

// Without a rigidbody the reference stays null, Moving is false from then on, and no step sounds.
void StepSoundPlayer::onCreated() {
    rigidbody = engine::Ref<engine::Rigidbody>(object().getComponent<engine::Rigidbody>());
}

void StepSoundPlayer::onStart() {
    stepCoroutine = startSequence(Steps());
}

// Starts the sequence only if none is running, so repeated calls do not double the steps.
void StepSoundPlayer::Play() {
    isPaused = false;
    if (!stepCoroutine.running()) {
        stepCoroutine = startSequence(Steps());
    }
}

// The sequence keeps running and timing silent steps, so after Play the next sound can come up to
// STEP_DURATION later.
void StepSoundPlayer::Pause() {
    isPaused = true;
}

bool StepSoundPlayer::Moving() const {
    const engine::Rigidbody* body = rigidbody.get();
    // Uses the full velocity, vertical part included; a speed of exactly 0.2 counts as standing.
    if (!body || body->velocity().magnitude() <= MIN_SPEED) {
        return false;
    }
    const engine::SceneObject* holder = groundChecker.get() ? groundChecker.get() : &object();
    const IGrounded* ground = holder->getComponent<IGrounded>();
    return !ground || ground->IsGrounded();
}

// Steady running sounds at about 0, 0.35 and 0.70 seconds. Movement is not looked at during the
// wait, so a short stop between two steps goes unnoticed.
engine::Sequence StepSoundPlayer::Steps() {
    for (;;) {
        co_await engine::waitUntil([this] { return Moving(); });
        if (!isPaused) {
            if (SoundPlayer* player = SoundPlayer::Instance()) {
                const engine::SceneObject* at = sorce.get();
                const engine::Vector3 position =
                    at ? at->transform().position() : transform().position();
                player->Play3D(STEP, position, UserSettings::SoundVolume(), 1.0f);
            }
        }
        // Outside both tests, so a paused step or a missing player also waits, and the loop cannot
        // spin without yielding.
        co_await engine::waitSeconds(STEP_DURATION);
    }
}

void CustomAudioClip3DPlayer::describe(engine::FieldSetBuilder<CustomAudioClip3DPlayer>& type) {
    type.property("audioClip", &CustomAudioClip3DPlayer::SetClipPath,
                  &CustomAudioClip3DPlayer::ClipPath)
        .field("playOnEnable", &CustomAudioClip3DPlayer::playOnEnable)
        .field("playOnAwake", &CustomAudioClip3DPlayer::playOnAwake);
}

// Loads at once; an empty path clears the clip, and PlayHere then does nothing.
void CustomAudioClip3DPlayer::SetClipPath(std::string path) {
    clipPath_ = std::move(path);
    audioClip = clipPath_.empty() ? nullptr : engine::AudioClip::load(clipPath_);
}

// Counted apart from onEnabled: with both flags set and both calls made before the first update,
// pending_ is 2 and the clip plays twice in that update.
void CustomAudioClip3DPlayer::onCreated() {
    if (playOnAwake) {
        ++pending_;
    }
}

void CustomAudioClip3DPlayer::onEnabled() {
    if (playOnEnable) {
        ++pending_;
    }
}

void CustomAudioClip3DPlayer::onDisabled() {
    pending_ = 0;
}

void CustomAudioClip3DPlayer::update() {
    for (; pending_ > 0; --pending_) {
        PlayHere();
    }
}

void CustomAudioClip3DPlayer::PlayHere() {
    if (SoundPlayer* player = SoundPlayer::Instance(); player && audioClip) {
        player->Play3D(audioClip, transform().position(), UserSettings::SoundVolume(), 1.0f);
    }
}
