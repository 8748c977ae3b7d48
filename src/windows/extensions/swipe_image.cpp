// A swipe is the press and release points of one pointer: d = start - end, tested in order
// d.x > L (left), d.x < -L (right), d.y > L (down), d.y < -L (up), L = LENGHT_SWIPE; the first
// that holds raises its one event.
#include "windows/extensions/swipe_image.hpp"

#include "engine/core/runtime.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

void SwipeImage::onPointerDown(engine::PointerEventData& event) {
    Start = event.position;
}

void SwipeImage::onPointerUp(engine::PointerEventData& event) {
    End = event.position;
    SetSwipe(Start, End);
}

void SwipeImage::SetSwipe(engine::Vector2 aPoint, engine::Vector2 bPoint) {
    const engine::Vector2 d = aPoint - bPoint;
    if (d.x > LENGHT_SWIPE) {
        eventHorizontal.invoke(true);
    } else if (d.x < -LENGHT_SWIPE) {
        eventHorizontal.invoke(false);
    } else if (d.y > LENGHT_SWIPE) {
        eventVertical.invoke(true);
    } else if (d.y < -LENGHT_SWIPE) {
        eventVertical.invoke(false);
    }
}

void SwipeImage::remapReferences(const engine::CloneMap& map) {
    eventHorizontal.remapReferences(map);
    eventVertical.remapReferences(map);
}

}  // namespace ReviVar::UserInterfaceManager::Extensions
