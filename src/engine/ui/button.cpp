/*
 * Funnels left clicks and submits through press(), so both share its active and interactable
 * check.
 */
#include "engine/ui/button.hpp"

namespace engine {

void Button::press() {
    if (isActiveAndEnabled() && isInteractable()) {
        onClick_.invoke();
    }
}

void Button::onPointerClick(PointerEventData& event) {
    // Other pointer buttons are ignored here.
    if (event.button == PointerButton::Left) {
        press();
    }
}

void Button::onSubmit(BaseEventData&) {
    press();
}

void Button::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    onClick_.remapReferences(map);
}

}  // namespace engine
