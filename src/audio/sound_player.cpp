// The sound player. Created: the first one registers, loads every clip of "Sounds" under its
// name (the first clip of a name wins), makes its own source flat and survives scene loads; a
// later one removes its object. A name resolves to its clip, or to a random variant (keys that
// contain it, else any key); a clip plays flat at the sound volume, or positioned on a copy of
// CustomSource that plays once and removes itself.
#include "audio/sound_player.hpp"

#include "audio/custom_audio_source.hpp"
#include "audio/playable_volume.hpp"
#include "audio/user_settings.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

namespace {
// Shared by the whole process rather than held by the player: onDestroyed clears the instance
// alone, so the clips stay loaded for a later player.
struct State {
    engine::Ref<SoundPlayer> instance;
    SoundPlayer::Sounds sounds;
};
// Built on first use, so it is ready even for code that runs during static initialization.
State& state() {
    static State s;
    return s;
}
const engine::ClassStateRegistration registration{&SoundPlayer::reset};
}  // namespace

// Null until a player has been created and again once it is destroyed, so callers test it each
// time.
SoundPlayer* SoundPlayer::Instance() {
    return state().instance.get();
}

const SoundPlayer::Sounds& SoundPlayer::sounds() {
    return state().sounds;
}

bool SoundPlayer::IsEnabled() {
    return UserSettings::IsSoundEnabled();
}

// Drops the clip list along with the instance; the next player to register then loads "Sounds"
// afresh.
void SoundPlayer::reset() {
    state() = State{};
}

void SoundPlayer::describe(engine::FieldSetBuilder<SoundPlayer>& type) {
    type.field("CustomSource", &SoundPlayer::CustomSource);
}

// The duplicate check comes first and returns before registered_ is set, so a removed duplicate
// neither loads clips nor clears the survivor's registration when it is destroyed.
void SoundPlayer::onCreated() {
    if (SoundPlayer* other = Instance(); other && other != this) {
        engine::Runtime::current().destroy(object());
        return;
    }
    state().instance = engine::Ref<SoundPlayer>(this);
    registered_ = true;
    if (state().sounds.empty() && engine::Resources::exists()) {
        for (const std::string& path : engine::Resources::current().list("Sounds")) {
            std::shared_ptr<const engine::AudioClip> clip = engine::AudioClip::load(path);
            if (!clip) {
                continue;
            }
            // Compares the clip's own name, not its path: two paths whose clips share a name give
            // one entry.
            bool known = false;
            for (const auto& [name, existing] : state().sounds) {
                known = known || name == clip->name;
            }
            if (!known) {
                state().sounds.emplace_back(clip->name, clip);
            }
        }
    }
    // May be null: flat sounds are then silent, while Play3D still works because it uses copies of
    // the template.
    own_ = engine::Ref<engine::AudioSource>(object().getComponent<engine::AudioSource>());
    if (engine::AudioSource* source = own_.get()) {
        source->setSpatialBlend(0.0f);
    }
    object().setParent(nullptr);
    engine::Runtime::current().keepAcrossLoads(object());
}

void SoundPlayer::onDestroyed() {
    if (registered_ && Instance() == this) {
        state().instance.reset();
    }
}

// With the keys "step_1", "step_2" and "click", the name "step" draws from the first two, while
// "jump" matches none and draws from all three. An empty name is contained in every key, so it
// draws from all as well.
std::string SoundPlayer::Variant(std::string_view name) {
    const Sounds& all = sounds();
    std::vector<const std::string*> matching;
    for (const auto& [key, clip] : all) {
        if (key.find(name) != std::string::npos) {
            matching.push_back(&key);
        }
    }
    if (matching.empty()) {
        for (const auto& [key, clip] : all) {
            matching.push_back(&key);
        }
    }
    if (matching.empty()) {
        return {};
    }
    // The result is used directly as an index, so this relies on the upper bound being left out:
    // two matches give 0 or 1.
    const int pick = engine::Random::range(0, static_cast<int>(matching.size()));
    return *matching[static_cast<std::size_t>(pick)];
}

