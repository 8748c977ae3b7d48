// Snapping an item into a slot:
//   release  -> among the slots whose object is itself active, the strictly nearest one with
//               squared distance < MIN_DISTANCE_LERP^2 (the earlier on a tie) becomes the target;
//   snap     -> each frame, while under 1 s of game time has passed and nothing stopped it,
//               position = lerp(position, target, elapsed); at the end, for either reason, the
//               item becomes the target's child, keeping its world position.
// A press, a drag or StopLerp ends a running snap at its next frame. Slot rectangles are read
// when used, and the container's list is read again at each release, so slots created after
// the container or the item count.
#include "windows/extensions/drop_to_slot_lerp.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"

namespace ReviVar::UserInterfaceManager::Extensions {

engine::RectTransform* RectSlot::Rect() {
    if (!RectTransform) {
        RectTransform = getComponent<engine::RectTransform>();
    }
    return RectTransform.get();
}

void RectSlot::onCreated() {
    RectTransform = getComponent<engine::RectTransform>();
    if (auto* container = engine::Runtime::current().findObjectOfType<SlotsContainer>()) {
        container->Add(*this);
    }
}

void SlotsContainer::onCreated() {
    for (RectSlot* slot : engine::Runtime::current().findObjectsOfType<RectSlot>()) {
        Add(*slot);
    }
}

void SlotsContainer::Add(RectSlot& slot) {
    std::erase_if(RectSlots, [](const auto& known) { return !known; });
    const bool known = std::any_of(RectSlots.begin(), RectSlots.end(),
                                   [&](const auto& held) { return held.get() == &slot; });
    if (!known) {
        RectSlots.emplace_back(&slot);
    }
}

void DropToSlotLerp::onStart() {
    container_ = engine::Runtime::current().findObjectOfType<SlotsContainer>();
    if (SlotsContainer* container = container_.get()) {
        _allSlots = container->RectSlots;
    }
    rectTransform = getComponent<engine::RectTransform>();
}

void DropToSlotLerp::StopLerp() {
    _lerping = false;
}

void DropToSlotLerp::onPointerDown(engine::PointerEventData&) {
    StopLerp();
}

void DropToSlotLerp::onDrag(engine::PointerEventData&) {
    StopLerp();
}

void DropToSlotLerp::onPointerUp(engine::PointerEventData&) {
    if (SlotsContainer* container = container_.get()) {
        _allSlots = container->RectSlots;
    }
    engine::RectTransform* nearest = NearestSlot();
    if (!nearest) {
        return;
    }
    // A snap still running from before ends where it is, in its own slot.
    if (snap_.running()) {
        snap_.stop();
        ParentToTarget();
    }
    target = nearest;
    snap_ = startSequence(Snap());
}

engine::RectTransform* DropToSlotLerp::NearestSlot() {
    const engine::Vector3 from = transform().position();
    engine::RectTransform* nearest = nullptr;
    float nearestDistance = MIN_DISTANCE_LERP * MIN_DISTANCE_LERP;
    for (const engine::Ref<RectSlot>& slot : _allSlots) {
        if (!slot || !slot->object().activeSelf()) {
            continue;
        }
        engine::RectTransform* rect = slot->Rect();
        if (!rect) {
            continue;
        }
        const float distance = (rect->transform().position() - from).sqrMagnitude();
        if (distance < nearestDistance) {
            nearest = rect;
            nearestDistance = distance;
        }
    }
    return nearest;
}

engine::Sequence DropToSlotLerp::Snap() {
    _lerping = true;
    float elapsed = 0.0f;
    while (elapsed < 1.0f && _lerping) {
        engine::RectTransform* slot = target.get();
        if (!slot) {
            break;
        }
        transform().setPosition(
            engine::Vector3::lerp(transform().position(), slot->transform().position(), elapsed));
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    _lerping = false;
    snap_ = {};
    ParentToTarget();
}

void DropToSlotLerp::ParentToTarget() {
    if (engine::RectTransform* slot = target.get()) {
        object().setParent(&slot->object(), true);
    }
}

}  // namespace ReviVar::UserInterfaceManager::Extensions
