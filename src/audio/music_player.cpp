// The music player. Created: the first one registers, reads the settings, follows scene loads,
// survives them and loads both music lists (long clips stay compressed until played); a later
// one removes its object. Started: it plays unless in custom mode. Playing while a track runs
// fades that track out, and its end brings the next; otherwise a random clip of the mode's list
// becomes a new track object under the player. Scene names choose the mode: "Load" leaves it,
// "Menu" means the menu list, anything else the game list.
#include "audio/music_player.hpp"

#include "audio/custom_music_source.hpp"
#include "audio/user_settings.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"

namespace {
engine::Ref<MusicPlayer>& instance() {
    static engine::Ref<MusicPlayer> player;
    return player;
}
const engine::ClassStateRegistration registration{&MusicPlayer::reset};

std::vector<std::shared_ptr<const engine::AudioClip>> loadFolder(const std::string& folder) {
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    if (!engine::Resources::exists()) {
        return clips;
    }
    for (const std::string& path : engine::Resources::current().list(folder)) {
        if (auto clip = engine::AudioClip::load(path)) {
            clips.push_back(std::move(clip));
        }
    }
    return clips;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

MusicPlayer* MusicPlayer::Instance() {
    return instance().get();
}

bool MusicPlayer::IsAvailable() {
    return UserSettings::IsMusicEnabled();
}

bool MusicPlayer::IsEnabled() {
    return UserSettings::IsMusicEnabled();
}

void MusicPlayer::reset() {
    instance().reset();
}

void MusicPlayer::describe(engine::FieldSetBuilder<MusicPlayer>& type) {
    type.field("TrackPrefab", &MusicPlayer::TrackPrefab)
        .field("IsCustomMode", &MusicPlayer::IsCustomMode)
        .field("IsEndStop", &MusicPlayer::IsEndStop)
        .field("Volume", &MusicPlayer::Volume);
}

void MusicPlayer::onCreated() {
    if (MusicPlayer* other = Instance(); other && other != this) {
        engine::Runtime::current().destroy(object());
        return;
    }
    UserSettings::ReadPrefs();
    instance() = engine::Ref<MusicPlayer>(this);
    registered_ = true;
    if (engine::SceneManager::exists()) {
        sceneLoaded_ = engine::SceneManager::current().sceneLoaded.subscribe(
            [this](engine::Scene& scene) { OnSceneLoaded(scene); });
    }
    object().setParent(nullptr);
    engine::Runtime::current().keepAcrossLoads(object());
    menu_music = loadFolder("Music/Menu");
    game_music = loadFolder("Music/Game");
    all_music = menu_music;
    all_music.insert(all_music.end(), game_music.begin(), game_music.end());
    mode = MusicMode::Menu;
}

void MusicPlayer::onStart() {
    if (registered_ && !IsCustomMode) {
        Play();
    }
}

void MusicPlayer::onDestroyed() {
    if (!registered_) {
        return;
    }
    if (engine::SceneManager::exists()) {
        engine::SceneManager::current().sceneLoaded.unsubscribe(sceneLoaded_);
    }
    if (Instance() == this) {
        instance().reset();
    }
}

void MusicPlayer::ReportOnce(const std::string& message) {
    if (!reported_) {
        reported_ = true;
        engine::Log::error("MusicPlayer: " + message);
    }
}

void MusicPlayer::Play() {
    if (IsEndStop) {
        return;
    }
    if (CustomMusicSource* playing = current_track.get()) {
        playing->Stop();
        return;
    }
    const std::vector<std::shared_ptr<const engine::AudioClip>>* list = &all_music;
    if (mode == MusicMode::Menu) {
        list = &menu_music;
    } else if (mode == MusicMode::Game) {
        list = &game_music;
    }
    if (menu_music.empty() && game_music.empty()) {
        list = &all_music;
    }
    if (list->empty()) {
        return;
    }
    const int pick = engine::Random::range(0, static_cast<int>(list->size()));
    Play((*list)[static_cast<std::size_t>(pick)]);
}

void MusicPlayer::Play(std::shared_ptr<const engine::AudioClip> clip) {
    if (!clip || clip->length() <= 0.0f) {
        // An empty clip would end at once and bring the next every frame.
        ReportOnce("the music clip \"" + (clip ? clip->name : std::string()) + "\" has no sound");
        return;
    }
    if (!TrackPrefab) {
        ReportOnce("no track template to play \"" + clip->name + "\" with");
        return;
    }
    engine::SceneObject* copy =
        TrackPrefab->instantiate(transform().position(), transform().rotation(), &object());
    if (!copy) {
        ReportOnce("the track template " + TrackPrefab.path() + " could not be copied");
        return;
    }
    CustomMusicSource* track = copy->getComponent<CustomMusicSource>();
    if (!track) {
        ReportOnce("the track template " + TrackPrefab.path() + " has no CustomMusicSource");
        engine::Runtime::current().destroy(*copy);
        return;
    }
    copy->setName(clip->name);
    current_track = engine::Ref<CustomMusicSource>(track);
    track->Clip = std::move(clip);
    track->MaxVolume = Volume * UserSettings::MusicVolume();
}

void MusicPlayer::OnTrackEnd(CustomMusicSource* source) {
    if (source != current_track.get()) {
        return;  // a track replaced earlier ending late
    }
    current_track.reset();
    if (!IsCustomMode) {
        Play();
    }
}

void MusicPlayer::OnSceneLoaded(engine::Scene& scene) {
    const std::string& name = scene.name();
    if (contains(name, "Load") || contains(name, "load")) {
        return;
    }
    const MusicMode next =
        contains(name, "Menu") || contains(name, "menu") ? MusicMode::Menu : MusicMode::Game;
    if (next != mode) {
        mode = next;
        Play();
    }
}
