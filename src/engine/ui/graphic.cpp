/*
 * Works out a graphic's drawing colour and whether a screen point hits it, reading the hierarchy
 * afresh on each call.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_transform_utility.hpp"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return getComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return object().getComponentInParent<Canvas>();
}

namespace {
float tint(float colour, float by) {
    // Both forms give the plain colour at 1, so there is no jump; 0.5 tinted by 1.2 gives 0.5 +
    // 0.5 * 0.2 = 0.6.
    return by <= 1.0f ? colour * by : colour + (1.0f - colour) * (by - 1.0f);
}
}  // namespace

Color Graphic::finalColor() const {
    const Color& by = stateTint_;
    const Color tinted{tint(color_.r, by.r), tint(color_.g, by.g), tint(color_.b, by.b),
                       tint(color_.a, by.a)};
    return tinted.withAlpha(tinted.a * CanvasGroup::alphaFor(object()));
}

bool Graphic::raycast(Vector2 screenPoint, const ScreenCamera* camera) const {
    const RectTransform* rect = rectTransform();
    Vector2 local;
    // The order matters: local holds the point only once the conversion succeeds, and the masks
    // take the screen point instead.
    return rect && ui_detail::screenPointToLocal(*rect, screenPoint, camera, local) &&
           rect->rect().contains(local) && RectMask::passes(object(), screenPoint, camera);
}

}  // namespace engine
