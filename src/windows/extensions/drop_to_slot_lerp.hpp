#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/rect_transform.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

// A place an item can snap into.
class RectSlot : public engine::Component {
  public:
    RectSlot() = default;

    // Taken when the slot is created; Rect() reads it when it is used.
    engine::Ref<engine::RectTransform> RectTransform;

    // The slot's own rectangle, taken now if the slot has not been created yet.
    engine::RectTransform* Rect();

  protected:
    // Also joins the scene's container, which may have been created before this slot.
    void onCreated() override;
};

// The slots of a scene: the active ones when it is created, and every slot created later.
class SlotsContainer : public engine::Component {
  public:
    SlotsContainer() = default;

    std::vector<engine::Ref<RectSlot>> RectSlots;

    void Add(RectSlot& slot);

  protected:
    void onCreated() override;
};

// Snaps its item into the nearest active slot within MIN_DISTANCE_LERP when released: the item
// glides there over a second of game time and then becomes the slot's child.
class DropToSlotLerp : public engine::Component,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler,
                       public engine::DragHandler {
  public:
    static constexpr float MIN_DISTANCE_LERP = 250.0f;  // world units

    DropToSlotLerp() = default;

    engine::Ref<engine::RectTransform> target;
    engine::Ref<engine::RectTransform> rectTransform;
    std::vector<engine::Ref<RectSlot>> _allSlots;
    bool _lerping = false;

    // Ends a running snap at its next frame; the item still goes under its slot.
    void StopLerp();

    void onPointerDown(engine::PointerEventData& event) override;
    void onPointerUp(engine::PointerEventData& event) override;
    void onDrag(engine::PointerEventData& event) override;

  protected:
    void onStart() override;

  private:
    // The nearest active slot strictly closer than MIN_DISTANCE_LERP; the earlier one on a tie.
    engine::RectTransform* NearestSlot();
    engine::Sequence Snap();
    void ParentToTarget();

    engine::Ref<SlotsContainer> container_;
    engine::SequenceHandle snap_;
};

}  // namespace ReviVar::UserInterfaceManager::Extensions
