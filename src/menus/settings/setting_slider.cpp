// A persisted number behind a slider: the range table says where each setting is kept, its
// bounds and its default; reading goes through the motion subsystem's rule (finite, clamped),
// writing saves the store at once and pushes the value into the running game.
#include "menus/settings/setting_slider.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/ui_screen.hpp"
#include "motion/cameras.hpp"
#include "motion/character_input_controller.hpp"

namespace {

using ReviVar::Engines::RizaDed::CharacterInputController;
using ReviVar::Engines::RizaDed::RigidbodyFirstPersonController;

// The player's camera is authored at 70 degrees; with nothing stored it keeps its own.
constexpr float DEFAULT_FIELD_OF_VIEW = 70.0f;

// RangeOf indexes this table by the enumerator's value, so the entries must keep the order of
// Setting: interface scale, mouse, pad, field of view.
const SettingSlider::Range RANGES[] = {
    {"ui_scale", 0.75f, 1.5f, 1.0f, false},
    {CharacterInputController::MOUSE_SENSITIVITY_KEY, CharacterInputController::MIN_SENSITIVITY,
     3.0f, 1.0f, false},
    {CharacterInputController::PAD_SENSITIVITY_KEY, CharacterInputController::MIN_SENSITIVITY, 3.0f,
     1.0f, false},
    {CharacterInputController::FIELD_OF_VIEW_KEY, CharacterInputController::MIN_FIELD_OF_VIEW,
     CharacterInputController::MAX_FIELD_OF_VIEW, DEFAULT_FIELD_OF_VIEW, true},
};

}  // namespace

const SettingSlider::Range& SettingSlider::RangeOf(Setting setting) {
    return RANGES[static_cast<int>(setting)];
}

float SettingSlider::Stored(Setting setting) {
    const Range& range = RangeOf(setting);
    return CharacterInputController::ReadSetting(range.key, range.fallback, range.min, range.max);
}

void SettingSlider::Store(Setting setting, float value) {
    const Range& range = RangeOf(setting);
    // Tested before the clamp, which cannot bring NaN into range. Infinity takes the default too,
    // not the nearest end: an infinite interface scale becomes 1.0, while 2.0 is clamped to 1.5.
    if (!std::isfinite(value)) {
        value = range.fallback;
    }
    value = std::clamp(value, range.min, range.max);
    engine::SettingsStore& store = engine::Settings::instance();
    store.setFloat(range.key, value);
    store.save();
    // Apply comes after the store is written, because for the two sensitivities it reads the
    // values back through Stored.
    Apply(setting, value);
}

void SettingSlider::Apply(Setting setting, float value) {
    // Handled ahead of the runtime check because the scale is set through a static call, so it can
    // be applied with no runtime in existence.
    if (setting == Setting::InterfaceScale) {
        engine::UiScreen::setUserScale(value);
        return;
    }
    if (!engine::Runtime::exists()) {
        return;
    }
    engine::Runtime& runtime = engine::Runtime::current();
    if (setting == Setting::FieldOfView) {
        for (auto* look : runtime.findObjectsOfType<RigidbodyFirstPersonController>()) {
            if (engine::Camera* view = look->viewCamera.get()) {
                view->setFieldOfView(value);
            }
        }
        return;
    }
    // SetLookScale takes both scales together, so a change to either one sends the pair, and the
    // value argument goes unused on this path.
    const float mouse = Stored(Setting::MouseSensitivity);
    const float pad = Stored(Setting::PadSensitivity);
    for (auto* holder : runtime.findObjectsOfType<CharacterInputController>()) {
        // A holder that has no controller yet is skipped, not made to create one.
        if (auto* controller = holder->ExistingController()) {
            controller->SetLookScale(mouse, pad);
        }
    }
}

void SettingSlider::ApplyStoredInterfaceScale() {
    Apply(Setting::InterfaceScale, Stored(Setting::InterfaceScale));
}

// The decimals are fixed: 1.25 reads "1.25x" as a scale, 0.8 reads "0.80" as a sensitivity, and 70
// reads "70°".
std::string SettingSlider::Format(Setting setting, float value) {
    switch (setting) {
        case Setting::InterfaceScale:
            return fmt::format("{:.2f}x", value);
        case Setting::FieldOfView:
            return fmt::format("{:.0f}°", value);
        default:
            return fmt::format("{:.2f}", value);
    }
}

void SettingSlider::describe(engine::FieldSetBuilder<SettingSlider>& type) {
    type.field("setting", &SettingSlider::setting,
               {{"InterfaceScale", Setting::InterfaceScale},
                {"MouseSensitivity", Setting::MouseSensitivity},
                {"PadSensitivity", Setting::PadSensitivity},
                {"FieldOfView", Setting::FieldOfView}})
        .field("valueLabel", &SettingSlider::valueLabel);
}

void SettingSlider::onCreated() {
    slider = engine::Ref<engine::Slider>(object().getComponent<engine::Slider>());
}

void SettingSlider::onStart() {
    engine::Slider* own = slider.get();
    if (!own) {
        return;
    }
    const Range& range = RangeOf(setting);
    own->setMinValue(range.min);
    own->setMaxValue(range.max);
    own->setWholeNumbers(range.wholeNumbers);
    // Set after the bounds, so the value meets this setting's range, and without notifying, since
    // showing a stored value is not a change to save. The listener joins only afterwards, so the
    // set-up above never reaches Store.
    own->setValueWithoutNotify(Stored(setting));
    own->onValueChanged().addListener(this, &SettingSlider::OnValueChanged);
    // The silent set raised no event, so the label gets its first text here, from the value the
    // slider actually holds.
    ShowValue(own->value());
}

void SettingSlider::onDestroyed() {
    if (engine::Slider* own = slider.get()) {
        own->onValueChanged().removeListener(this, &SettingSlider::OnValueChanged);
    }
}

// Runs on each change the slider reports, and each one saves the store. The label shows the value
// as reported; Store clamps its own copy to the same bounds the slider was given.
void SettingSlider::OnValueChanged(float value) {
    Store(setting, value);
    ShowValue(value);
}

void SettingSlider::ShowValue(float value) {
    if (engine::Text* label = valueLabel.get()) {
        label->setText(Format(setting, value));
    }
}
