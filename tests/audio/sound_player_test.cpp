#include "audio/sound_player.hpp"

#include <gtest/gtest.h>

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
    frames(60 + 20);  // the clip's length and a second later it is gone
    EXPECT_EQ(positioned(), 0u);

    UserSettings::SetSoundEnabled(false);
    made.PlayClick();
    frames(30);
    EXPECT_EQ(audio->oneShotCount(), 0u);
    EXPECT_EQ(made.Play3D("click", {}, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(positioned(), 0u);
}

TEST_F(SoundPlayerTest, NothingToPlayIsNoCrashAndAtMostOneError) {
    SoundPlayer& empty = player();
    empty.Play("click");
    EXPECT_EQ(empty.Play3D("step", {}, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(audio->oneShotCount(), 0u);
    EXPECT_EQ(log().count(engine::LogSeverity::Error), 0u) << logged();
}

TEST_F(SoundPlayerTest, AClipWithoutSoundPlaysNothingAndSaysSoOnce) {
    clip("Sounds/silent", 0.0f);
    SoundPlayer& made = player();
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
    auto& steps = character.addComponent<StepSoundPlayer>();
    character.setActive(true);

    // Each step is a positioned sound whose voice starts playing in the frame it is made.
    std::vector<double> stepTimes;
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            frames(1);
            for (const engine::Voice& voice : heard().voices) {
                if (voice.time <= FRAME * 1.01f) {
                    stepTimes.push_back(engine::Time::time());
                }
            }
        }
    };
    body.setVelocity({0.1f, 0, 0.15f});  // slower than 0.2 m/s: no steps
    run(1.0f);
    EXPECT_TRUE(stepTimes.empty());
    body.setVelocity({0, 0, 2.0f});
    run(2.0f);
    ASSERT_GE(stepTimes.size(), 5u);
    for (std::size_t i = 1; i < stepTimes.size(); ++i) {
        EXPECT_NEAR(stepTimes[i] - stepTimes[i - 1], StepSoundPlayer::STEP_DURATION, 1.5 * FRAME);
    }
    steps.Pause();
    const std::size_t before = stepTimes.size();
    run(1.0f);
    EXPECT_EQ(stepTimes.size(), before);
    steps.Play();
    run(1.0f);
    EXPECT_GT(stepTimes.size(), before);
}

}  // namespace
