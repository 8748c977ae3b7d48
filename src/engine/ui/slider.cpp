/*
 * Turns pointer drags, navigation moves and direct calls into one clamped value, and lays out a
 * fill and a handle to match. Input ends in set, the one place that writes the value: it clamps,
 * stores, redraws, then notifies. Pointer input takes the longer path, from a screen point to a
 * fraction of the clickable rect, then through setNormalizedValue. Changes to range, direction or
 * rects redraw by themselves, because they can move the picture while the value stays the same.
 */
#include "engine/ui/slider.hpp"

#include <cmath>

#include "engine/math/mathf.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_transform_utility.hpp"

namespace engine {

void Slider::setValue(float value) {
    set(value, true);
}

void Slider::setValueWithoutNotify(float value) {
    set(value, false);
}

float Slider::normalizedValue() const {
    // A range with no width has no meaningful fraction, so it reads as 0.
    if (mathf::approximately(minValue_, maxValue_)) {
        return 0.0f;
    }
    return mathf::inverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float value) {
    setValue(mathf::lerp(minValue_, maxValue_, value));
}

void Slider::setMinValue(float value) {
    if (value == minValue_) {
        return;
    }
    minValue_ = value;
    set(value_, true);
    // set returns early when the value still fits, yet its fraction has moved: 5 in 0..10 sits at
    // 0.5, but in 4..10 at about 0.17. Hence the second redraw.
    updateVisuals();
}

void Slider::setMaxValue(float value) {
    if (value == maxValue_) {
        return;
    }
    maxValue_ = value;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool whole) {
    if (whole == wholeNumbers_) {
        return;
    }
    wholeNumbers_ = whole;
    set(value_, true);
    updateVisuals();
}

void Slider::setDirection(Direction direction) {
    direction_ = direction;
    updateVisuals();
}

void Slider::setFillRect(RectTransform* rect) {
    // The rect replaced here keeps the anchors it was last given.
    fillRect_ = rect;
    updateVisuals();
}

void Slider::setHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    updateVisuals();
}

void Slider::onPointerDown(PointerEventData& event) {
    if (!mayDrag(event)) {
        return;
    }
    Selectable::onPointerDown(event);
    // Cleared on each press, or an offset from an earlier grab would shift a jump made beside the
    // handle.
    dragOffset_ = Vector2::zero();
    const Vector2 pressed = event.pointerPressRaycast.screenPosition;
    RectTransform* handle = handleRect_.get();
    if (handle &&
        RectTransformUtility::rectangleContainsScreenPoint(*handle, pressed, event.eventCamera)) {
        // Grabbing the handle off its centre must not make it jump.
        RectTransformUtility::screenPointToLocalPointInRectangle(*handle, pressed,
                                                                 event.eventCamera, dragOffset_);
    } else {
        updateDrag(event);
    }
}

void Slider::onDrag(PointerEventData& event) {
    if (mayDrag(event)) {
        updateDrag(event);
    }
}

void Slider::onInitializePotentialDrag(PointerEventData& event) {
    event.useDragThreshold = false;  // a slider follows the pointer from the first pixel
}

void Slider::onMove(AxisEventData& event) {
    if (!isActiveAndEnabled() || !isInteractable()) {
        Selectable::onMove(event);
        return;
    }
    const float step = stepSize();
    // Left and Down subtract this, Right and Up add it, so the handle moves the way that was
    // pressed. Right to left over 0..1 it is -0.1, and Left gives value + 0.1.
    const float forward = reversed() ? -step : step;
    switch (event.moveDir) {
        case MoveDirection::Left:
            // A neighbour on this side takes the move; only without one does the value change. The
            // move is used up even when the value is already at its end.
            if (horizontal() && !findSelectableOnLeft()) {
                set(value_ - forward, true);
                return;
            }
            break;
        case MoveDirection::Right:
            if (horizontal() && !findSelectableOnRight()) {
                set(value_ + forward, true);
                return;
            }
            break;
        case MoveDirection::Up:
            if (!horizontal() && !findSelectableOnUp()) {
                set(value_ + forward, true);
                return;
            }
            break;
        case MoveDirection::Down:
            if (!horizontal() && !findSelectableOnDown()) {
                set(value_ - forward, true);
                return;
            }
            break;
        case MoveDirection::None:
            return;
    }
    Selectable::onMove(event);
}

// Along its own axis an automatically navigated slider keeps the moves for its value.
Selectable* Slider::findSelectableOnLeft() {
    if (navigation().mode == Navigation::Mode::Automatic && horizontal()) {
        return nullptr;
    }
    return Selectable::findSelectableOnLeft();
}

