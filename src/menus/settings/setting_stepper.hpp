#pragma once

#include <string>

#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

// A settings row that steps through a few choices: previous and next buttons, and a label naming
// the current choice. Rows say what a step does and what the current choice is called.
class SettingStepper : public engine::Component {
  public:
    engine::Ref<engine::Button> previousButton;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Text> nameLabel;

    virtual void Step(int by) = 0;
    void Previous() { Step(-1); }
    void Next() { Step(1); }
    // Writes the current choice's name into the label.
    void ShowCurrent();

  protected:
    SettingStepper() = default;

    virtual std::string CurrentName() const = 0;
    // Started: the buttons step, the label shows the current choice.
    void onStart() override;
    void onDestroyed() override;

    // The three fields, for a row's own description.
    template <class Row>
    static void describeStepper(engine::FieldSetBuilder<Row>& type) {
        using ButtonRef = engine::Ref<engine::Button> Row::*;
        using TextRef = engine::Ref<engine::Text> Row::*;
        type.field("previousButton", static_cast<ButtonRef>(&SettingStepper::previousButton))
            .field("nextButton", static_cast<ButtonRef>(&SettingStepper::nextButton))
            .field("nameLabel", static_cast<TextRef>(&SettingStepper::nameLabel));
    }
};

// A stepper whose choices are named by texts of the string table: its label follows the player's
// language when it changes.
class LocalizedStepper : public SettingStepper {
  protected:
    LocalizedStepper() = default;

    void onStart() override;
    void onDestroyed() override;

  private:
    engine::Subscription languageChanged_ = 0;
    bool subscribed_ = false;
};
