/*
 * Checks that the sound and music settings start from defaults, raise an event on each set and
 * keep what they are given, then drives them through the settings screen. The first tests call
 * UserSettings directly and look into the store it saves to; the later ones build a slider, its
 * controller and a mute button, and follow a value from the slider to UserSettings and the store.
 * Two sets of keys are in play: "sound_vol" and "music_vol" belong to UserSettings, while
 * "SoundVolume", "MusicVolume" and "Saved Sound Volume" serve the screen.
 */
#include "audio/user_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../engine/engine_fixture.hpp"
#include "audio/audio_slider_controller.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"

namespace {

class UserSettingsTest : public engine::testing::EngineTest {
  protected:
    engine::SettingsStore& store() { return engine::Settings::instance(); }
};

TEST_F(UserSettingsTest, AFreshInstallReadsBothOnAtHalfVolume) {
    // Until ReadPrefs runs, the sound switch reads off and the music volume zero; the defaults of
    // on and 0.5 come with that call, not with program start.
    EXPECT_FALSE(UserSettings::IsSoundEnabled());
    EXPECT_EQ(UserSettings::MusicVolume(), 0.0f);
    UserSettings::ReadPrefs();
    EXPECT_TRUE(UserSettings::IsSoundEnabled());
    EXPECT_TRUE(UserSettings::IsMusicEnabled());
    EXPECT_EQ(UserSettings::SoundVolume(), 0.5f);
    EXPECT_EQ(UserSettings::MusicVolume(), 0.5f);

    store().setInt("sound", 0);
    // Seven is neither 0 nor 1 and still reads as on, so the stored number is not compared with
    // exactly 1.
    store().setInt("music", 7);
    store().setFloat("music_vol", 0.25f);
    UserSettings::ReadPrefs();
    EXPECT_FALSE(UserSettings::IsSoundEnabled());
    EXPECT_TRUE(UserSettings::IsMusicEnabled());
    EXPECT_EQ(UserSettings::MusicVolume(), 0.25f);
}

// Switches raise before they are saved, volumes after: a listener sees the store accordingly.
TEST_F(UserSettingsTest, EachSetterRaisesOnceInItsOrder) {
    std::vector<std::string> seen;
    UserSettings::SoundChanged().subscribe(
        [&] { seen.push_back("sound saved " + std::to_string(store().getInt("sound", -1))); });
    UserSettings::MusicChanged().subscribe(
        [&] { seen.push_back("music saved " + std::to_string(store().getInt("music", -1))); });
    UserSettings::SoundVolumeChanged().subscribe([&] {
        seen.push_back("sound_vol saved " + std::to_string(store().getFloat("sound_vol", -1)));
    });
    UserSettings::MusicVolumeChanged().subscribe([&] {
        seen.push_back("music_vol saved " + std::to_string(store().getFloat("music_vol", -1)));
    });
    UserSettings::SetSoundEnabled(false);
    UserSettings::SetSoundEnabled(false);
    UserSettings::SetMusicEnabled(true);
    UserSettings::SetSoundVolume(0.25f);
    UserSettings::SetMusicVolume(0.75f);
    UserSettings::SetMusicVolume(0.75f);
    // The fallback of -1 marks a key not yet written: the first switch-off is raised with nothing
    // stored, and the repeat finds the 0 that the first one left. Setting the same value again
    // raises again, for a switch and for a volume alike, so sound and music_vol each appear twice.
    const std::vector<std::string> expected = {
        "sound saved -1",           "sound saved 0",
        "music saved -1",           "sound_vol saved 0.250000",
        "music_vol saved 0.750000", "music_vol saved 0.750000",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(store().getInt("sound", -1), 0);
    EXPECT_EQ(store().getInt("music", -1), 1);
    EXPECT_FALSE(UserSettings::IsSoundEnabled());
}

TEST_F(UserSettingsTest, VolumesAreKeptAsGiven) {
    for (float volume : {1.5f, -0.25f, std::numeric_limits<float>::infinity()}) {
        UserSettings::SetSoundVolume(volume);
        EXPECT_EQ(UserSettings::SoundVolume(), volume);
    }
    // NaN compares unequal to itself, so EXPECT_EQ would fail even on a value kept intact;
    // infinity equals itself and can stay in the loop above.
    UserSettings::SetMusicVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(UserSettings::MusicVolume()));
}

class AudioSliderTest : public UserSettingsTest {
  protected:
    struct Screen {
        engine::Slider* slider;
        AudioSliderController* controller;
        engine::Button* mute;
        engine::Image* muteImage;
    };
    // The slider's object stays inactive until type and audioButton are set, so the controller
    // does not start half configured; one frame then lets it push its volume. The Image sits
    // beside the button so that tests can read the mute state from its alpha.
    Screen screen(AudioSliderController::AudioTypes type) {
        engine::SceneObject& button = main.createObject("Mute");
        auto& image = button.addComponent<engine::Image>();
        auto& mute = button.addComponent<engine::Button>();
        engine::SceneObject& object = main.createObject("Slider");
        object.setActive(false);
        auto& slider = object.addComponent<engine::Slider>();
        auto& controller = object.addComponent<AudioSliderController>();
        controller.type = type;
        controller.audioButton = &mute;
        object.setActive(true);
        frames(1);
        return {&slider, &controller, &mute, &image};
    }
};

TEST_F(AudioSliderTest, AFreshSettingsScreenPushesFullVolume) {
    // ReadPrefs leaves both volumes at 0.5, but with nothing stored under the slider's own key the
    // screen starts at 1.0 and overwrites the sound volume. Music keeps 0.5 until its own screen
    // opens.
    UserSettings::ReadPrefs();
    std::vector<std::string> seen;
    // Records the slider's key at the moment of the raise. It already holds 1.0 in the single
    // entry expected below, so the controller saves its own value before it passes the volume on.
    UserSettings::SoundVolumeChanged().subscribe([&] {
        seen.push_back("volume " + std::to_string(UserSettings::SoundVolume()) + " slider saved " +
                       std::to_string(store().getFloat("SoundVolume", -1)));
    });
    const Screen sound = screen(AudioSliderController::AudioTypes::Sound);
    EXPECT_EQ(sound.slider->value(), 1.0f);
    EXPECT_EQ(seen, std::vector<std::string>{"volume 1.000000 slider saved 1.000000"});
    EXPECT_EQ(store().getFloat("sound_vol"), 1.0f);
    EXPECT_EQ(UserSettings::MusicVolume(), 0.5f);

    const Screen music = screen(AudioSliderController::AudioTypes::Music);
    EXPECT_EQ(UserSettings::MusicVolume(), 1.0f);
    EXPECT_EQ(store().getFloat("MusicVolume"), 1.0f);
    EXPECT_EQ(music.muteImage->color().a, 1.0f);
}

TEST_F(AudioSliderTest, TheMuteButtonRemembersAndRestoresTheVolume) {
    // In the first row 0.7 is audible, so one press remembers 0.7 and drops to 0, and the next
    // brings 0.7 back. In the second the first press restores 0.4 without touching the memory, and
    // the next mutes to 0.
    const struct {
        float before;
        float remembered;
        float afterFirst;
        float rememberedAfter;
        float afterSecond;
    } cases[] = {
        {0.7f, 0.0f, 0.0f, 0.7f, 0.7f},
        {0.005f, 0.4f, 0.4f, 0.4f, 0.0f},  // below 0.01 counts as muted already
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // a fresh install has nothing to restore
    };
    for (const auto& c : cases) {
        // Both keys are written before the screen opens, because the controller takes its starting
        // volume from the store.
        store().setFloat("Saved Sound Volume", c.remembered);
        store().setFloat("SoundVolume", c.before);
        const Screen sound = screen(AudioSliderController::AudioTypes::Sound);
        sound.mute->press();
        EXPECT_FLOAT_EQ(sound.slider->value(), c.afterFirst) << c.before;
        EXPECT_FLOAT_EQ(UserSettings::SoundVolume(), c.afterFirst) << c.before;
        EXPECT_FLOAT_EQ(store().getFloat("Saved Sound Volume"), c.rememberedAfter) << c.before;
        // The image dims on the same 0.01 threshold: a volume of 0 gives alpha 0.5, and 0.4 gives
        // 1.0.
        EXPECT_EQ(sound.muteImage->color().a, c.afterFirst >= 0.01f ? 1.0f : 0.5f);
        sound.mute->press();
        EXPECT_FLOAT_EQ(sound.slider->value(), c.afterSecond) << c.before;
        EXPECT_FLOAT_EQ(store().getFloat("SoundVolume"), c.afterSecond) << c.before;
        runtime->destroyImmediate(sound.controller->object());
        runtime->destroyImmediate(sound.mute->object());
    }
}

}  // namespace
