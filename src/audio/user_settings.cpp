// The settings' setters: switches raise their event, then write and save; volumes write and
// save, then raise, so a listener to a volume finds it saved already.
#include "audio/user_settings.hpp"

#include "engine/core/class_state.hpp"
#include "engine/settings/settings.hpp"

namespace {
const engine::ClassStateRegistration registration{&UserSettings::reset};

struct Events {
    UserSettings::ChangeSettingsEvent sound;
    UserSettings::ChangeSettingsEvent music;
    UserSettings::ChangeSettingsEvent soundVolume;
    UserSettings::ChangeSettingsEvent musicVolume;
};
Events& events() {
    static Events all;
    return all;
}

// Saved values are found by these keys; changing one makes ReadPrefs miss the stored value and
// fall back to the default.
constexpr const char* SOUND_KEY = "sound";
constexpr const char* MUSIC_KEY = "music";
constexpr const char* SOUND_VOLUME_KEY = "sound_vol";
constexpr const char* MUSIC_VOLUME_KEY = "music_vol";
constexpr float DEFAULT_VOLUME = 0.5f;
}  // namespace

UserSettings::ChangeSettingsEvent& UserSettings::SoundChanged() {
    return events().sound;
}
UserSettings::ChangeSettingsEvent& UserSettings::MusicChanged() {
    return events().music;
}
UserSettings::ChangeSettingsEvent& UserSettings::SoundVolumeChanged() {
    return events().soundVolume;
}
UserSettings::ChangeSettingsEvent& UserSettings::MusicVolumeChanged() {
    return events().musicVolume;
}

// Drops the listeners before the fields change and raises nothing. The store is left alone, so
// ReadPrefs can bring the saved values back.
void UserSettings::reset() {
    events().sound.clear();
    events().music.clear();
    events().soundVolume.clear();
    events().musicVolume.clear();
    isSoundEnabled = false;
    isMusicEnabled = false;
    soundVolume = 0.0f;
    musicVolume = 0.0f;
}

// The first MusicPlayer calls this when created, but SoundPlayer does not: sounds count as
// switched off until it has run.
void UserSettings::ReadPrefs() {
    const engine::SettingsStore& store = engine::Settings::instance();
    // A missing key reads as 1, which is on; a stored 0 or negative number is off.
    isSoundEnabled = IntToBool(store.getInt(SOUND_KEY, 1));
    isMusicEnabled = IntToBool(store.getInt(MUSIC_KEY, 1));
    soundVolume = store.getFloat(SOUND_VOLUME_KEY, DEFAULT_VOLUME);
    musicVolume = store.getFloat(MUSIC_VOLUME_KEY, DEFAULT_VOLUME);
}

// The event carries no value, so the field must be set before raising for listeners to read the
// new state. The store still holds the old one at that moment.
void UserSettings::SetSoundEnabled(bool value) {
    isSoundEnabled = value;
    SoundChanged().raise();
    engine::SettingsStore& store = engine::Settings::instance();
    store.setInt(SOUND_KEY, BoolToInt(value));
    store.save();
}

void UserSettings::SetMusicEnabled(bool value) {
    isMusicEnabled = value;
    MusicChanged().raise();
    engine::SettingsStore& store = engine::Settings::instance();
    store.setInt(MUSIC_KEY, BoolToInt(value));
    store.save();
}

// Raised last, so a listener finds the new volume in both the field and the store.
void UserSettings::SetSoundVolume(float value) {
    soundVolume = value;
    engine::SettingsStore& store = engine::Settings::instance();
    store.setFloat(SOUND_VOLUME_KEY, value);
    store.save();
    SoundVolumeChanged().raise();
}

// MusicPlayer reads this volume only when it creates a track, so a track already playing depends
// on the event to learn of a change.
void UserSettings::SetMusicVolume(float value) {
    musicVolume = value;
    engine::SettingsStore& store = engine::Settings::instance();
    store.setFloat(MUSIC_VOLUME_KEY, value);
    store.save();
    MusicVolumeChanged().raise();
}
