/*
 * Enters the settings components in the global type registry, each under its own class name as
 * text.
 */
#include "menus/settings/register_menu_settings_types.hpp"

#include "engine/content/type_registry.hpp"
#include "menus/settings/control_look.hpp"
#include "menus/settings/controls_page.hpp"
#include "menus/settings/difficulty_selector.hpp"
#include "menus/settings/language_selector.hpp"
#include "menus/settings/quality_selector.hpp"
#include "menus/settings/setting_slider.hpp"
#include "menus/settings/window_navigation.hpp"

void registerMenuSettingsTypes() {
    auto& registry = engine::TypeRegistry::global();
    // The bases SettingStepper and LocalizedStepper have no entry: Step and CurrentName stay pure
    // virtual in them, so neither can be instantiated. A new concrete row needs a line here beside
    // its describe.
    registry.addComponent<SettingSlider>("SettingSlider");
    registry.addComponent<LanguageSelector>("LanguageSelector");
    registry.addComponent<QualitySelector>("QualitySelector");
    registry.addComponent<DifficultySelector>("DifficultySelector");
    registry.addComponent<ControlsRow>("ControlsRow");
    registry.addComponent<ControlsPage>("ControlsPage");
    registry.addComponent<WindowNavigation>("WindowNavigation");
    registry.addComponent<ControlLook>("ControlLook");
}
