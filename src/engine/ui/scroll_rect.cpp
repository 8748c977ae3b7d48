/*
 * Scrolls content by changing its anchored position, whether the request comes from a drag, the
 * wheel or a normalised position. These paths meet in placeContent, which holds locked axes still,
 * clamps, and raises onValueChanged if the content ended up elsewhere. Distances are measured in
 * the viewport's space and carried through world space into that of the content's parent, so
 * differing scale or rotation is accounted for. Drag state set in onBeginDrag is what lets onDrag
 * act.
 */
#include "engine/ui/scroll_rect.hpp"

#include <cmath>

#include "engine/math/mathf.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_transform_utility.hpp"

namespace engine {

namespace {
// Lengths in the viewport's space up to this size count as zero, so rounding noise does not set
// off a move.
constexpr float EPSILON = 1e-4f;
}  // namespace

RectTransform* ScrollRect::viewport() const {
    RectTransform* view = viewport_.get();
    return view ? view : getComponent<RectTransform>();
}

Vector2 ScrollRect::normalizedPosition() {
    return {normalizedPosition(0), normalizedPosition(1)};
}

void ScrollRect::setNormalizedPosition(Vector2 position) {
    // The axes are applied one after the other, so a change on both can raise onValueChanged
    // twice, the first time with only x moved.
    setNormalizedPosition(position.x, 0);
    setNormalizedPosition(position.y, 1);
}

void ScrollRect::onInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::onBeginDrag(PointerEventData& event) {
    if (event.button != PointerButton::Left || !isActiveAndEnabled() || !ready()) {
        return;
    }
    // Measured from where the drag began, so the content does not jump by the drag threshold.
    if (RectTransformUtility::screenPointToLocalPointInRectangle(
            *viewport(), event.position, event.eventCamera, drag_.pointerStart)) {
        drag_.contentStart = content_->anchoredPosition();
        drag_.dragging = true;
    }
}

// Places the content from the recorded start plus the pointer's whole travel, not step by step.
// Rounding therefore does not add up, and travel past a clamped end has to be undone before the
// content moves back.
void ScrollRect::onDrag(PointerEventData& event) {
    if (!drag_.dragging || event.button != PointerButton::Left || !ready()) {
        return;
    }
    Vector2 pointer;
    if (!RectTransformUtility::screenPointToLocalPointInRectangle(*viewport(), event.position,
                                                                  event.eventCamera, pointer)) {
        return;
    }
    // Travel is a difference of points, so it goes through the vector transforms, which leave out
    // translation. Anchored positions are in the space of the content's parent, hence the second
    // conversion.
    const Vector3 world =
        viewport()->transform().transformVector(toVector3(pointer - drag_.pointerStart));
    SceneObject* parent = content_->object().parent();
    const Vector3 moved = parent ? parent->transform().inverseTransformVector(world) : world;
    placeContent(drag_.contentStart + toVector2(moved));
}

void ScrollRect::onEndDrag(PointerEventData& event) {
    if (event.button == PointerButton::Left) {
        drag_.dragging = false;
    }
}

void ScrollRect::onScroll(PointerEventData& event) {
    if (!isActiveAndEnabled() || !ready()) {
        return;
    }
    // The wheel's +y is away from the user, which should bring up what lies above: the content
    // goes down.
    Vector2 delta = event.scrollDelta;
    delta.y = -delta.y;
    // A view that scrolls one way takes the stronger wheel axis. In a vertical view a scrollDelta
    // of (3, 1) is (3, -1) after the flip and becomes (0, 3).
    if (vertical_ && !horizontal_) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) {
            delta.y = delta.x;
        }
        delta.x = 0.0f;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) {
            delta.x = delta.y;
        }
        delta.y = 0.0f;
    }
    placeContent(content_->anchoredPosition() + delta * scrollSensitivity_);
}

void ScrollRect::remapReferences(const CloneMap& map) {
    content_ = map.remap(content_);
    viewport_ = map.remap(viewport_);
    onValueChanged_.remapReferences(map);
}

// After being disabled in mid-drag, the view ignores further drag events until a new drag begins.
void ScrollRect::onDisabled() {
    drag_.dragging = false;
}

bool ScrollRect::ready() const {
    return content_ && viewport();
}

ScrollRect::Bounds ScrollRect::bounds() {
    RectTransform* view = viewport();
    // Lays out the content and its ancestors, so it comes before the viewport's transform and rect
    // are read.
    const std::array<Vector3, 4> corners = content_->worldCorners();
    Vector2 min = toVector2(view->transform().inverseTransformPoint(corners[0]));
    Vector2 max = min;
    // Takes in all four corners because content rotated against the viewport has its extremes at
    // any of them; the result is the enclosing upright box.
    for (const Vector3& corner : corners) {
        const Vector2 local = toVector2(view->transform().inverseTransformPoint(corner));
        min = Vector2::min(min, local);
        max = Vector2::max(max, local);
    }
    return {view->rect(), Rect::minMax(min, max)};
}

