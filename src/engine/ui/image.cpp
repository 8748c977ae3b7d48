/*
 * Works out which part of its rect an image shows, as a polygon in the rect's local space.
 * Unfilled images give the whole rect, horizontal and vertical fills a narrower rect, and radial
 * fills a fan. A fan joins its centre, the corners between the ends of the sweep and the two
 * points where those ends meet the rect's edge. The setters hold the amount in 0..1 and the origin
 * in 0..3, so the radial tables are indexed without a check.
 */
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/math/mathf.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
// Corners run counter-clockwise from the lower left.
std::vector<Vector2> outlineOf(const Rect& r) {
    return {r.min(), {r.xMax(), r.yMin()}, r.max(), {r.xMin(), r.yMax()}};
}

// Where a ray from the centre at the angle leaves the rect.
Vector2 boundaryPoint(const Rect& r, Vector2 centre, float degrees) {
    constexpr float EPSILON = 1e-6f;
    const Vector2 direction{std::cos(degrees * mathf::Deg2Rad), std::sin(degrees * mathf::Deg2Rad)};
    float distance = std::numeric_limits<float>::infinity();
    // Each axis gives the distance to the side the ray heads for, and the nearer one wins. A
    // component close to zero is skipped, since dividing by it would give a huge or undefined
    // distance.
    if (direction.x > EPSILON) {
        distance = std::min(distance, (r.xMax() - centre.x) / direction.x);
    } else if (direction.x < -EPSILON) {
        distance = std::min(distance, (r.xMin() - centre.x) / direction.x);
    }
    if (direction.y > EPSILON) {
        distance = std::min(distance, (r.yMax() - centre.y) / direction.y);
    } else if (direction.y < -EPSILON) {
        distance = std::min(distance, (r.yMin() - centre.y) / direction.y);
    }
    return std::isfinite(distance) ? centre + direction * std::max(distance, 0.0f) : centre;
}

// A fan from the centre, sweeping from `start` by `sweep` degrees (negative: clockwise), cut to
// the rect: the centre, the rect's corners the sweep passes, and the two boundary points.
std::vector<Vector2> fan(const Rect& r, Vector2 centre, float start, float sweep) {
    constexpr float ANGLE_EPSILON = 1e-3f;
    const float extent = std::fabs(sweep);
    const float turn = sweep < 0.0f ? -1.0f : 1.0f;
    std::vector<std::pair<float, Vector2>> passed;
    for (Vector2 corner : outlineOf(r)) {
        const Vector2 offset = corner - centre;
        // A fan that turns round a corner has that corner as its centre, where no angle exists.
        if (offset.sqrMagnitude() < 1e-12f) {
            continue;
        }
        const float angle = std::atan2(offset.y, offset.x) * mathf::Rad2Deg;
        // Degrees from the start, counted in the direction of the sweep. With start 90 and a
        // clockwise turn, a corner at 45 gives (45 - 90) * -1 = 45. Corners at either end are left
        // out below, because boundaryPoint adds those points itself.
        const float along = mathf::repeat((angle - start) * turn, 360.0f);
        if (along > ANGLE_EPSILON && along < extent - ANGLE_EPSILON) {
            passed.emplace_back(along, corner);
        }
    }
    std::sort(passed.begin(), passed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vector2> outline{centre, boundaryPoint(r, centre, start)};
    for (const auto& [along, corner] : passed) {
        outline.push_back(corner);
    }
    outline.push_back(boundaryPoint(r, centre, start + sweep));
    return outline;
}
}  // namespace

void Image::setFillAmount(float amount) {
    fillAmount_ = mathf::clamp01(amount);
}

void Image::setFillOrigin(int origin) {
    // The second modulo brings negative origins into range: -1 becomes 3.
    fillOrigin_ = ((origin % 4) + 4) % 4;
}

void Image::setNativeSize() {
    RectTransform* rect = rectTransform();
    if (!sprite_ || !rect) {
        return;
    }
    // With the anchors brought together, the size delta alone sets the size; stretched anchors
    // would add the parent's share.
    rect->setAnchorMax(rect->anchorMin());
    rect->setSizeDelta(sprite_->size());
}

std::vector<Vector2> Image::visibleOutline() const {
    const RectTransform* rectTransformHere = rectTransform();
    const Rect r = rectTransformHere ? rectTransformHere->rect() : Rect{};
    if (type_ != Type::Filled) {
        return outlineOf(r);
    }
    if (fillAmount_ <= 0.0f) {
        return {};
    }
    const float f = fillAmount_;
    switch (fillMethod_) {
        case FillMethod::Horizontal: {
            const float width = r.width * f;
            // Linear fills have two origins, so a stored 3 counts as 1.
            const bool fromRight = fillOrigin_ % 2 == static_cast<int>(OriginHorizontal::Right);
            return outlineOf({fromRight ? r.xMax() - width : r.x, r.y, width, r.height});
        }
        case FillMethod::Vertical: {
            const float height = r.height * f;
            const bool fromTop = fillOrigin_ % 2 == static_cast<int>(OriginVertical::Top);
            return outlineOf({r.x, fromTop ? r.yMax() - height : r.y, r.width, height});
        }
        default:
            break;
    }
    // A full radial fill is the plain rect, which spares a fan whose first and last edge points
    // coincide.
    if (f >= 1.0f) {
        return outlineOf(r);
    }
    const float direction = fillClockwise_ ? -1.0f : 1.0f;
    switch (fillMethod_) {
        case FillMethod::Radial90: {
            // The corner it turns round, and the lower angle of the quarter it covers.
            static constexpr float LOWEST[] = {0.0f, -90.0f, -180.0f, 90.0f};
            // Indexed by origin, in step with LOWEST. From the bottom left, clockwise at 0.5, the
            // sweep starts at 0 + 90 and turns -45, ending on 45 degrees.
            const Vector2 corners[] = {
                r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
            const float low = LOWEST[fillOrigin_];
            return fan(r, corners[fillOrigin_], fillClockwise_ ? low + 90.0f : low,
                       direction * 90.0f * f);
        }
        case FillMethod::Radial180: {
            // The middle of the edge it turns round, and where a clockwise sweep starts.
            static constexpr float CLOCKWISE_START[] = {180.0f, 90.0f, 0.0f, -90.0f};
            const Vector2 c = r.center();
            const Vector2 edges[] = {
                {c.x, r.yMin()}, {r.xMin(), c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
            // A counter-clockwise sweep starts at the other end of the same half turn: for the
            // bottom edge, 180 becomes 0.
            const float start = CLOCKWISE_START[fillOrigin_];
            return fan(r, edges[fillOrigin_], fillClockwise_ ? start : start - 180.0f,
                       direction * 180.0f * f);
        }
        case FillMethod::Radial360: {
            // From the top, clockwise at 0.25, the sweep runs from 90 to 0 degrees and shows the
            // upper right quarter.
            static constexpr float START[] = {-90.0f, 0.0f, 90.0f, 180.0f};
            return fan(r, r.center(), START[fillOrigin_], direction * 360.0f * f);
        }
        default:
            return outlineOf(r);
    }
}

}  // namespace engine
