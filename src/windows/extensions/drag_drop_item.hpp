#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/event_handlers.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

// An interface item that follows the pointer once it has been held for MIN_TIME_TO_DRAG real
// seconds, so that a quick swipe over it does not move it.
class DragDropItem : public engine::Component,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler,
                     public engine::DragHandler {
  public:
    static constexpr float MIN_TIME_TO_DRAG = 1.0f;  // seconds

    DragDropItem() = default;

    // The hold so far; counted while pressed, cleared on release.
    float timeHold = 0.0f;
    bool pressed = false;

    void onPointerDown(engine::PointerEventData& event) override;
    void onPointerUp(engine::PointerEventData& event) override;
    void onDrag(engine::PointerEventData& event) override;

  protected:
    void update() override;
};

}  // namespace ReviVar::UserInterfaceManager::Extensions
