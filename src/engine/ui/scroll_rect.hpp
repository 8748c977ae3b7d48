#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

// A view onto content larger than itself, scrolled by dragging or the mouse wheel. The
// normalised position runs 0..1 along each axis: 0 shows the left or bottom end of the content,
// 1 the right or top end. A clamped view keeps the content covering the viewport (content
// smaller than the viewport sits where its pivot puts it). onValueChanged is raised when the
// content moves.
class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
  public:
    enum class MovementType { Unrestricted, Clamped };

    ScrollRect() = default;

    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* content) { content_ = content; }
    // The visible area; the scroll view's own rect when none is set.
    RectTransform* viewport() const;
    void setViewport(RectTransform* viewport) { viewport_ = viewport; }
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool scrolls) { horizontal_ = scrolls; }
    bool vertical() const { return vertical_; }
    void setVertical(bool scrolls) { vertical_ = scrolls; }
    MovementType movementType() const { return movementType_; }
    void setMovementType(MovementType type) { movementType_ = type; }
    // Canvas units per wheel step.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void setScrollSensitivity(float sensitivity) { scrollSensitivity_ = sensitivity; }

    Vector2 normalizedPosition();
    void setNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() { return normalizedPosition(0); }
    void setHorizontalNormalizedPosition(float position) { setNormalizedPosition(position, 0); }
    float verticalNormalizedPosition() { return normalizedPosition(1); }
    void setVerticalNormalizedPosition(float position) { setNormalizedPosition(position, 1); }

    bool dragging() const { return drag_.dragging; }
    // Fires with the normalised position whenever the content moved (drag, scroll or setter).
    UiEvent<Vector2>& onValueChanged() { return onValueChanged_; }

    void onInitializePotentialDrag(PointerEventData& event) override;
    void onBeginDrag(PointerEventData& event) override;
    void onDrag(PointerEventData& event) override;
    void onEndDrag(PointerEventData& event) override;
    void onScroll(PointerEventData& event) override;
    void remapReferences(const CloneMap& map) override;

  protected:
    void onDisabled() override;

  private:
    struct Bounds {
        Rect view;     // the viewport's rect, in its own space
        Rect content;  // the content's bounds, in the viewport's space
    };

    bool ready() const;
    Bounds bounds();
    float normalizedPosition(int axis);
    void setNormalizedPosition(float position, int axis);
    // Moves the content by an offset given in the viewport's space.
    void moveContent(Vector2 viewOffset);
    // Puts the content at an anchored position, then clamps and notifies as the view requires.
    void placeContent(Vector2 anchoredPosition);
    Vector2 clampOffset();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Clamped;
    float scrollSensitivity_ = 1.0f;
    UiEvent<Vector2> onValueChanged_;

    // The drag under way: a copy starts without one.
    struct Drag {
        bool dragging = false;
        Vector2 pointerStart;  // in the viewport's space
        Vector2 contentStart;  // anchored position when the drag began
    };
    Drag drag_;
};

}  // namespace engine
