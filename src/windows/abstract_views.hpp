#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

namespace ReviVar::Extensions {

// A control that runs one operation when the button on its own object is clicked. Derived
// controls with a creation set-up of their own call this one too, so the click stays wired.
class AbstractButtonView : public engine::Component {
  public:
    // The button on its own object, found when the control is created: a copy finds its own.
    engine::Ref<engine::Button> button;

  protected:
    AbstractButtonView() = default;

    void onCreated() override;
    void onDestroyed() override;
    virtual void OnButtonClicked() = 0;
};

// A view that writes into the text label on its own object.
class AbstractTextView : public engine::Component {
  public:
    // The label on its own object, found when the view is created: a copy finds its own.
    engine::Ref<engine::Text> TextView;

  protected:
    AbstractTextView() = default;

    void onCreated() override;
};

}  // namespace ReviVar::Extensions
