/*
 * Enters the game's audio components in the engine's one global type registry, each under a text
 * name of its own.
 */
#include "audio/register_audio_types.hpp"

#include "audio/attack_sound_player.hpp"
#include "audio/audio_fader.hpp"
#include "audio/audio_slider_controller.hpp"
#include "audio/audio_switch_controller.hpp"
#include "audio/custom_audio_source.hpp"
#include "audio/custom_music_source.hpp"
#include "audio/music_player.hpp"
#include "audio/sound_player.hpp"
#include "audio/step_sound_player.hpp"
#include "engine/content/type_registry.hpp"

void registerGameAudioTypes() {
    auto& registry = engine::TypeRegistry::global();
    // The string is a key apart from the C++ name: AttackSoundPlayer sits in a nested namespace
    // below, yet is registered under its bare name. Renaming or moving a class therefore leaves
    // its key as it was until the string is edited too.
    registry.addComponent<AudioSliderController>("AudioSliderController");
    registry.addComponent<AudioSwitchController>("AudioSwitchController");
    registry.addComponent<MusicPlayer>("MusicPlayer");
    registry.addComponent<CustomMusicSource>("CustomMusicSource");
    registry.addComponent<AudioFader>("AudioFader");
    registry.addComponent<SoundPlayer>("SoundPlayer");
    registry.addComponent<CustomAudioSource>("CustomAudioSource");
    registry.addComponent<StepSoundPlayer>("StepSoundPlayer");
    registry.addComponent<CustomAudioClip3DPlayer>("CustomAudioClip3DPlayer");
    registry.addComponent<ReviVar::Engines::RizaDed::AttackSoundPlayer>("AttackSoundPlayer");
}
