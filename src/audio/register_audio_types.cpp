#include "audio/register_audio_types.hpp"

#include "audio/audio_slider_controller.hpp"
#include "engine/content/type_registry.hpp"

void registerGameAudioTypes() {
    auto& registry = engine::TypeRegistry::global();
    registry.addComponent<AudioSliderController>("AudioSliderController");
}
