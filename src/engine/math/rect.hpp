#pragma once

#include <ostream>

#include "engine/math/vector.hpp"

namespace engine {

// An axis-aligned rectangle: x and y are its minimum corner (bottom left, since UI y grows
// upwards).
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float xValue, float yValue, float widthValue, float heightValue)
        : x(xValue), y(yValue), width(widthValue), height(heightValue) {}
    static constexpr Rect minMax(Vector2 min, Vector2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Edges count as inside, so a point on the border of two touching rects hits both.
    constexpr bool contains(Vector2 point) const {
        return point.x >= xMin() && point.x <= xMax() && point.y >= yMin() && point.y <= yMax();
    }
    // The point at normalised coordinates (0,0 the minimum corner, 1,1 the maximum).
    constexpr Vector2 pointAt(Vector2 normalized) const {
        return {x + width * normalized.x, y + height * normalized.y};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
        return out << "Rect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    }
};

}  // namespace engine
