#pragma once

#include "engine/core/component.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/ui_event.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

// Authored callbacks told the direction of a swipe.
class SwipeEvent : public engine::UiEvent<bool> {};

// Tells a swipe across its image from the press to the release: one event at most, horizontal
// movement first, and nothing for a movement of LENGHT_SWIPE pixels or less on both axes.
class SwipeImage : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler {
  public:
    static constexpr float LENGHT_SWIPE = 100.0f;  // screen pixels

    SwipeImage() = default;

    engine::Vector2 Start;
    engine::Vector2 End;
    // Fires on a swipe, with true for a movement to the left and false to the right.
    SwipeEvent eventHorizontal;
    // Fires on a swipe, with true for a movement down and false up.
    SwipeEvent eventVertical;

    // Raises the event the movement from a to b calls for.
    void SetSwipe(engine::Vector2 aPoint, engine::Vector2 bPoint);

    void onPointerDown(engine::PointerEventData& event) override;
    void onPointerUp(engine::PointerEventData& event) override;
    void remapReferences(const engine::CloneMap& map) override;
};

}  // namespace ReviVar::UserInterfaceManager::Extensions
