#pragma once

#include "engine/core/event.hpp"

// The player's sound and music switches and volumes, process-wide, kept in the settings store
// ("sound", "music", "sound_vol", "music_vol"). Every setter raises its event, also for an
// unchanged value, and saves at once. Nothing is clamped here: players make a volume that is not
// a finite number silent.
class UserSettings {
  public:
    // A change notification: no arguments.
    using ChangeSettingsEvent = engine::Event<>;

    // Raised when sound effects are switched on or off, before the switch is saved.
    static ChangeSettingsEvent& SoundChanged();
    // Raised when music is switched on or off, before the switch is saved.
    static ChangeSettingsEvent& MusicChanged();
    // Raised when the sound volume is set, after it is saved.
    static ChangeSettingsEvent& SoundVolumeChanged();
    // Raised when the music volume is set, after it is saved.
    static ChangeSettingsEvent& MusicVolumeChanged();

    static bool IsSoundEnabled() { return isSoundEnabled; }
    static bool IsMusicEnabled() { return isMusicEnabled; }
    static float SoundVolume() { return soundVolume; }
    static float MusicVolume() { return musicVolume; }

    // Fills the fields from the store (defaults: on, on, 0.5, 0.5); raises nothing.
    static void ReadPrefs();
    static void SetSoundEnabled(bool value);
    static void SetMusicEnabled(bool value);
    static void SetSoundVolume(float value);
    static void SetMusicVolume(float value);

    static bool IntToBool(int value) { return value > 0; }
    static int BoolToInt(bool value) { return value ? 1 : 0; }

    static void reset();

    // False and 0 until ReadPrefs.
    static inline bool isSoundEnabled = false;
    static inline bool isMusicEnabled = false;
    static inline float soundVolume = 0.0f;
    static inline float musicVolume = 0.0f;
};
