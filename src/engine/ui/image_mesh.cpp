// Nine-slice drawing, in three steps:
// 1. The grid: columns at the rect's left, left + border, right - border, right (rows the same),
//    the borders in canvas units (pixels * REFERENCE_PIXELS_PER_UNIT / pixelsPerUnit), all shrunk
//    by one factor when they do not fit, so corners stay round; the texture grid is the sprite's
//    region cut by the same borders in pixels.
// 2. An image that is not filled shows every cell whole: a quad each. A filled one's visible
//    outline (a convex polygon or a fan, Image::visibleOutline) falls into triangles, and each
//    triangle is clipped to each cell of the grid (Sutherland-Hodgman on four edges).
// 3. Inside a cell the mapping from position to texture is linear on each axis, so every clipped
//    vertex takes its texture coordinate from its cell: corners keep their size, edges and
//    centre stretch, and a fill cuts through the slices instead of squeezing them.
#include "engine/ui/image_mesh.hpp"

#include <algorithm>
#include <array>

#include "engine/math/rect.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

namespace {
// A triangle clipped by the four sides of a cell has at most seven corners. Rounding could put
// corners of a sliver a hair either side of a line and make more; those past the room are dropped.
struct Polygon {
    std::array<Vector2, 8> points{};
    std::size_t size = 0;

    void push(Vector2 p) {
        if (size < points.size()) {
            points[size++] = p;
        }
    }
};

// The part of a convex polygon on the kept side of x = at (axis 0) or y = at (axis 1).
Polygon clip(const Polygon& polygon, int axis, float at, bool keepBelow) {
    Polygon out;
    const auto coordinate = [axis](Vector2 p) { return axis == 0 ? p.x : p.y; };
    const auto inside = [&](Vector2 p) {
        return keepBelow ? coordinate(p) <= at : coordinate(p) >= at;
    };
    if (polygon.size == 0) {
        return out;
    }
    Vector2 a = polygon.points[polygon.size - 1];
    bool aInside = inside(a);
    for (std::size_t i = 0; i < polygon.size; ++i) {
        const Vector2 b = polygon.points[i];
        const bool bInside = inside(b);
        if (aInside != bInside) {
            const float t = (at - coordinate(a)) / (coordinate(b) - coordinate(a));
            out.push(a + (b - a) * t);
        }
        if (bInside) {
            out.push(b);
        }
        a = b;
        aInside = bInside;
    }
    return out;
}

// Grid lines on one axis, in local space and in texture coordinates.
struct Axis {
    std::array<float, 4> at{};
    std::array<float, 4> uv{};
    int cells = 1;
};

Axis axisOf(float start, float length, float first, float last, float regionStart,
            float regionLength, float borderFirst, float borderLast, float textureLength) {
    Axis axis;
    const float toUv = textureLength > 0 ? 1.0f / textureLength : 0.0f;
    if (first <= 0 && last <= 0) {
        axis.at = {start, start + length, 0, 0};
        axis.uv = {regionStart * toUv, (regionStart + regionLength) * toUv, 0, 0};
        return axis;
    }
    axis.cells = 3;
    axis.at = {start, start + first, start + length - last, start + length};
    axis.uv = {regionStart * toUv, (regionStart + borderFirst) * toUv,
               (regionStart + regionLength - borderLast) * toUv,
               (regionStart + regionLength) * toUv};
    return axis;
}

float along(const Axis& axis, int cell, float value) {
    const float span = axis.at[cell + 1] - axis.at[cell];
    const float t = span > 0 ? (value - axis.at[cell]) / span : 0.0f;
    return axis.uv[cell] + (axis.uv[cell + 1] - axis.uv[cell]) * t;
}
}  // namespace