Selectable* Slider::findSelectableOnRight() {
    if (navigation().mode == Navigation::Mode::Automatic && horizontal()) {
        return nullptr;
    }
    return Selectable::findSelectableOnRight();
}

Selectable* Slider::findSelectableOnUp() {
    if (navigation().mode == Navigation::Mode::Automatic && !horizontal()) {
        return nullptr;
    }
    return Selectable::findSelectableOnUp();
}

Selectable* Slider::findSelectableOnDown() {
    if (navigation().mode == Navigation::Mode::Automatic && !horizontal()) {
        return nullptr;
    }
    return Selectable::findSelectableOnDown();
}

void Slider::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    // A Ref added to this class needs its own line here, as the base only handles its own.
    fillRect_ = map.remap(fillRect_);
    handleRect_ = map.remap(handleRect_);
    onValueChanged_.remapReferences(map);
}

void Slider::onCreated() {
    // Calling set with the current value would return before drawing, so this draws directly and
    // raises no event.
    updateVisuals();
}

bool Slider::horizontal() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft;
}

bool Slider::reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

float Slider::clampValue(float value) const {
    float clamped = mathf::clamp(value, minValue_, maxValue_);
    if (wholeNumbers_) {
        clamped = std::round(clamped);
    }
    return clamped;
}

float Slider::stepSize() const {
    // With whole numbers a tenth of a small range would round straight back: in 0..3 the step
    // would be 0.3.
    return wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
}

void Slider::set(float value, bool notify) {
    const float clamped = clampValue(value);
    // Compared after clamping, so pushing past an end neither redraws nor notifies.
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    // Listeners run last and so find the value and the anchors already updated.
    updateVisuals();
    if (notify) {
        onValueChanged_.invoke(value_);
    }
}

void Slider::updateVisuals() {
    // Anchors are fractions of the parent's rect. At 0.3 the fill spans 0 to 0.3 along the axis
    // and the handle sits at 0.3; reversed, they are 0.7 to 1 and 0.7. The other axis stays
    // stretched from 0 to 1.
    const int axis = horizontal() ? 0 : 1;
    const float normalized = normalizedValue();
    if (RectTransform* fill = fillRect_.get()) {
        Vector2 min = Vector2::zero();
        Vector2 max = Vector2::one();
        auto* image = fill->getComponent<Image>();
        if (image && image->type() == Image::Type::Filled) {
            // A filled image keeps full anchors and shows the fraction itself; the slider's
            // direction is not passed to it.
            image->setFillAmount(normalized);
        } else if (reversed()) {
            min[axis] = 1.0f - normalized;
        } else {
            max[axis] = normalized;
        }
        fill->setAnchors(min, max);
    }
    if (RectTransform* handle = handleRect_.get()) {
        Vector2 min = Vector2::zero();
        Vector2 max = Vector2::one();
        min[axis] = max[axis] = reversed() ? 1.0f - normalized : normalized;
        handle->setAnchors(min, max);
    }
}

RectTransform* Slider::clickRect() const {
    // The handle is anchored as a fraction of its parent, so measuring the pointer in that same
    // rect puts the handle under it.
    if (RectTransform* handle = handleRect_.get(); handle && handle->parentRect()) {
        return handle->parentRect();
    }
    if (RectTransform* fill = fillRect_.get(); fill && fill->parentRect()) {
        return fill->parentRect();
    }
    return getComponent<RectTransform>();
}

void Slider::updateDrag(const PointerEventData& event) {
    RectTransform* area = clickRect();
    Vector2 local;
    if (!area || !RectTransformUtility::screenPointToLocalPointInRectangle(
                     *area, event.position, event.eventCamera, local)) {
        return;
    }
    const int axis = horizontal() ? 0 : 1;
    const Rect bounds = area->rect();
    const float length = axis == 0 ? bounds.width : bounds.height;
    // Guards the division below against a rect without extent.
    if (length <= 0.0f) {
        return;
    }
    // With a rect 200 wide starting at -100, a pointer at local 25 and a grab offset of 5 give
    // 120, so t is 0.6, or 0.4 when reversed.
    const float along = local[axis] - bounds.position()[axis] - dragOffset_[axis];
    const float t = mathf::clamp01(along / length);
    setNormalizedValue(reversed() ? 1.0f - t : t);
}

bool Slider::mayDrag(const PointerEventData& event) const {
    // Checked again on each drag event, so a slider disabled in mid-drag stops following the
    // pointer.
    return isActiveAndEnabled() && isInteractable() && event.button == PointerButton::Left;
}

}  // namespace engine
