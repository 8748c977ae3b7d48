/*
 * Checks how sounds are chosen by name, played flat or at a place, repeated as footsteps, and
 * cleaned up afterwards. Clips of known length are made first and then the player, and the tests
 * step frames and read the voices, the one-shot count and the live positioned sources. The later
 * tests work on single sound objects and clip players, which start, loop and remove themselves as
 * frames pass. A voice no older than one frame counts as newly started.
 */
#include "audio/sound_player.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "audio/custom_audio_source.hpp"
#include "audio/step_sound_player.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "players_fixture.hpp"

namespace {

using audio_testing::PlayersTest;

class SoundPlayerTest : public PlayersTest {
  protected:
    // Everything is set while the object is inactive, so the player wakes with its source and
    // template in place. The source must not start on its own, and the preferences are read again
    // so each test begins from the stored values.
    SoundPlayer& player() {
        resources();
        engine::SceneObject& object = main.createObject("Sounds");
        object.setActive(false);
        object.addComponent<engine::AudioSource>().setPlayOnAwake(false);
        auto& made = object.addComponent<SoundPlayer>();
        made.CustomSource = templateAt("Templates/Positioned");
        object.setActive(true);
        UserSettings::ReadPrefs();
        return made;
    }
    // Counts the positioned sounds still alive; it drops back to 0 once finished ones have removed
    // themselves.
    std::size_t positioned() const {
        return runtime->findObjectsOfType<CustomAudioSource>().size();
    }
};

TEST_F(SoundPlayerTest, ANameWithoutItsOwnClipPlaysAVariant) {
    clip("Sounds/step_a", 0.1f);
    clip("Sounds/step_b", 0.1f);
    clip("Sounds/click", 0.1f);
    player();
    std::set<std::string> heardNames;
    // The pick is random, so it is repeated: with two variants equally likely, 60 draws that miss
    // one of them are practically impossible.
    for (int i = 0; i < 60; ++i) {
        heardNames.insert(SoundPlayer::Find("step")->name);
    }
    EXPECT_EQ(heardNames, (std::set<std::string>{"step_a", "step_b"}));
    EXPECT_EQ(SoundPlayer::Find("click")->name, "click");
    heardNames.clear();
    for (int i = 0; i < 90; ++i) {
        heardNames.insert(SoundPlayer::Find("thunder")->name);
    }
    EXPECT_EQ(heardNames.size(), 3u);  // no key contains it: any clip may play
}

TEST_F(SoundPlayerTest, FlatAndPositionedSoundsFollowTheSoundSwitch) {
    clip("Sounds/click", 0.25f);
    SoundPlayer& made = player();
    UserSettings::SetSoundVolume(0.5f);
    made.PlayClick();
    EXPECT_EQ(audio->oneShotCount(), 1u);
    engine::AudioSource* source = made.Play3D("click", {1, 2, 3}, 0.5f, 1.0f);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->transform().position(), (engine::Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_FLOAT_EQ(source->spatialBlend(), 1.0f);
    frames(1);
    EXPECT_TRUE(source->isPlaying());
    // The clip lasts 15 frames and the object stays 60 more, 75 in all; with the frame above, 81
    // have run by the check.
    frames(60 + 20);  // the clip's length and a second later it is gone
    EXPECT_EQ(positioned(), 0u);

    UserSettings::SetSoundEnabled(false);
    made.PlayClick();
    // The first click ended long ago, so a count of 0 here means the click made with sound off
    // never started.
    frames(30);
    EXPECT_EQ(audio->oneShotCount(), 0u);
    EXPECT_EQ(made.Play3D("click", {}, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(positioned(), 0u);
}

TEST_F(SoundPlayerTest, NothingToPlayIsNoCrashAndAtMostOneError) {
    // No clip was created for this test, so the lookup has nothing even to fall back on. That is a
    // quiet case: null and no error.
    SoundPlayer& empty = player();
    empty.Play("click");
    EXPECT_EQ(empty.Play3D("step", {}, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(audio->oneShotCount(), 0u);
    EXPECT_EQ(log().count(engine::LogSeverity::Error), 0u) << logged();
}

TEST_F(SoundPlayerTest, AClipWithoutSoundPlaysNothingAndSaysSoOnce) {
    clip("Sounds/silent", 0.0f);
    SoundPlayer& made = player();
    // Ten requests in all, five flat and five positioned, must share a single error.
    for (int i = 0; i < 5; ++i) {
        made.Play("silent");
        EXPECT_EQ(made.Play3D("silent", {}, 1.0f, 1.0f), nullptr);
    }
    EXPECT_EQ(positioned(), 0u);
    EXPECT_EQ(log().count(engine::LogSeverity::Error), 1u) << logged();
}

TEST_F(SoundPlayerTest, FootstepsSoundEveryStepWhileMovingFastEnough) {
    clip("Sounds/step_1", 0.1f);
    clip("Sounds/step_2", 0.1f);
    player();
    engine::SceneObject& character = main.createObject("Character");
    character.setActive(false);
    auto& body = character.addComponent<engine::Rigidbody>();
    // Both components are added before the character is activated, so the step player finds the
    // body when it wakes.
    auto& steps = character.addComponent<StepSoundPlayer>();
    character.setActive(true);

    // Each step is a positioned sound whose voice starts playing in the frame it is made.
    std::vector<double> stepTimes;
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            frames(1);
            for (const engine::Voice& voice : heard().voices) {
                // A voice in its first frame is at most one frame old, and the extra one percent
                // absorbs rounding. One frame later it is too old to match, so each step is
                // counted once.
                if (voice.time <= FRAME * 1.01f) {
                    stepTimes.push_back(engine::Time::time());
                }
            }
        }
    };
    // The speed is the length of the vector: the root of 0.01 + 0.0225 is about 0.18, just under
    // the limit.
    body.setVelocity({0.1f, 0, 0.15f});  // slower than 0.2 m/s: no steps
    run(1.0f);
    EXPECT_TRUE(stepTimes.empty());
    body.setVelocity({0, 0, 2.0f});
    run(2.0f);
    ASSERT_GE(stepTimes.size(), 5u);
    for (std::size_t i = 1; i < stepTimes.size(); ++i) {
        // Steps can start only on a frame, so a gap may differ from the step length by a frame or
        // so.
        EXPECT_NEAR(stepTimes[i] - stepTimes[i - 1], StepSoundPlayer::STEP_DURATION, 1.5 * FRAME);
    }
    // The body keeps its speed of 2 m/s, so the silence that follows comes from the pause and not
    // from standing still.
    steps.Pause();
    const std::size_t before = stepTimes.size();
    run(1.0f);
    EXPECT_EQ(stepTimes.size(), before);
    steps.Play();
    run(1.0f);
    EXPECT_GT(stepTimes.size(), before);
}

TEST_F(SoundPlayerTest, AVolumeThatIsNotANumberPlaysSilently) {
    clip("Sounds/click", 0.25f);
    SoundPlayer& made = player();
    UserSettings::SetSoundVolume(std::numeric_limits<float>::infinity());
    made.PlayClick();
    engine::AudioSource* source = made.Play3D("click", {}, UserSettings::SoundVolume(), 1.0f);
    ASSERT_NE(source, nullptr);
    frames(1);
    // One voice is the flat click, the other the positioned one. Both exist, and both must come
    // out at exactly 0 despite the infinite volume.
    ASSERT_EQ(heard().voices.size(), 2u);
    for (const engine::Voice& voice : heard().voices) {
        EXPECT_EQ(voice.gain, 0.0f);
    }
}

// A sound object on its own: delayed, looping, stopped, paused and resumed.
class CustomAudioSourceTest : public SoundPlayerTest {
  protected:
    // The source has its own start switched off, so its timing is left to the CustomAudioSource.
    // The clips must have been created by the test before this call, because they are loaded here
    // by path.
    CustomAudioSource& object(float delay, bool loop) {
        engine::SceneObject& made = main.createObject("Sound");
        made.setActive(false);
        auto& source = made.addComponent<engine::AudioSource>();
        source.setPlayOnAwake(false);
        source.setClip(engine::AudioClip::load("Sounds/hum"));
        auto& behaviour = made.addComponent<CustomAudioSource>();
        behaviour.DelayedStart = delay;
        behaviour.IsCustomLoop = loop;
        behaviour.LoopInterval = 0.5f;
        behaviour.IsDestroyOnEnd = true;
        if (loop) {
            behaviour.LoopSounds = {engine::AudioClip::load("Sounds/beep")};
        }
        made.setActive(true);
        return behaviour;
    }
};

TEST_F(CustomAudioSourceTest, ADelayedStartPlaysLaterAndTheObjectGoesAfterItsClip) {
    clip("Sounds/hum", 0.5f);
    player();
    object(0.5f, false);
    // 20 frames are 0.33 s, before the half-second delay is over; 15 more bring it to 0.58 s, when
    // the clip must be running.
    frames(20);
    EXPECT_EQ(gainOf("hum"), -1.0f);
    frames(15);
    EXPECT_GE(gainOf("hum"), 0.0f);
    frames(30 + 60 + 5);  // the clip, a second, and a little
    EXPECT_EQ(positioned(), 0u);
}

TEST_F(CustomAudioSourceTest, ACustomLoopReplaysARandomLoopClip) {
    clip("Sounds/hum", 0.5f);
    clip("Sounds/beep", 0.1f);
    player();
    CustomAudioSource& looping = object(0.0f, true);
    int starts = 0;
    // 125 frames are 2.08 s, just past the fifth start at 2 s and well short of a sixth at 2.5 s.
    for (int i = 0; i < 125; ++i) {
        frames(1);
        for (const engine::Voice& voice : heard().voices) {
            // Counts only fresh voices of the loop clip, so a start of the source's own clip would
            // not be mistaken for a round of the loop.
            starts += voice.clip->name == "beep" && voice.time <= FRAME * 1.01f ? 1 : 0;
        }
    }
    EXPECT_EQ(starts, 5);  // at 0, 0.5, 1, 1.5 and 2 s
    looping.Pause();
    // One second is two loop intervals, so a loop still running while paused would have shown
    // itself.
    frames(60);
    for (const engine::Voice& voice : heard().voices) {
        EXPECT_TRUE(voice.paused);  // held where it was, and no loop came round
    }
    looping.Resume();
    frames(1);
    ASSERT_EQ(heard().voices.size(), 1u);
    EXPECT_FALSE(heard().voices[0].paused);
    // Resuming starts a clip from its beginning; it does not carry on from where the held voice
    // had stopped.
    EXPECT_LE(heard().voices[0].time, FRAME * 1.01f);
    looping.Stop();
    frames(1);
    EXPECT_EQ(positioned(), 0u);
}

TEST_F(CustomAudioSourceTest, AClipPlayerSoundsWhenCreatedAndWhenActivated) {
    clip("Sounds/hum", 0.5f);
    player();
    engine::SceneObject& made = main.createObject("Chest");
    made.setActive(false);
    auto& clipPlayer = made.addComponent<CustomAudioClip3DPlayer>();
    clipPlayer.audioClip = engine::AudioClip::load("Sounds/hum");
    clipPlayer.playOnEnable = true;
    made.setActive(true);
    frames(1);
    EXPECT_EQ(positioned(), 1u);
    made.setActive(false);
    made.setActive(true);
    frames(1);
    // The first sound lasts 0.5 s and its object longer still, so after two frames both are
    // present and the second activation can be counted.
    EXPECT_EQ(positioned(), 2u);
}

TEST_F(CustomAudioSourceTest, APooledClipPlayerSoundsOnlyWhenHandedOutAndWhereItWasPut) {
    clip("Sounds/hum", 0.5f);
    player();
    engine::SceneObject& made = main.createObject("Blast");
    made.setActive(false);
    auto& clipPlayer = made.addComponent<CustomAudioClip3DPlayer>();
    clipPlayer.audioClip = engine::AudioClip::load("Sounds/hum");
    clipPlayer.playOnEnable = true;
    // Both triggers are set, yet being handed out must give one sound and not two.
    clipPlayer.playOnAwake = true;
    // Made and put away at once, as a pool makes its copies.
    made.setActive(true);
    made.setActive(false);
    frames(1);
    EXPECT_EQ(positioned(), 0u);
    // Handed out active, then placed by the caller, as a pool's objects are.
    made.setActive(true);
    made.transform().setPosition({4.0f, 0.5f, -2.0f});
    // The sound is made during the frame and not at activation. That is why a copy put away again
    // stays silent, and why a position set after activation is the one used.
    frames(1);
    const auto sounds = runtime->findObjectsOfType<CustomAudioSource>();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->transform().position(), (engine::Vector3{4.0f, 0.5f, -2.0f}));
}

}  // namespace
