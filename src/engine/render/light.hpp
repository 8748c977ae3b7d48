#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/math/color.hpp"

namespace engine {

enum class LightType { Directional, Point };

// A directional light shines along its object's +Z; a point light from its position up to range.
// Content fields: "type", "color", "intensity", "range", "shadows".
class Light : public Component {
  public:
    Light() = default;

    LightType type() const { return type_; }
    void setType(LightType type) { type_ = type; }
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    float intensity() const { return intensity_; }
    void setIntensity(float intensity) { intensity_ = intensity; }
    float range() const { return range_; }
    void setRange(float range) { range_ = range; }
    bool shadows() const { return shadows_; }
    void setShadows(bool shadows) { shadows_ = shadows; }

    static void describe(FieldSetBuilder<Light>& type);

  protected:
    // Listed in Runtime::components<Light>() while enabled.
    void onEnabled() override;
    void onDisabled() override;

  private:
    LightType type_ = LightType::Directional;
    Color color_ = Color::white();
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    bool shadows_ = true;
};

// Scene-wide look: ambient light (sky and ground colours), distance fog, the sky drawn behind
// cameras that clear to it (zenith, horizon and ground colours, the sun's disc in degrees across,
// where the first directional light comes from), and the exposure the picture is tone mapped at.
// The first enabled one in the loaded scenes counts; without one the defaults below apply.
// Content fields: "ambientSky", "ambientGround", "fog", "fogColor", "fogDensity", "skyZenith",
// "skyHorizon", "skyGround", "sunDiscSize", "exposure".
class RenderSettings : public Component {
  public:
    RenderSettings() = default;

    Color ambientSky = {0.45f, 0.50f, 0.60f, 1.0f};
    Color ambientGround = {0.25f, 0.22f, 0.20f, 1.0f};
    bool fog = false;
    Color fogColor = {0.5f, 0.55f, 0.6f, 1.0f};
    float fogDensity = 0.02f;
    Color skyZenith = {0.16f, 0.36f, 0.72f, 1.0f};
    Color skyHorizon = {0.62f, 0.74f, 0.86f, 1.0f};
    Color skyGround = {0.30f, 0.28f, 0.26f, 1.0f};
    float sunDiscSize = 2.5f;
    float exposure = 1.0f;

    static void describe(FieldSetBuilder<RenderSettings>& type);

  protected:
    // Listed in Runtime::components<RenderSettings>() while enabled.
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
