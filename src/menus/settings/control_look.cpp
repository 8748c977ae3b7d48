/*
 * Hands the referenced fill to the slider and the referenced graphic to the toggle on the same
 * object, once, at creation.
 */
#include "menus/settings/control_look.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"

void ControlLook::describe(engine::FieldSetBuilder<ControlLook>& type) {
    type.field("fillRect", &ControlLook::fillRect)
        .field("toggleGraphic", &ControlLook::toggleGraphic);
}

void ControlLook::onCreated() {
    // Without the control or the reference the step is skipped.
    if (auto* slider = getComponent<engine::Slider>(); slider && fillRect.get()) {
        slider->setFillRect(fillRect.get());
    }
    if (auto* toggle = getComponent<engine::Toggle>(); toggle && toggleGraphic.get()) {
        toggle->setGraphic(toggleGraphic.get());
    }
}
