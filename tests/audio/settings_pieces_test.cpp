/*
 * Instantiates the settings window's sliders and switches from their templates and operates them
 * as a user would, checking both the texts shown and the values stored. Each test first puts any
 * saved values into the settings store and calls ReadPrefs, because the pieces take their starting
 * state from UserSettings. After that, changes flow from the slider, mute button or toggle into
 * UserSettings and back into the label.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../engine/engine_fixture.hpp"
#include "audio/audio_slider_controller.hpp"
#include "audio/audio_switch_controller.hpp"
#include "audio/user_settings.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/device.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/game_setup.hpp"

namespace {

// The settings window's pieces as the menus will use them, from the game's own templates.
class SettingsPiecesTest : public engine::testing::EngineTest {
  protected:
    // Runs after the resources member is built but before any test body loads a piece.
    SettingsPiecesTest() { setUpGame(); }
    engine::SceneObject& piece(const std::string& name) {
        engine::SceneObject* made =
            resources.loadTemplate("Templates/Settings/" + name)->instantiate();
        EXPECT_NE(made, nullptr) << name;
        return *made;
    }
    // Takes the first text found under the piece, which the tests expect to be its caption and not
    // its value.
    static std::string labelOf(engine::SceneObject& object) {
        return object.getComponentInChildren<engine::Text>()->text();
    }
    engine::ScopedLogCapture capture;
    engine::Resources resources{*runtime, ARENA_CONTENT_DIR};
};

TEST_F(SettingsPiecesTest, TheVolumeSlidersSetTheVolumesAndMute) {
    // Set before the pieces are created, so their captions come up in German from the start.
    engine::Device::setLanguageOverride(engine::SystemLanguage::German);
    UserSettings::ReadPrefs();
    engine::SceneObject& music = piece("MusicVolumeSlider");
    engine::SceneObject& sound = piece("SoundVolumeSlider");
    frames(1);
    EXPECT_EQ(labelOf(music), "Musiklautstärke");
    EXPECT_EQ(labelOf(sound), "Effektlautstärke");
    EXPECT_EQ(UserSettings::MusicVolume(), 1.0f);
    EXPECT_EQ(UserSettings::SoundVolume(), 1.0f);

    engine::Slider* slider = sound.getComponentInChildren<engine::Slider>();
    slider->setValue(0.7f);
    EXPECT_FLOAT_EQ(UserSettings::SoundVolume(), 0.7f);
    engine::Button* mute = sound.getComponentInChildren<engine::Button>();
    // The mute button works both ways: the first press sets the volume to 0, the second brings
    // back the 0.7 from before.
    mute->press();
    EXPECT_EQ(UserSettings::SoundVolume(), 0.0f);
    mute->press();
    EXPECT_FLOAT_EQ(UserSettings::SoundVolume(), 0.7f);
    // The two sliders are independent: muting the effects leaves the music at full volume.
    EXPECT_EQ(UserSettings::MusicVolume(), 1.0f);
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

// Each volume slider shows its position beside it, in the look of the window's other values, and
// the words follow the slider however it moves: the saved position at start, a drag, the mute
// button and back.
TEST_F(SettingsPiecesTest, TheVolumeSlidersShowTheirValueAsTheyMove) {
    // The value goes into the store and not through the setter, so the slider's starting position
    // proves that a saved volume is read.
    engine::Settings::instance().setFloat("MusicVolume", 0.35f);
    UserSettings::ReadPrefs();
    engine::SceneObject& music = piece("MusicVolumeSlider");
    engine::SceneObject& sound = piece("SoundVolumeSlider");
    frames(1);
    const auto shown = [](engine::SceneObject& row) {
        engine::SceneObject* value = row.findChild("Value");
        engine::Text* label = value ? value->getComponent<engine::Text>() : nullptr;
        return label ? label->text() : std::string("(no value label)");
    };
    EXPECT_EQ(shown(music), "35%");
    EXPECT_EQ(shown(sound), "100%");
    engine::Text* label = sound.findChild("Value")->getComponent<engine::Text>();
    EXPECT_EQ(label->fontSize(), 32);
    EXPECT_EQ(label->alignment(), engine::TextAnchor::MiddleRight);

    engine::Slider* slider = sound.getComponentInChildren<engine::Slider>();
    // 0.704 is 70.4 percent and is shown as 70; after muting and unmuting the same text must
    // return.
    slider->setValue(0.704f);
    EXPECT_EQ(shown(sound), "70%");
    engine::Button* mute = sound.getComponentInChildren<engine::Button>();
    mute->press();
    EXPECT_EQ(shown(sound), "0%");
    mute->press();
    EXPECT_EQ(shown(sound), "70%");
    EXPECT_EQ(shown(music), "35%");
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);

    // The text is the nearest whole percent, held between 0 and 100: 0.004 is 0.4 percent and
    // gives 0, 0.006 gives 1, and 0.555 gives 56. Values outside the range are clamped, and one
    // that is not a number is shown as 0.
    const struct {
        float volume;
        const char* text;
    } formats[] = {{0.0f, "0%"},   {0.004f, "0%"}, {0.006f, "1%"}, {0.555f, "56%"},
                   {1.0f, "100%"}, {1.5f, "100%"}, {-0.2f, "0%"},  {std::nanf(""), "0%"}};
    for (const auto& f : formats) {
        EXPECT_EQ(AudioSliderController::Format(f.volume), f.text) << f.volume;
    }
}

TEST_F(SettingsPiecesTest, TheSwitchesShowAndSetTheSettings) {
    // Music is saved as off while nothing is set here for sound, so one switch has to start off
    // and the other on by default.
    engine::Settings::instance().setInt("music", 0);
    UserSettings::ReadPrefs();
    engine::SceneObject& music = piece("MusicSwitch");
    engine::SceneObject& sound = piece("SoundSwitch");
    frames(1);
    EXPECT_EQ(labelOf(music), "Music");
    EXPECT_EQ(labelOf(sound), "Sound effects");
    engine::Toggle* musicToggle = music.getComponentInChildren<engine::Toggle>();
    engine::Toggle* soundToggle = sound.getComponentInChildren<engine::Toggle>();
    EXPECT_FALSE(musicToggle->isOn());
    EXPECT_TRUE(soundToggle->isOn());
    // Each switch is turned to the opposite of its start, so a pair wired to each other's setting
    // would not pass.
    musicToggle->setIsOn(true);
    soundToggle->setIsOn(false);
    EXPECT_TRUE(UserSettings::IsMusicEnabled());
    EXPECT_FALSE(UserSettings::IsSoundEnabled());
    // The fallback of -1 differs from the stored 0, so a key that was never written would fail the
    // check.
    EXPECT_EQ(engine::Settings::instance().getInt("sound", -1), 0);
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

}  // namespace
