#include "engine/ui/shrink_to_fit.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// Content fixed to the element's pivot fits in one pass; content that hangs from a parent's edge
// moves as the element's rect grows and takes a few more, each coming closer from above.
constexpr int MAX_PASSES = 6;
// In canvas units: a rect exactly on the parent's edge fits.
constexpr float TOLERANCE = 0.01f;

struct Extent {
    Vector2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    bool any = false;

    void add(const RectTransform& rect, const Matrix4x4& worldToSpace) {
        for (const Vector3& corner : rect.localCorners()) {
            const Vector2 at =
                toVector2(worldToSpace.multiplyPoint3x4(rect.transform().transformPoint(corner)));
            min = Vector2::min(min, at);
            max = Vector2::max(max, at);
        }
        any = true;
    }
};

void gather(const SceneObject& object, const Matrix4x4& worldToSpace, Extent& extent) {
    const auto* rect = object.getComponent<RectTransform>();
    const auto* mask = object.getComponent<RectMask>();
    const bool masks = rect && mask && mask->enabled();
    if (rect && (masks || object.getComponent<Graphic>())) {
        extent.add(*rect, worldToSpace);
    }
    if (masks) {
        return;
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        gather(object.child(i), worldToSpace, extent);
    }
}

// The parent's rect transform when the element is one the layout places inside it.
RectTransform* placingParent(const ShrinkToFit& fitter) {
    auto* own = fitter.getComponent<RectTransform>();
    if (!own) {
        return nullptr;
    }
    if (const auto* canvas = fitter.getComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        return nullptr;
    }
    return own->parentRect();
}

}  // namespace

Rect ShrinkToFit::contentBounds() const {
    RectTransform* parent = placingParent(*this);
    if (!parent) {
        return {};
    }
    Extent extent;
    gather(object(), parent->transform().worldToLocalMatrix(), extent);
    return extent.any ? Rect::minMax(extent.min, extent.max) : Rect{};
}

void ShrinkToFit::fit() {
    RectTransform* parent = placingParent(*this);
    if (!parent) {
        return;
    }
    auto* own = getComponent<RectTransform>();
    if (!based_) {
        baseSizeDelta_ = own->sizeDelta();
        based_ = true;
    }
    const Rect area = parent->rect();
    fittedFor_ = area.size();
    float scale = 1.0f;
    apply(scale);
    // The element scales about its pivot, which stays where the anchors put it.
    const Vector2 pivot = toVector2(transform().localPosition());
    for (int pass = 0; pass < MAX_PASSES; ++pass) {
        const Rect content = contentBounds();
        float ratio = 1.0f;
        const auto side = [&ratio](float room, float reach) {
            if (reach > room + TOLERANCE && room > 0.0f) {
                ratio = std::min(ratio, room / reach);
            }
        };
        side(area.xMax() - pivot.x, content.xMax() - pivot.x);
        side(pivot.x - area.xMin(), pivot.x - content.xMin());
        side(area.yMax() - pivot.y, content.yMax() - pivot.y);
        side(pivot.y - area.yMin(), pivot.y - content.yMin());
        const float next = std::max(MIN_SCALE, scale * ratio);
        if (ratio >= 1.0f || next >= scale) {
            break;
        }
        scale = next;
        apply(scale);
    }
    scale_ = scale;
}

void ShrinkToFit::apply(float scale) {
    auto* own = getComponent<RectTransform>();
    RectTransform* parent = own ? own->parentRect() : nullptr;
    if (!parent) {
        return;
    }
    // Scaled by `scale` about its pivot, a rect 1/scale times as large covers what the authored
    // one covered.
    const Vector2 span = Vector2::scale(parent->rect().size(), own->anchorMax() - own->anchorMin());
    own->setSizeDelta((span + baseSizeDelta_) / scale - span);
    const Vector3 local = transform().localScale();
    transform().setLocalScale({scale, scale, local.z});
}

void ShrinkToFit::onEnabled() {
    pending_ = true;
    fit();
}

void ShrinkToFit::lateUpdate() {
    RectTransform* parent = placingParent(*this);
    if (!parent) {
        return;
    }
    if (pending_ || !(parent->rect().size() == fittedFor_)) {
        pending_ = false;
        fit();
    }
}

}  // namespace engine