std::vector<ImageVertex> imageTriangles(const Image& image, Vector2 textureSize) {
    std::vector<ImageVertex> triangles;
    std::vector<Vector2> outline;
    if (image.type() == Image::Type::Filled) {
        outline = image.visibleOutline();
        if (outline.size() < 3) {
            return triangles;
        }
    }
    const RectTransform* rectTransform = image.rectTransform();
    const Rect r = rectTransform ? rectTransform->rect() : Rect{};
    const Sprite* sprite = image.sprite().get();

    Rect region{0, 0, 1, 1};
    Vector2 texture{1, 1};
    Vector4 border;  // in texture pixels
    Vector4 inset;   // in local units
    if (sprite && sprite->size().x > 0 && sprite->size().y > 0) {
        region = sprite->region();
        texture = textureSize.x > 0 && textureSize.y > 0 ? textureSize : sprite->textureSize;
        const bool sliced =
            image.type() == Image::Type::Sliced || image.type() == Image::Type::Filled;
        if (sliced && sprite->hasBorder()) {
            border = sprite->border;
            // Units per pixel, lowered so that the borders fit; taken as the least of the
            // ratios rather than a product, so a pixel scale beyond a float stays finite.
            float units = Sprite::REFERENCE_PIXELS_PER_UNIT / sprite->pixelsPerUnit;
            if (border.x + border.z > 0) {
                units = std::min(units, r.width / (border.x + border.z));
            }
            if (border.y + border.w > 0) {
                units = std::min(units, r.height / (border.y + border.w));
            }
            inset = border * std::max(units, 0.0f);
        }
    }
    const Axis columns = axisOf(r.x, r.width, inset.x, inset.z, region.x, region.width, border.x,
                                border.z, texture.x);
    const Axis rows = axisOf(r.y, r.height, inset.y, inset.w, region.y, region.height, border.y,
                             border.w, texture.y);

    const auto emit = [&](const Polygon& cell, int column, int row) {
        const auto vertex = [&](Vector2 p) {
            return ImageVertex{p, {along(columns, column, p.x), along(rows, row, p.y)}};
        };
        for (std::size_t i = 1; i + 1 < cell.size; ++i) {
            triangles.push_back(vertex(cell.points[0]));
            triangles.push_back(vertex(cell.points[i]));
            triangles.push_back(vertex(cell.points[i + 1]));
        }
    };
    triangles.reserve(static_cast<std::size_t>(columns.cells * rows.cells) * 6);
    const auto cellOpen = [](const Axis& axis, int cell) {
        return axis.at[cell + 1] > axis.at[cell];
    };
    if (image.type() != Image::Type::Filled) {
        // The whole rect shows: each cell is a quad.
        for (int column = 0; column < columns.cells; ++column) {
            for (int row = 0; row < rows.cells; ++row) {
                if (cellOpen(columns, column) && cellOpen(rows, row)) {
                    Polygon quad;
                    quad.push({columns.at[column], rows.at[row]});
                    quad.push({columns.at[column + 1], rows.at[row]});
                    quad.push({columns.at[column + 1], rows.at[row + 1]});
                    quad.push({columns.at[column], rows.at[row + 1]});
                    emit(quad, column, row);
                }
            }
        }
        return triangles;
    }
    for (std::size_t t = 1; t + 1 < outline.size(); ++t) {
        Polygon triangle;
        triangle.push(outline[0]);
        triangle.push(outline[t]);
        triangle.push(outline[t + 1]);
        for (int column = 0; column < columns.cells; ++column) {
            if (!cellOpen(columns, column)) {
                continue;
            }
            Polygon strip = clip(triangle, 0, columns.at[column], false);
            strip = clip(strip, 0, columns.at[column + 1], true);
            for (int row = 0; row < rows.cells && strip.size >= 3; ++row) {
                if (cellOpen(rows, row)) {
                    Polygon cell = clip(strip, 1, rows.at[row], false);
                    emit(clip(cell, 1, rows.at[row + 1], true), column, row);
                }
            }
        }
    }
    return triangles;
}

}  // namespace engine
