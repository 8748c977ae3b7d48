#include "engine/render/light.hpp"

#include "engine/content/type_registry.hpp"

namespace engine {

void Light::describe(FieldSetBuilder<Light>& type) {
    type.field("type", &Light::type_,
               {{"Directional", LightType::Directional}, {"Point", LightType::Point}})
        .field("color", &Light::color_)
        .field("intensity", &Light::intensity_)
        .field("range", &Light::range_)
        .field("shadows", &Light::shadows_);
}

void RenderSettings::describe(FieldSetBuilder<RenderSettings>& type) {
    type.field("ambientSky", &RenderSettings::ambientSky)
        .field("ambientGround", &RenderSettings::ambientGround)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity);
}

}  // namespace engine
