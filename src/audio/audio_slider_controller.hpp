#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

// A volume slider of the settings screen with its mute button. The slider's own position is kept
// under "<type>Volume" (1 on a fresh install) and pushed into UserSettings whenever it changes,
// also when the screen starts; the mute button remembers the volume under "Saved <type> Volume".
// A label beside it, when given, shows the position as a percentage and follows every move.
class AudioSliderController : public engine::Component {
  public:
    enum class AudioTypes { Music = 0, Sound = 1 };

    AudioSliderController() = default;

    AudioTypes type = AudioTypes::Music;
    engine::Ref<engine::Button> audioButton;
    // Shows the volume beside the slider, as the settings window's other sliders show theirs;
    // optional.
    engine::Ref<engine::Text> valueLabel;
    // The slider on its own object, found when created.
    engine::Ref<engine::Slider> slider;
    // The volume the mute button gives back.
    float savedVolume = 0.0f;

    static constexpr float MUTED_BELOW = 0.01f;

    void OnValueChanged(float value);
    void OnButtonClick();
    // The mute button at full opacity from MUTED_BELOW up, at half below.
    void CheckButtonState(float volume);
    void ShowValue(float volume);

    std::string TypeName() const;
    // "70%": the slider's position in whole percents.
    static std::string Format(float volume);
    static void describe(engine::FieldSetBuilder<AudioSliderController>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;
};
