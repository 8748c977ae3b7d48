/*
 * Registers the audio source and listener components in the global type registry under the names
 * given here.
 */
#include "engine/audio/audio_types.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/content/type_registry.hpp"

namespace engine {

void registerAudioTypes() {
    TypeRegistry& registry = TypeRegistry::global();
    registry.addComponent<AudioSource>("AudioSource");
    registry.addComponent<AudioListener>("AudioListener");
}

}  // namespace engine
