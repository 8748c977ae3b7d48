/*
 * Keeps an on/off state that clicks, submits and the setters change through one private path, set,
 * which ignores a repeated value, matches the graphic's enabled flag to the state and then raises
 * the event if asked, so listeners find the graphic already up to date.
 */
#include "engine/ui/toggle.hpp"

#include "engine/ui/graphic.hpp"

namespace engine {

void Toggle::setIsOn(bool on) {
    set(on, true);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::setGraphic(Graphic* graphic) {
    graphic_ = graphic;
    showState();
}

void Toggle::onPointerClick(PointerEventData& event) {
    if (event.button == PointerButton::Left && isActiveAndEnabled() && isInteractable()) {
        set(!isOn_, true);
    }
}

void Toggle::onSubmit(BaseEventData&) {
    if (isActiveAndEnabled() && isInteractable()) {
        set(!isOn_, true);
    }
}

void Toggle::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    graphic_ = map.remap(graphic_);
    onValueChanged_.remapReferences(map);
}

// The graphic may have been authored with an enabled flag that disagrees with isOn_.
void Toggle::onCreated() {
    showState();
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) {
        return;
    }
    isOn_ = on;
    showState();
    if (notify) {
        onValueChanged_.invoke(isOn_);
    }
}

void Toggle::showState() {
    if (Graphic* mark = graphic_.get()) {
        mark->setEnabled(isOn_);
    }
}

}  // namespace engine
