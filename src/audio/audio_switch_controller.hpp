#pragma once

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/toggle.hpp"

// The settings screen's on/off switch for sound effects or music: shows the setting when it
// starts and sets it when flipped.
class AudioSwitchController : public engine::Component {
  public:
    enum class AudioTypes { Music = 0, Sound = 1 };

    AudioSwitchController() = default;

    AudioTypes type = AudioTypes::Music;
    // The toggle on its own object, found when created.
    engine::Ref<engine::Toggle> toggle;

    void OnValueChanged(bool on);

    static void describe(engine::FieldSetBuilder<AudioSwitchController>& type);

  protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;
};
