#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/event.hpp"
#include "engine/render/render_quality.hpp"
#include "menus/settings/setting_stepper.hpp"

// The settings window's graphics row: previous and next buttons step through low, medium and
// high, and the label names the current level in the player's language. A step is stored at once;
// the window draws at it from its next look at the settings (within half a second).
class QualitySelector : public LocalizedStepper {
  public:
    QualitySelector() = default;

    // From the chosen level, `by` steps along low, medium, high, wrapping round.
    static engine::QualityLevel Neighbour(int by);
    // The level's name in the current language.
    static std::string NameOf(engine::QualityLevel level);

    void Step(int by) override;

    static void describe(engine::FieldSetBuilder<QualitySelector>& type);

  protected:
    std::string CurrentName() const override;
};
