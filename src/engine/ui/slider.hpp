#pragma once

#include "engine/core/ref.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

// A value between a minimum and a maximum (0..1 by default), shown by a fill rect and a handle
// rect and set by dragging anywhere on the slider (a press beside the handle jumps there) or by
// moving along its axis with keys or a pad. onValueChanged is raised only when the value
// actually changes.
class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;

    float value() const { return value_; }
    // Clamped to the range (and rounded for whole numbers).
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float normalizedValue() const;
    void setNormalizedValue(float value);
    float minValue() const { return minValue_; }
    void setMinValue(float value);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool whole);
    Direction direction() const { return direction_; }
    void setDirection(Direction direction);

    // The fill stretches from the start to the value; the handle sits at the value. Both are
    // laid out inside their parents' rects, which the slider's pointer input measures against.
    RectTransform* fillRect() const { return fillRect_.get(); }
    void setFillRect(RectTransform* rect);
    RectTransform* handleRect() const { return handleRect_.get(); }
    void setHandleRect(RectTransform* rect);

    // Fires with the new value when it changes, unless set without notifying.
    UiEvent<float>& onValueChanged() { return onValueChanged_; }

    void onPointerDown(PointerEventData& event) override;
    void onDrag(PointerEventData& event) override;
    void onInitializePotentialDrag(PointerEventData& event) override;
    void onMove(AxisEventData& event) override;
    Selectable* findSelectableOnLeft() override;
    Selectable* findSelectableOnRight() override;
    Selectable* findSelectableOnUp() override;
    Selectable* findSelectableOnDown() override;
    void remapReferences(const CloneMap& map) override;

  protected:
    void onCreated() override;

  private:
    bool horizontal() const;
    bool reversed() const;
    float clampValue(float value) const;
    float stepSize() const;
    void set(float value, bool notify);
    void updateVisuals();
    // The rect the pointer's position is measured in.
    RectTransform* clickRect() const;
    void updateDrag(const PointerEventData& event);
    bool mayDrag(const PointerEventData& event) const;

    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    UiEvent<float> onValueChanged_;

    Vector2 dragOffset_;  // where on the handle the press landed
};

}  // namespace engine
