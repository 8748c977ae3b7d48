#pragma once

#include "engine/math/vector.hpp"
#include "engine/ui/screen_camera.hpp"

namespace engine {

class RectTransform;

// Conversions between screen pixels and UI rects. The camera is the one that rendered the rect;
// null for a screen-space overlay canvas. Each call lays out the rect and its ancestors first, so
// the answer is current even right after re-parenting.
class RectTransformUtility {
  public:
    // The point of the rect's plane under the screen point, in the rect's local space (the pivot
    // is the origin, in canvas units however the canvas is scaled). False when the plane is seen
    // edge on or lies behind the camera.
    static bool screenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                   const ScreenCamera* camera, Vector2& localPoint);
    static bool screenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screenPoint,
                                                   const ScreenCamera* camera, Vector3& worldPoint);
    static bool rectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint,
                                             const ScreenCamera* camera = nullptr);
    static Vector2 worldToScreenPoint(const ScreenCamera* camera, Vector3 worldPoint);
    static ScreenRay screenPointToRay(const ScreenCamera* camera, Vector2 screenPoint);
};

namespace ui_detail {
// The same without laying out first, for callers that just laid out a whole canvas.
bool screenPointToLocal(const RectTransform& rect, Vector2 screenPoint, const ScreenCamera* camera,
                        Vector2& localPoint);
}  // namespace ui_detail

}  // namespace engine
