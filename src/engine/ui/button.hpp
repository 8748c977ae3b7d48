#pragma once

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

// Raises onClick when clicked with the left button or a finger, or submitted from a key or pad,
// while it is active and interactable.
class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
  public:
    Button() = default;

    // Fires on a left click (press and release on the button), a submit or press(), while the
    // button is active, enabled and interactable.
    UiEvent<>& onClick() { return onClick_; }
    const UiEvent<>& onClick() const { return onClick_; }
    // Clicks the button as the pointer would (nothing while inactive or not interactable).
    void press();

    void onPointerClick(PointerEventData& event) override;
    void onSubmit(BaseEventData& event) override;
    void remapReferences(const CloneMap& map) override;

  private:
    UiEvent<> onClick_;
};

}  // namespace engine
