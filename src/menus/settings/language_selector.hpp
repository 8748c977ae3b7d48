#pragma once

#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/platform/system_language.hpp"
#include "menus/settings/setting_stepper.hpp"

// The settings window's language row: previous and next buttons step through the languages the
// game offers and the label shows the current one in its own words. A step is the player's
// choice: stored at once, and every label on screen is relabelled.
class LanguageSelector : public SettingStepper {
  public:
    LanguageSelector() = default;

    // The configured languages (the packaged configuration's list), else all ten.
    static std::vector<engine::SystemLanguage> Choices();
    // From the current language, `by` places along Choices, wrapping round.
    static engine::SystemLanguage Neighbour(int by);
    // The language's own name for itself.
    static std::string NameOf(engine::SystemLanguage language);

    void Step(int by) override;

    static void describe(engine::FieldSetBuilder<LanguageSelector>& type);

  protected:
    std::string CurrentName() const override;
};