// An exact key wins over its variants: if "step" itself exists, "step_1" is not drawn for it. An
// unknown name still gets some clip while any are loaded.
std::shared_ptr<const engine::AudioClip> SoundPlayer::Find(std::string_view name) {
    for (const auto& [key, clip] : sounds()) {
        if (key == name) {
            return clip;
        }
    }
    const std::string variant = Variant(name);
    for (const auto& [key, clip] : sounds()) {
        // An empty variant means there was nothing to draw from, and must not match a clip whose
        // name is empty.
        if (!variant.empty() && key == variant) {
            return clip;
        }
    }
    return nullptr;
}

bool SoundPlayer::Playable(const engine::AudioClip& clip) {
    if (clip.length() > 0.0f) {
        return true;
    }
    // The flag is shared with the template errors in Play3D, so each player logs one error at
    // most, whichever comes first.
    if (!reported_) {
        reported_ = true;
        engine::Log::error("SoundPlayer: the sound \"" + clip.name + "\" has no sound in it");
    }
    return false;
}

void SoundPlayer::Play(std::shared_ptr<const engine::AudioClip> clip) {
    Play(std::move(clip), 1.0f);
}

void SoundPlayer::Play(std::shared_ptr<const engine::AudioClip> clip, float volume) {
    if (!IsEnabled() || !clip || !Playable(*clip)) {
        return;
    }
    if (engine::AudioSource* source = own_.get()) {
        // The caller's volume scales the setting: 0.5 in the settings and 0.5 here play at 0.25.
        // The check is made on the product, so a bad value in either factor gives silence.
        source->playOneShot(std::move(clip), PlayableVolume(UserSettings::SoundVolume() * volume));
    }
}

void SoundPlayer::Play(std::string_view name) {
    Play(name, 1.0f);
}

void SoundPlayer::Play(std::string_view name, float volume) {
    if (std::shared_ptr<const engine::AudioClip> clip = Find(name)) {
        Play(std::move(clip), volume);
    }
}

void SoundPlayer::PlayClick() {
    Play(std::string_view("click"), 1.0f);
}

engine::AudioSource* SoundPlayer::Play3D(std::string_view name, engine::Vector3 position,
                                         float volume, float spartial) {
    std::shared_ptr<const engine::AudioClip> clip = Find(name);
    return clip ? Play3D(std::move(clip), position, volume, spartial) : nullptr;
}

// Unlike the flat Play, this does not multiply in the sound setting; callers pass a volume that
// already includes it.
engine::AudioSource* SoundPlayer::Play3D(std::shared_ptr<const engine::AudioClip> clip,
                                         engine::Vector3 position, float volume, float spartial) {
    (void)spartial;  // the copy keeps the template's own spatial blend
    if (!IsEnabled() || !clip || !Playable(*clip)) {
        return nullptr;
    }
    if (!CustomSource) {
        if (!reported_) {
            reported_ = true;
            engine::Log::error("SoundPlayer: no CustomSource template for positioned sounds");
        }
        return nullptr;
    }
    engine::SceneObject* copy = CustomSource->instantiate(position, engine::Quaternion::identity());
    if (!copy) {
        return nullptr;
    }
    engine::AudioSource* source = copy->getComponent<engine::AudioSource>();
    CustomAudioSource* behaviour = copy->getComponent<CustomAudioSource>();
    if (!source || !behaviour) {
        if (!reported_) {
            reported_ = true;
            engine::Log::error("SoundPlayer: the template " + CustomSource.path() +
                               " needs an AudioSource and a CustomAudioSource");
        }
        // The copy is already in the world, so it is removed here rather than left behind without
        // a sound.
        engine::Runtime::current().destroy(*copy);
        return nullptr;
    }
    // Nothing is started here: the clip, volume and flags are set on the fresh copy, and its own
    // components act on them.
    source->setClip(std::move(clip));
    source->setPlayOnAwake(true);
    source->setVolume(PlayableVolume(volume));
    behaviour->IsAutoPlay = true;
    behaviour->IsDestroyOnEnd = true;
    return source;
}
