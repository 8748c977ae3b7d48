/*
 * Loads the shipped audio templates, spells and characters and checks that they fit together. The
 * first test instantiates both players, runs frames and looks at what they loaded and started; the
 * second mostly inspects template prototypes without creating the characters or blasts. A log
 * capture lives as long as the fixture, so the closing error counts cover everything a test
 * loaded.
 */
#include <gtest/gtest.h>

#include "../engine/engine_fixture.hpp"
#include "audio/attack_sound_player.hpp"
#include "audio/custom_music_source.hpp"
#include "audio/music_player.hpp"
#include "audio/register_audio_types.hpp"
#include "audio/sound_player.hpp"
#include "audio/step_sound_player.hpp"
#include "combat/spell_config.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/game_setup.hpp"

namespace {

// The game's own player templates over the game's own sounds and music.
class GamePlayersTest : public engine::testing::EngineTest {
  protected:
    // The component types are registered before any test body loads a template that uses them.
    GamePlayersTest() {
        engine::registerAudioTypes();
        registerGameAudioTypes();
    }
    // The audio system was built on the runtime, so it is ended by hand before the base class
    // tears down. Left to the destructor, it would outlive that step; the optional is what allows
    // ending it early.
    void TearDown() override {
        audio.reset();
        EngineTest::TearDown();
    }
    engine::ScopedLogCapture capture;
    engine::Resources resources{*runtime, ARENA_CONTENT_DIR};
    std::optional<engine::AudioSystem> audio{std::in_place, *runtime,
                                             std::make_unique<engine::NullAudioBackend>()};
};

TEST_F(GamePlayersTest, TheMenuStartsAMenuTrackAndTheSoundsAreThere) {
    resources.loadTemplate("Templates/Audio/MusicPlayer")->instantiate();
    resources.loadTemplate("Templates/Audio/SoundPlayer")->instantiate();
    frames(2);
    MusicPlayer* music = MusicPlayer::Instance();
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->menu_music.size(), 1u);
    EXPECT_GE(music->game_music.size(), 2u);
    for (const auto& clip : music->game_music) {
        EXPECT_FALSE(clip->decoded()) << clip->name;  // loading the lists decoded nothing
    }
    CustomMusicSource* track = music->current_track.get();
    ASSERT_NE(track, nullptr);
    // The track object carries its clip's name, which is how the test can tell that the first menu
    // track was chosen.
    EXPECT_EQ(track->object().name(), music->menu_music.front()->name);
    ASSERT_NE(SoundPlayer::Instance(), nullptr);
    EXPECT_NE(SoundPlayer::Find("click"), nullptr);
    // Play3D returns null when it makes no sound, so a result here means a positioned source was
    // really created.
    EXPECT_NE(SoundPlayer::Instance()->Play3D("step", {}, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

TEST_F(GamePlayersTest, EverySpellSoundsItsCastAndBlastAndEveryCharacterVoicesItsOwn) {
    setUpGame();
    resources.loadTemplate("Templates/Audio/SoundPlayer")->instantiate();
    frames(1);
    // Compares whole keys on purpose. SoundPlayer::Find falls back on another clip when a name has
    // none of its own, so it could not reveal a missing sound.
    const auto has = [](const std::string& name) {
        for (const auto& [key, clip] : SoundPlayer::sounds()) {
            if (key == name) {
                return true;
            }
        }
        return false;
    };
    const auto spells =
        resources.loadAllConfigs<ReviVar::Engines::RizaDed::SpellConfig>("Configs/Spells");
    ASSERT_GE(spells.size(), 4u);
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell->Id());
        // Exact names: a missing one would play whatever variant the player draws.
        const std::string cast = spell->Data()->spellSound;
        EXPECT_TRUE(has(cast)) << cast;
        EXPECT_TRUE(has(cast + "_explosion")) << cast << "_explosion";
        // The blast is reached through the pool entry of the spell's effect, and its prototype is
        // read directly, so nothing has to be cast or spawned.
        const auto& blast = spell->View()->explosionEffect->poolingObject->prototype();
        const auto* voice = blast.getComponent<CustomAudioClip3DPlayer>();
        ASSERT_NE(voice, nullptr);
        // A blast is taken from a pool and switched on again for each use, so its sound has to
        // hang on being enabled.
        EXPECT_TRUE(voice->playOnEnable);
        ASSERT_NE(voice->audioClip, nullptr);
        EXPECT_EQ(voice->audioClip->name, cast + "_explosion");
    }
    // The bots are listed from the folder, so a template added there is checked without touching
    // this test; the player lies elsewhere and is added by hand.
    std::vector<std::string> characters = resources.list("Templates/Characters/Bots");
    characters.push_back("Templates/Characters/Player");
    for (const std::string& path : characters) {
        SCOPED_TRACE(path);
        const auto& character = resources.loadTemplate(path)->prototype();
        const auto* voice = character.getComponent<ReviVar::Engines::RizaDed::AttackSoundPlayer>();
        ASSERT_NE(voice, nullptr);
        // The voice must point at the controller on its own character. A reference to another one
        // would sound the wrong character's attacks.
        EXPECT_EQ(voice->characterAttackController.get(),
                  character.getComponent<ReviVar::Engines::RizaDed::CharacterAttackController>());
        EXPECT_NE(character.getComponent<StepSoundPlayer>(), nullptr);
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

}  // namespace