float ScrollRect::normalizedPosition(int axis) {
    if (!ready()) {
        return 0.0f;
    }
    const Bounds b = bounds();
    const float viewMin = b.view.min()[axis];
    const float contentMin = b.content.min()[axis];
    const float hidden = b.content.size()[axis] - b.view.size()[axis];
    // Content that fits has no hidden length to divide by. The answer is then one of the two ends:
    // 1 if the content starts before the view does, otherwise 0.
    if (hidden <= EPSILON) {
        return viewMin > contentMin + EPSILON ? 1.0f : 0.0f;
    }
    // With the view at 0..100 and the content at -50..250, 200 units are hidden and the position
    // is 50 / 200 = 0.25.
    return (viewMin - contentMin) / hidden;
}

void ScrollRect::setNormalizedPosition(float position, int axis) {
    if (!ready()) {
        return;
    }
    if (movementType_ == MovementType::Clamped) {
        position = mathf::clamp01(position);
    }
    const Bounds b = bounds();
    const float hidden = b.content.size()[axis] - b.view.size()[axis];
    // The getter's formula solved for the shift. With the view at 0..100, content at -50..250 and
    // position 0.75, the offset is 0 - 150 + 50 = -100; the content lands at -150..150, which
    // reads back as 0.75.
    const float offset = b.view.min()[axis] - position * hidden - b.content.min()[axis];
    if (std::fabs(offset) > EPSILON) {
        Vector2 move;
        move[axis] = offset;
        moveContent(move);
    }
}

void ScrollRect::moveContent(Vector2 viewOffset) {
    const Vector3 world = viewport()->transform().transformVector(toVector3(viewOffset));
    SceneObject* parent = content_->object().parent();
    const Vector3 local = parent ? parent->transform().inverseTransformVector(world) : world;
    placeContent(content_->anchoredPosition() + toVector2(local));
}

void ScrollRect::placeContent(Vector2 anchoredPosition) {
    RectTransform& content = *content_;
    // Serves twice: it supplies the value for a locked axis and is the reference for deciding
    // whether to notify.
    const Vector2 before = content.anchoredPosition();
    if (!horizontal_) {
        anchoredPosition.x = before.x;
    }
    if (!vertical_) {
        anchoredPosition.y = before.y;
    }
    // The move comes before the clamp because clampOffset measures the content where it now
    // stands.
    content.setAnchoredPosition(anchoredPosition);
    if (movementType_ == MovementType::Clamped) {
        const Vector2 fix = clampOffset();
        if (fix != Vector2::zero()) {
            const Vector3 world = viewport()->transform().transformVector(toVector3(fix));
            SceneObject* parent = content.object().parent();
            const Vector3 local =
                parent ? parent->transform().inverseTransformVector(world) : world;
            content.setAnchoredPosition(content.anchoredPosition() + toVector2(local));
        }
    }
    // Compared after clamping, so pushing against an end that gives the whole move back raises no
    // event.
    if (!approxEqual(content.anchoredPosition(), before)) {
        onValueChanged_.invoke(normalizedPosition());
    }
}

// Finds the shift, in the viewport's space, that brings the content back within its limits on the
// scrolling axes. It moves nothing itself; placeContent converts and applies the result.
Vector2 ScrollRect::clampOffset() {
    const Bounds b = bounds();
    const Vector2 pivot = content_->pivot();
    Vector2 offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal_ : vertical_)) {
            continue;
        }
        const float viewMin = b.view.min()[axis];
        const float viewMax = b.view.max()[axis];
        const float contentMin = b.content.min()[axis];
        const float contentMax = b.content.max()[axis];
        const float spare = (viewMax - viewMin) - (contentMax - contentMin);
        if (spare > 0.0f) {
            // Content smaller than the view is placed by its pivot: a view at 0..100 and content
            // 60 long leave 40 spare, so a pivot of 0.5 starts it at 20 and a pivot of 1 at 40.
            offset[axis] = viewMin + spare * pivot[axis] - contentMin;
        } else if (contentMin > viewMin) {
            // Content at least as long as the view can leave a gap at one end only, so one shift
            // is enough. For a view at 0..100, content at 10..210 moves by -10, and content at
            // -150..50 moves by 50 in the branch below.
            offset[axis] = viewMin - contentMin;
        } else if (contentMax < viewMax) {
            offset[axis] = viewMax - contentMax;
        }
    }
    return {std::fabs(offset.x) > EPSILON ? offset.x : 0.0f,
            std::fabs(offset.y) > EPSILON ? offset.y : 0.0f};
}

}  // namespace engine
