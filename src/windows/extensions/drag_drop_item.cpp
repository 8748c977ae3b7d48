/*
 * Times a press in update and lets drag events move the item only once the hold is long enough.
 */
#include "windows/extensions/drag_drop_item.hpp"

#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

void DragDropItem::onPointerDown(engine::PointerEventData&) {
    pressed = true;
}

void DragDropItem::onPointerUp(engine::PointerEventData&) {
    pressed = false;
    // Without this the next press would begin with the old hold and could drag at once.
    timeHold = 0.0f;
}

void DragDropItem::onDrag(engine::PointerEventData& event) {
    // A drag event at 0.9 s is ignored; one at exactly 1.0 s moves the item.
    if (timeHold < MIN_TIME_TO_DRAG) {
        return;
    }
    // UI world positions are screen pixels; the depth stays as it is.
    const engine::Vector3 at = transform().position();
    transform().setPosition({event.position.x, event.position.y, at.z});
}

void DragDropItem::update() {
    if (pressed) {
        timeHold += engine::Time::unscaledDeltaTime();
    }
}

}  // namespace ReviVar::UserInterfaceManager::Extensions
