/*
 * Connects lights and render settings to content files and to the current runtime. The describe
 * methods bind field names to members, and the enable and disable hooks keep each component in the
 * runtime's list for its type only while it is enabled.
 */
#include "engine/render/light.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

// The strings are the keys and enum names that content files use, so renaming one breaks existing
// files.
void Light::describe(FieldSetBuilder<Light>& type) {
    type.field("type", &Light::type_,
               {{"Directional", LightType::Directional}, {"Point", LightType::Point}})
        .field("color", &Light::color_)
        .field("intensity", &Light::intensity_)
        .field("range", &Light::range_)
        .field("shadows", &Light::shadows_);
}

void Light::onEnabled() {
    Runtime::current().components<Light>().add(*this);
}

// Must undo exactly what onEnabled did, or the list would still hold a disabled light.
void Light::onDisabled() {
    Runtime::current().components<Light>().remove(*this);
}

void RenderSettings::onEnabled() {
    Runtime::current().components<RenderSettings>().add(*this);
}

void RenderSettings::onDisabled() {
    Runtime::current().components<RenderSettings>().remove(*this);
}

void RenderSettings::describe(FieldSetBuilder<RenderSettings>& type) {
    type.field("ambientSky", &RenderSettings::ambientSky)
        .field("ambientGround", &RenderSettings::ambientGround)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("skyZenith", &RenderSettings::skyZenith)
        .field("skyHorizon", &RenderSettings::skyHorizon)
        .field("skyGround", &RenderSettings::skyGround)
        .field("sunDiscSize", &RenderSettings::sunDiscSize)
        .field("exposure", &RenderSettings::exposure);
}

}  // namespace engine
