/*
 * Maps screen points onto the plane of a UI rect by casting a ray and intersecting it with that
 * plane. The public rect queries first bring the Transforms of the rect and its ancestors up to
 * date, then share the same intersection; the ui_detail variant skips that step and reads the
 * Transforms as they stand.
 */
#include "engine/ui/rect_transform_utility.hpp"

#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
bool screenPointToWorld(const RectTransform& rect, Vector2 screenPoint, const ScreenCamera* camera,
                        Vector3& worldPoint) {
    const ScreenRay ray = RectTransformUtility::screenPointToRay(camera, screenPoint);
    const Transform& placement = rect.transform();
    const Vector3 normal = placement.rotation() * Vector3::forward();
    // The cosine-like factor between ray and plane normal; near zero the ray runs along the plane
    // and the division below would blow up.
    const float facing = Vector3::dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f) {
        return false;
    }
    // Distance along the ray to the plane. Without a camera, screen point (300, 200) meets an
    // unrotated rect lying at z = 5 in (300, 200, 5).
    const float distance = Vector3::dot(placement.position() - ray.origin, normal) / facing;
    // An overlay has no eye: its ray is a line through the screen point.
    if (camera && distance < 0.0f) {
        return false;
    }
    worldPoint = ray.origin + ray.direction * distance;
    return true;
}
}  // namespace

bool RectTransformUtility::screenPointToLocalPointInRectangle(RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const ScreenCamera* camera,
                                                              Vector2& localPoint) {
    rect.applyLayoutChain();
    return ui_detail::screenPointToLocal(rect, screenPoint, camera, localPoint);
}

bool RectTransformUtility::screenPointToWorldPointInRectangle(RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const ScreenCamera* camera,
                                                              Vector3& worldPoint) {
    rect.applyLayoutChain();
    return screenPointToWorld(rect, screenPoint, camera, worldPoint);
}

bool RectTransformUtility::rectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint,
                                                        const ScreenCamera* camera) {
    Vector2 local;
    // The order matters: the conversion lays out the chain and fills the point, which is read only
    // if it succeeded.
    return screenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.rect().contains(local);
}

Vector2 RectTransformUtility::worldToScreenPoint(const ScreenCamera* camera, Vector3 worldPoint) {
    return camera ? camera->worldToScreenPoint(worldPoint) : toVector2(worldPoint);
}

ScreenRay RectTransformUtility::screenPointToRay(const ScreenCamera* camera, Vector2 screenPoint) {
    if (camera) {
        return camera->screenPointToRay(screenPoint);
    }
    return {toVector3(screenPoint), Vector3::forward()};
}

namespace ui_detail {
bool screenPointToLocal(const RectTransform& rect, Vector2 screenPoint, const ScreenCamera* camera,
                        Vector2& localPoint) {
    Vector3 world;
    if (!screenPointToWorld(rect, screenPoint, camera, world)) {
        return false;
    }
    // The inverse transform also undoes the canvas scale, so 100 pixels from the pivot become 50
    // units at scale 2. Dropping z loses nothing, as the point lies in the rect's plane.
    localPoint = toVector2(rect.transform().inverseTransformPoint(world));
    return true;
}
}  // namespace ui_detail

}  // namespace engine
