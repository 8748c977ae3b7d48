#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

// A slider of the settings window over one persisted number: the interface scale, the look
// sensitivity of the mouse or of sticks, or the first-person field of view. Started, it takes its
// range and the stored value; moved, it stores the value at once and applies it to what runs.
class SettingSlider : public engine::Component {
  public:
    enum class Setting { InterfaceScale, MouseSensitivity, PadSensitivity, FieldOfView };

    struct Range {
        const char* key;
        float min;
        float max;
        float fallback;
        bool wholeNumbers;
    };

    SettingSlider() = default;

    Setting setting = Setting::InterfaceScale;
    // Shows the value beside the slider; optional.
    engine::Ref<engine::Text> valueLabel;
    // The slider on its own object, found when created.
    engine::Ref<engine::Slider> slider;

    static const Range& RangeOf(Setting setting);
    // The stored value within the range; a missing or non-finite value gives the default, one
    // outside the range its nearest end (the same rule the player's look reads them by).
    static float Stored(Setting setting);
    // Stores (and saves) the value within the range, then applies it.
    static void Store(Setting setting, float value);
    // To the running game: the canvases' scale, the player's look, the player's camera.
    static void Apply(Setting setting, float value);
    // The interface scale the player chose, for the start of the game.
    static void ApplyStoredInterfaceScale();
    // "1.25x", "0.8", "70°".
    static std::string Format(Setting setting, float value);

    static void describe(engine::FieldSetBuilder<SettingSlider>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

  private:
    void OnValueChanged(float value);
    void ShowValue(float value);
};
