/*
 * Computes UI rects from anchors, pivot and size delta, writes the resulting positions into
 * Transforms, and reads outside Transform moves back as anchored positions. applySelf() does the
 * writing and records the local position, reference point and parent it used; anchoredPosition()
 * compares the Transform with that record to notice a move. After the first layout, setters go
 * through changed() to lay out the subtree, while world-space queries lay out only the element and
 * its ancestors with applyLayoutChain(). Rects come from the stored fields and the canvas size, so
 * rect() needs no layout beforehand.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

namespace {
float divideOr(float value, float by, float fallback) {
    return by != 0.0f ? value / by : fallback;
}
}  // namespace

Vector2 RectTransform::anchoredPosition() const {
    if (!laidOut_) {
        return anchoredPosition_;
    }
    const Vector3 local = transform().localPosition();
    if (local.x == laidOutLocal_.x && local.y == laidOutLocal_.y) {
        return anchoredPosition_;
    }
    // The recorded reference is the one the old position was written against, so a parent resized
    // since then is not mistaken for a move; a new parent needs a fresh one. Written at 210 from
    // reference 200, then moved to 230, the element reports 30.
    const bool reparented = laidOutParent_.get() != object().parent();
    return toVector2(local) - (reparented ? referencePoint() : laidOutReference_);
}

void RectTransform::absorbTransform() {
    if (laidOut_) {
        anchoredPosition_ = anchoredPosition();
    }
}

void RectTransform::setAnchorMin(Vector2 anchor) {
    absorbTransform();
    anchorMin_ = anchor;
    changed();
}

void RectTransform::setAnchorMax(Vector2 anchor) {
    absorbTransform();
    anchorMax_ = anchor;
    changed();
}

// Both anchors are stored before a single layout, where two separate setters would lay out the
// subtree twice.
void RectTransform::setAnchors(Vector2 min, Vector2 max) {
    absorbTransform();
    anchorMin_ = min;
    anchorMax_ = max;
    changed();
}

void RectTransform::setPivot(Vector2 pivot) {
    absorbTransform();
    pivot_ = pivot;
    changed();
}

void RectTransform::setSizeDelta(Vector2 sizeDelta) {
    absorbTransform();
    sizeDelta_ = sizeDelta;
    changed();
}

void RectTransform::setAnchoredPosition(Vector2 position) {
    anchoredPosition_ = position;
    changed();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::setOffsetMin(Vector2 offset) {
    absorbTransform();
    // The size and position changes cancel out in offsetMax(), so only the lower left corner
    // moves. With pivot 0.5, size 100 and position 0, a new offset of -30 is a change of 20: size
    // 80, position 10, upper offset still 50.
    const Vector2 change = offset - offsetMin();
    sizeDelta_ -= change;
    anchoredPosition_ += Vector2::scale(change, Vector2::one() - pivot_);
    changed();
}

void RectTransform::setOffsetMax(Vector2 offset) {
    absorbTransform();
    const Vector2 change = offset - offsetMax();
    // The position takes the pivot's share of the growth, which leaves offsetMin() unchanged.
    sizeDelta_ += change;
    anchoredPosition_ += Vector2::scale(change, pivot_);
    changed();
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    absorbTransform();
    const int i = static_cast<int>(axis);
    const Rect parent = parentRectInParentSpace();
    const float parentSize = i == 0 ? parent.width : parent.height;
    // Solves the size formula of rectWithin() for the delta: in a parent 400 wide with anchors at
    // 0.25 and 0.75, a width of 300 needs a delta of 100.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    changed();
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    absorbTransform();
    const int i = edge == Edge::Bottom || edge == Edge::Top ? 1 : 0;
    const bool farEdge = edge == Edge::Top || edge == Edge::Right;
    const float anchor = farEdge ? 1.0f : 0.0f;
    anchorMin_[i] = anchor;
    anchorMax_[i] = anchor;
    sizeDelta_[i] = size;
    // The position is that of the pivot, measured from the edge. For the right edge with inset 10,
    // size 100 and pivot 0.5 it is -60, so the rect ends 10 short of the edge.
    anchoredPosition_[i] = farEdge ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    changed();
}

Rect RectTransform::rect() const {
    return rectWithin(parentRectInParentSpace());
}

Rect RectTransform::rectWithin(const Rect& parent) const {
    return rectWithin(parent, drivingCanvas());
}

Rect RectTransform::rectWithin(const Rect& parent, const Canvas* driving) const {
    if (const Canvas* canvas = driving) {
        const Vector2 size = canvas->size();
        return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    const Vector2 size{(anchorMax_.x - anchorMin_.x) * parent.width + sizeDelta_.x,
                       (anchorMax_.y - anchorMin_.y) * parent.height + sizeDelta_.y};
    // The pivot is the origin, so a 200 by 100 rect with pivot (0, 1) spans 0 to 200 across and
    // -100 to 0 upwards.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

RectTransform* RectTransform::parentRect() const {
    SceneObject* parent = object().parent();
    return parent ? parent->getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    return object().getComponentInParent<Canvas>();
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* outermost = nullptr;
    for (SceneObject* at = &object(); at; at = at->parent()) {
        if (Canvas* found = at->getComponent<Canvas>()) {
            outermost = found;
        }
    }
    return outermost;
}

std::array<Vector3, 4> RectTransform::localCorners() const {
    const Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0.0f}, Vector3{r.xMin(), r.yMax(), 0.0f},
            Vector3{r.xMax(), r.yMax(), 0.0f}, Vector3{r.xMax(), r.yMin(), 0.0f}};
}

std::array<Vector3, 4> RectTransform::worldCorners() {
    applyLayoutChain();
    std::array<Vector3, 4> corners = localCorners();
    for (Vector3& corner : corners) {
        corner = transform().transformPoint(corner);
    }
    return corners;
}

Rect RectTransform::worldBounds() {
    const std::array<Vector3, 4> corners = worldCorners();
    // Starting from a corner rather than from zero keeps the world origin out of the box. A
    // rotated rect gets the larger upright box around it.
    Vector2 min = toVector2(corners[0]);
    Vector2 max = min;
    for (const Vector3& corner : corners) {
        min = Vector2::min(min, toVector2(corner));
        max = Vector2::max(max, toVector2(corner));
    }
    return Rect::minMax(min, max);
}

void RectTransform::applyLayout() {
    bool belowCanvas = false;
    for (SceneObject* at = object().parent(); at && !belowCanvas; at = at->parent()) {
        belowCanvas = at->getComponent<Canvas>() != nullptr;
    }
    applyLayoutWithin(parentRectInParentSpace(), belowCanvas);
}

// Each rect is worked out once, from its parent's, on the way down: asking every element for its
// rect would walk up to the canvas again for each of them. Below a canvas no element can be a root
// canvas, so only the elements above the first canvas look for one.
void RectTransform::applyLayoutWithin(const Rect& parent, bool belowCanvas) {
    const Canvas* own = belowCanvas ? nullptr : getComponent<Canvas>();
    const Canvas* driving = own;  // a canvas with none above it is a root canvas
    applySelf(parent, driving);
    const Rect ownRect = rectWithin(parent, driving);
    const bool childrenBelowCanvas = belowCanvas || own != nullptr;
    SceneObject& self = object();
    for (std::size_t i = 0; i < self.childCount(); ++i) {
        // A child without a RectTransform ends the descent, so this pass does not reach rect
        // transforms below it.
        if (auto* child = self.child(i).getComponent<RectTransform>()) {
            child->applyLayoutWithin(ownRect, childrenBelowCanvas);
        }
    }
}

void RectTransform::applyLayoutChain() {
    std::vector<RectTransform*> chain;
    for (SceneObject* at = &object(); at; at = at->parent()) {
        if (auto* found = at->getComponent<RectTransform>()) {
            chain.push_back(found);
        }
    }
    // The chain was gathered from the element upwards and is applied in reverse, because a root
    // canvas reads its parent's world scale, which must be current by then.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->applySelf();
    }
}

void RectTransform::onCreated() {
    applyLayout();
}

Rect RectTransform::parentRectInParentSpace() const {
    RectTransform* parent = parentRect();
    return parent ? parent->rect() : Rect{};
}

Vector2 RectTransform::referencePoint() const {
    return referencePointWithin(parentRectInParentSpace());
}

Vector2 RectTransform::referencePointWithin(const Rect& parent) const {
    // The pivot picks a point within the anchors' span: in a parent from -200 to 200, anchors 0
    // and 1 with pivot 0.25 give -100. When the anchors coincide the pivot has no effect.
    const Vector2 minPoint = parent.pointAt(anchorMin_);
    const Vector2 maxPoint = parent.pointAt(anchorMax_);
    return minPoint + Vector2::scale(maxPoint - minPoint, pivot_);
}

Canvas* RectTransform::drivingCanvas() const {
    Canvas* canvas = getComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

void RectTransform::applySelf() {
    applySelf(parentRectInParentSpace(), drivingCanvas());
}

void RectTransform::applySelf(const Rect& parentRect, const Canvas* driving) {
    Transform& placement = transform();
    if (const Canvas* canvas = driving) {
        // A root canvas covers the screen: its centre at the screen's, one canvas unit being
        // scaleFactor pixels.
        const Vector2 screen = UiScreen::size();
        const float scale = canvas->scaleFactor();
        placement.setPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
        placement.setRotation(Quaternion::identity());
        SceneObject* parent = object().parent();
        const Vector3 parentScale = parent ? parent->transform().lossyScale() : Vector3::one();
        // Dividing by the parent's scale makes the world scale come out as the scale factor: a
        // factor of 2 below a parent scaled by 4 is stored as 0.5.
        placement.setLocalScale({divideOr(scale, parentScale.x, scale),
                                 divideOr(scale, parentScale.y, scale),
                                 divideOr(scale, parentScale.z, scale)});
        anchoredPosition_ = Vector2::zero();
        laidOutReference_ = Vector2::zero();
    } else {
        // This must come before the local position is overwritten below, or an outside move would
        // be lost.
        absorbTransform();
        const Vector2 reference = referencePointWithin(parentRect);
        Vector3 local = placement.localPosition();
        local.x = reference.x + anchoredPosition_.x;
        local.y = reference.y + anchoredPosition_.y;
        placement.setLocalPosition(local);
        laidOutReference_ = reference;
    }
    laidOut_ = true;
    // Read back from the Transform after the write, because anchoredPosition() compares exactly
    // and any rounding on the way would otherwise look like a move.
    laidOutLocal_ = placement.localPosition();
    laidOutParent_ = object().parent();
}

void RectTransform::changed() {
    // Before the first layout, setters only store their values.
    if (laidOut_) {
        applyLayout();
    }
}

}  // namespace engine
