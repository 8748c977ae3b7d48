#pragma once

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class Canvas;

// The layout of a UI element: a rectangle placed relative to its parent's rectangle by anchors
// (normalised points of the parent rect), a pivot (normalised point of its own rect), a size
// delta (size beyond the anchors' span) and an anchored position (pivot offset from the anchors'
// reference point).
//
// The layout lives in the object's Transform: the rect transform writes its pivot's position,
// relative to the parent rect's pivot, into the local position (x and y; z stays as it is), and
// leaves rotation and scale alone. World positions of UI elements are therefore ordinary
// Transform positions; under a screen-space canvas they are screen pixels from the bottom left.
// A local position moved through the Transform (dragged items, say) is taken into the anchored
// position at the next layout, and so is a change of parent: a world-keeping re-parent keeps the
// element where it is.
//
// Setters lay out the element and the rect transforms below it at once; canvases lay out their
// whole tree each frame and when the screen changes.
class RectTransform : public Component {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Bottom, Top };

    RectTransform() = default;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    void setAnchorMin(Vector2 anchor);
    void setAnchorMax(Vector2 anchor);
    void setAnchors(Vector2 min, Vector2 max);
    void setPivot(Vector2 pivot);
    void setSizeDelta(Vector2 sizeDelta);
    void setAnchoredPosition(Vector2 position);

    // The rect's corners relative to the corners of the anchors' span.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void setOffsetMin(Vector2 offset);
    void setOffsetMax(Vector2 offset);

    // Sets the size along an axis, whatever the anchors' span adds to it.
    void setSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rect to one edge of the parent, inset from it, with the given size.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in the element's own local space: the pivot is the origin.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }

    // The parent's rect transform, or null when the parent has none (or there is no parent).
    RectTransform* parentRect() const;
    // The nearest canvas on this object or above it, and the outermost one.
    Canvas* canvas() const;
    Canvas* rootCanvas() const;

    // Corners in world space (screen pixels under a screen-space canvas), in the order bottom
    // left, top left, top right, bottom right. Lays out this element and its ancestors first.
    std::array<Vector3, 4> worldCorners();
    std::array<Vector3, 4> localCorners() const;
    // The x/y bounds of the world corners.
    Rect worldBounds();

    // Writes the layout into the Transforms of this element and every rect transform below it.
    void applyLayout();
    // Writes the layout of this element and of its ancestors: enough for world-space queries.
    void applyLayoutChain();

  protected:
    void onCreated() override;

  private:
    // Parent rect (in the parent's local space) that the anchors refer to; empty without one.
    Rect parentRectInParentSpace() const;
    // Where the anchors put the pivot before the anchored position, in the parent's space.
    Vector2 referencePoint() const;
    Vector2 referencePointWithin(const Rect& parent) const;
    Rect rectWithin(const Rect& parent) const;
    // The same with the driving canvas (or null) already known.
    Rect rectWithin(const Rect& parent, const Canvas* driving) const;
    Canvas* drivingCanvas() const;
    // Takes Transform moves and re-parenting since the last layout into the anchored position.
    void absorbTransform();
    void applySelf();
    void applySelf(const Rect& parentRect, const Canvas* driving);
    void applyLayoutWithin(const Rect& parent, bool belowCanvas);
    void changed();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 anchoredPosition_;

    // What the last layout wrote, to tell its own writes from other people's.
    bool laidOut_ = false;
    Vector3 laidOutLocal_;
    Vector2 laidOutReference_;
    Ref<SceneObject> laidOutParent_;
};

}  // namespace engine
