/*
 * Finds the button or label on the component's own object at creation; a button's click listener
 * stays attached until the component is destroyed, and an object without a button gets none.
 */
#include "windows/abstract_views.hpp"

namespace ReviVar::Extensions {

void AbstractButtonView::onCreated() {
    button = getComponent<engine::Button>();
    if (engine::Button* control = button.get()) {
        control->onClick().addListener(this, &AbstractButtonView::OnButtonClicked);
    }
}

void AbstractButtonView::onDestroyed() {
    if (engine::Button* control = button.get()) {
        control->onClick().removeListener(this, &AbstractButtonView::OnButtonClicked);
    }
}

void AbstractTextView::onCreated() {
    TextView = getComponent<engine::Text>();
}

}  // namespace ReviVar::Extensions
