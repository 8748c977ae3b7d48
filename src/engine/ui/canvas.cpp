/*
 * Keeps a list of enabled canvases and starts layout from the outermost canvas of a tree. Enabling
 * a canvas lists it and lays out its root; from then on the root lays itself out again in
 * lateUpdate, and refreshAll does the same on demand. Scale is worked out on request, from an
 * enabled CanvasScaler on the same object or else from the canvas's own factor, and changes to a
 * live scaler reach the root through refreshCanvas. Draw order is likewise computed afresh on each
 * call.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/mathf.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/hierarchy_order.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

namespace {
// Enabled canvases, in the order they were enabled.
std::vector<Ref<Canvas>> enabledCanvases;
const ClassStateRegistration registration{&Canvas::reset};

// A parent's graphics are appended before its children's. An inactive object ends the walk for its
// whole branch, while a disabled graphic drops only itself.
void collectGraphics(SceneObject& object, std::vector<Graphic*>& out) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (Graphic* graphic : object.getComponents<Graphic>()) {
        if (graphic->isActiveAndEnabled()) {
            out.push_back(graphic);
        }
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        collectGraphics(object.child(i), out);
    }
}
}  // namespace

float Canvas::scaleFactor() const {
    if (auto* scaler = getComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        return scaler->scaleFactorFor(UiScreen::size());
    }
    return scaleFactor_;
}

void Canvas::setScaleFactor(float factor) {
    // Negated so that NaN, which fails every comparison, is refused along with zero and negatives.
    if (!(factor > 0.0f)) {
        Log::errorf("a canvas scale factor must be positive, not {}", factor);
        return;
    }
    scaleFactor_ = factor;
    if (isActiveAndEnabled()) {
        refreshLayout();
    }
}

// An ancestor canvas counts without a check of its enabled state, here and in rootCanvas().
bool Canvas::isRootCanvas() const {
    for (SceneObject* at = object().parent(); at; at = at->parent()) {
        if (at->getComponent<Canvas>()) {
            return false;
        }
    }
    return true;
}

// The walk goes on to the top, so the last canvas found wins. With none above, the canvas is its
// own root, so the result is never null.
Canvas* Canvas::rootCanvas() {
    Canvas* outermost = this;
    for (SceneObject* at = object().parent(); at; at = at->parent()) {
        if (Canvas* found = at->getComponent<Canvas>()) {
            outermost = found;
        }
    }
    return outermost;
}

Vector2 Canvas::size() const {
    const float scale = scaleFactor();
    const Vector2 screen = UiScreen::size();
    // A 1920 x 1080 screen at scale 2 gives 960 x 540 units. A scale that is not positive falls
    // back to screen pixels instead of dividing by it.
    return scale > 0.0f ? screen / scale : screen;
}

RectTransform* Canvas::rectTransform() const {
    return getComponent<RectTransform>();
}

std::vector<Graphic*> Canvas::graphicsInDrawOrder() const {
    std::vector<Graphic*> graphics;
    collectGraphics(object(), graphics);
    return graphics;
}

void Canvas::refreshLayout() {
    if (RectTransform* rect = rectTransform()) {
        rect->applyLayout();
    }
}

std::vector<Canvas*> Canvas::rootCanvasesInDrawOrder() {
    std::vector<Canvas*> roots;
    for (const Ref<Canvas>& canvas : enabledCanvases) {
        if (Canvas* live = canvas.get(); live && live->isRootCanvas()) {
            roots.push_back(live);
        }
    }
    // Orders 5, 0, 0 come out as 0, 0, 5, with the two equal ones placed by hierarchy.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder_ != b->sortingOrder_) {
            return a->sortingOrder_ < b->sortingOrder_;
        }
        return ui_detail::hierarchyLess(a->object(), b->object());
    });
    return roots;
}

void Canvas::refreshAll() {
    // A copy, so that canvases enabled or disabled meanwhile cannot disturb the loop.
    const std::vector<Ref<Canvas>> canvases = enabledCanvases;
    for (const Ref<Canvas>& canvas : canvases) {
        if (Canvas* live = canvas.get(); live && live->isRootCanvas()) {
            live->refreshLayout();
        }
    }
}

void Canvas::reset() {
    enabledCanvases.clear();
}

void Canvas::onEnabled() {
    enabledCanvases.emplace_back(this);
    rootCanvas()->refreshLayout();
}

void Canvas::onDisabled() {
    // Entries whose canvas is gone are swept out too, so dead references do not pile up.
    std::erase_if(enabledCanvases, [this](const Ref<Canvas>& canvas) {
        return canvas.get() == this || !canvas.alive();
    });
}

void Canvas::lateUpdate() {
    // Nested canvases leave this to their root, which lays out the whole tree.
    if (isRootCanvas()) {
        refreshLayout();
    }
}

void CanvasScaler::setScaleMode(ScaleMode mode) {
    scaleMode_ = mode;
    changed();
}

void CanvasScaler::setScaleFactor(float factor) {
    if (!(factor > 0.0f)) {
        Log::errorf("a canvas scale factor must be positive, not {}", factor);
        return;
    }
    scaleFactor_ = factor;
    changed();
}

void CanvasScaler::setReferenceResolution(Vector2 resolution) {
    if (!(resolution.x > 0.0f && resolution.y > 0.0f)) {
        Log::errorf("a reference resolution cannot be {} x {}", resolution.x, resolution.y);
        return;
    }
    referenceResolution_ = resolution;
    changed();
}

void CanvasScaler::setScreenMatchMode(ScreenMatchMode mode) {
    screenMatchMode_ = mode;
    changed();
}

void CanvasScaler::setMatchWidthOrHeight(float match) {
    matchWidthOrHeight_ = mathf::clamp01(match);
    changed();
}

float CanvasScaler::scaleFactorFor(Vector2 screenSize) const {
    float scale = scaleFactor_;
    if (scaleMode_ == ScaleMode::ScaleWithScreenSize && referenceResolution_.x > 0.0f &&
        referenceResolution_.y > 0.0f) {
        const float widthScale = screenSize.x / referenceResolution_.x;
        const float heightScale = screenSize.y / referenceResolution_.y;
        switch (screenMatchMode_) {
            case ScreenMatchMode::MatchWidthOrHeight: {
                // Blended in log space, so that halving one axis and doubling the other cancel
                // out at 0.5.
                const float logWidth = std::log2(widthScale);
                const float logHeight = std::log2(heightScale);
                // A 1600 x 600 screen against a reference of 800 x 600 has ratios 2 and 1, so logs
                // 1 and 0. A match of 0.5 blends them to 0.5, and the scale is about 1.41.
                scale = std::exp2(mathf::lerp(logWidth, logHeight, matchWidthOrHeight_));
                break;
            }
            // With the same ratios of 2 and 1, Expand takes 1 and Shrink takes 2.
            case ScreenMatchMode::Expand:
                scale = std::min(widthScale, heightScale);
                break;
            case ScreenMatchMode::Shrink:
                scale = std::max(widthScale, heightScale);
                break;
        }
    }
    // Applied after the mode is settled, so constant pixel size follows the player's scale as
    // well.
    return scale * UiScreen::userScale();
}

void CanvasScaler::onEnabled() {
    refreshCanvas();
}

void CanvasScaler::onDisabled() {
    refreshCanvas();
}

void CanvasScaler::changed() {
    // Before it is live the scaler may not even be on an object yet; enabling lays out.
    if (isActiveAndEnabled()) {
        refreshCanvas();
    }
}

// Starts from the root even when the scaler sits on a nested canvas. Without a live canvas on the
// object nothing is done, since the canvas lays out when enabled.
void CanvasScaler::refreshCanvas() {
    if (Canvas* canvas = getComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) {
        canvas->rootCanvas()->refreshLayout();
    }
}

}  // namespace engine
