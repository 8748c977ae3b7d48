/*
 * Checks the triangles imageTriangles builds for an Image by measuring them instead of comparing
 * vertex lists, so how a slice is split into triangles does not matter. The fixture puts an image
 * with a bordered sprite on a shared canvas; the tests then sum the area of its triangles, look up
 * the texture coordinate at chosen points, or both. Points are given from the rect's bottom left
 * and moved into the image's local space before the lookup.
 */
#include "engine/ui/image_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/image.hpp"
#include "ui_fixture.hpp"

namespace engine::testing {
namespace {

// The texture coordinate the triangles give a point, in texture pixels; nothing where no
// triangle covers it.
std::optional<Vector2> texelAt(const std::vector<ImageVertex>& triangles, Vector2 p,
                               Vector2 textureSize) {
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vector2 a = triangles[i].position;
        const Vector2 b = triangles[i + 1].position;
        const Vector2 c = triangles[i + 2].position;
        const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        // The determinant is twice the signed area, so a triangle without area is skipped before
        // it can divide the weights. Dividing by the signed value gives the same weights for
        // either winding.
        if (std::fabs(det) < 1e-9f) {
            continue;
        }
        const float wa = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / det;
        const float wb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / det;
        const float wc = 1.0f - wa - wb;
        // Slightly negative weights pass, so rounding cannot lose a point on the edge two
        // triangles share.
        constexpr float E = -1e-4f;
        if (wa >= E && wb >= E && wc >= E) {
            const Vector2 uv =
                triangles[i].uv * wa + triangles[i + 1].uv * wb + triangles[i + 2].uv * wc;
            return Vector2{uv.x * textureSize.x, uv.y * textureSize.y};
        }
    }
    return std::nullopt;
}

float areaOf(const std::vector<ImageVertex>& triangles) {
    float total = 0.0f;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vector2 a = triangles[i].position;
        const Vector2 b = triangles[i + 1].position;
        const Vector2 c = triangles[i + 2].position;
        // The absolute value is taken per triangle: opposite windings do not cancel, and
        // overlapping triangles count twice.
        total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return total;
}

// Shoelace formula, closing from the last point to the first. The sign is dropped at the end, so
// either winding works, and so does a concave outline that does not cross itself, such as a radial
// fill past half. Fewer than three points give 0.
float areaOf(const std::vector<Vector2>& polygon) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

class ImageMeshTest : public UiTest {
  protected:
    // A 64 x 32 texture with 10 pixel borders all round, unless a case says otherwise.
    Image& imageOf(Vector2 size, Image::Type type, float pixelsPerUnit = 100.0f, Rect rect = {},
                   Vector2 textureSize = {64, 32}) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texturePath = "Sprites/Test";
        sprite->textureSize = textureSize;
        sprite->rect = rect;
        sprite->border = {10, 10, 10, 10};
        sprite->pixelsPerUnit = pixelsPerUnit;
        auto& image = makeElement<Image>(canvas.object(), "Image", {}, size);
        image.setSprite({"Sprites/Test", sprite});
        image.setType(type);
        return image;
    }
    // A point by its offset from the rect's bottom left.
    static Vector2 at(const Image& image, Vector2 offset) {
        return image.rectTransform()->rect().min() + offset;
    }

    // Initialised while the fixture is constructed, so the canvas exists before SetUp runs.
    Canvas& canvas = makeCanvas();
};

TEST_F(ImageMeshTest, SlicedCornersKeepTheirPixelsWhileEdgesAndCentreStretch) {
    using Type = Image::Type;
    struct Case {
        const char* what;
        Vector2 size;
        Type type;
        float pixelsPerUnit;
        bool onASheet;   // the region (64, 32, 64, 32) of a 128 x 64 texture
        Vector2 offset;  // from the rect's bottom left
        Vector2 texel;   // expected, in texture pixels
    };
    // At 100 pixels per unit a border pixel takes one unit. In the 200 x 100 rect the corners are
    // 10 units and the middle 44 x 12 pixels stretch over 180 x 80, so (100, 50) maps to 10 + 90 /
    // 180 * 44 = 32 and 10 + 40 / 80 * 12 = 16. A height of 10 cannot hold 10 + 10, so the borders
    // halve on both axes and 2.5 units in is still pixel 5. On the sheet the region's origin (64,
    // 32) is added.
    const Case cases[] = {
        {"sliced: bottom left corner", {200, 100}, Type::Sliced, 100, false, {5, 5}, {5, 5}},
        {"sliced: top right corner", {200, 100}, Type::Sliced, 100, false, {195, 95}, {59, 27}},
        {"sliced: centre", {200, 100}, Type::Sliced, 100, false, {100, 50}, {32, 16}},
        {"sliced: left edge, up", {200, 100}, Type::Sliced, 100, false, {5, 50}, {5, 16}},
        {"sliced: top edge, across", {200, 100}, Type::Sliced, 100, false, {100, 97}, {32, 29}},
        {"simple: stretched whole", {200, 100}, Type::Simple, 100, false, {50, 50}, {16, 16}},
        {"too small: borders shrink", {10, 10}, Type::Sliced, 100, false, {2.5f, 2.5f}, {5, 5}},
        {"too low: corners square", {100, 10}, Type::Sliced, 100, false, {2.5f, 2.5f}, {5, 5}},
        {"too low: bottom edge", {100, 10}, Type::Sliced, 100, false, {50, 2.5f}, {32, 5}},
        {"denser: smaller corners", {200, 100}, Type::Sliced, 200, false, {2.5f, 2.5f}, {5, 5}},
        // Units per pixel beyond a float: the corners as large as fit.
        {"tiny pixels per unit", {200, 100}, Type::Sliced, 1e-38f, false, {25, 25}, {5, 5}},
        {"a sheet's region", {200, 100}, Type::Sliced, 100, true, {5, 5}, {69, 37}},
        {"a sheet's region: centre", {200, 100}, Type::Sliced, 100, true, {100, 50}, {96, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect region = c.onASheet ? Rect{64, 32, 64, 32} : Rect{};
        const Vector2 textureSize = c.onASheet ? Vector2{128, 64} : Vector2{64, 32};
        Image& image = imageOf(c.size, c.type, c.pixelsPerUnit, region, textureSize);
        const auto triangles = imageTriangles(image, textureSize);
        // A gap lowers the sum and an overlap raises it, so the slices have to tile the rect.
        EXPECT_NEAR(areaOf(triangles), c.size.x * c.size.y, 1e-2f);
        const auto texel = texelAt(triangles, at(image, c.offset), textureSize);
        ASSERT_TRUE(texel);
        EXPECT_NEAR(texel->x, c.texel.x, 1e-3f);
        EXPECT_NEAR(texel->y, c.texel.y, 1e-3f);
        runtime->destroyImmediate(image.object());
    }
}

TEST_F(ImageMeshTest, AFillCutsTheSlicesInsteadOfSqueezingThem) {
    Image& image = imageOf({200, 100}, Image::Type::Filled);
    image.setFillMethod(Image::FillMethod::Horizontal);
    image.setFillAmount(0.5f);
    const auto triangles = imageTriangles(image, {64, 32});
    for (const ImageVertex& v : triangles) {
        EXPECT_LE(v.position.x, at(image, {100, 0}).x + 1e-3f);
    }
    // The left corner as it is unfilled; at the cut, the stretched centre as it is unfilled.
    const auto corner = texelAt(triangles, at(image, {5, 5}), {64, 32});
    // One unit inside the cut, which lies at half of 200.
    const auto cut = texelAt(triangles, at(image, {99, 50}), {64, 32});
    ASSERT_TRUE(corner && cut);
    EXPECT_NEAR(corner->x, 5.0f, 1e-3f);
    // The middle still spans its full 180 units, giving about 31.76; squeezing the slices into the
    // filled half would give another pixel.
    EXPECT_NEAR(cut->x, 10.0f + (99.0f - 10.0f) / 180.0f * 44.0f, 1e-3f);
    EXPECT_FALSE(texelAt(triangles, at(image, {101, 50}), {64, 32}));
}

TEST_F(ImageMeshTest, SlicedTrianglesCoverExactlyWhatTheFillShows) {
    using Method = Image::FillMethod;
    struct Case {
        Method method;
        float amount;
        int origin;
    };
    const Case cases[] = {
        {Method::Horizontal, 0.3f, 1}, {Method::Vertical, 0.05f, 0},  {Method::Radial90, 0.4f, 2},
        {Method::Radial180, 0.7f, 1},  {Method::Radial360, 0.15f, 0}, {Method::Radial360, 0.8f, 3},
        {Method::Radial360, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method) * 100 + static_cast<int>(c.amount * 100));
        Image& image = imageOf({200, 100}, Image::Type::Filled);
        image.setFillMethod(c.method);
        image.setFillAmount(c.amount);
        image.setFillOrigin(c.origin);
        // The outline is the reference for the covered area. Vertical 0.05 shows a strip 5 units
        // high, 1000 in area, so that cut runs through the 10 unit border slices themselves.
        EXPECT_NEAR(areaOf(imageTriangles(image, {64, 32})), areaOf(image.visibleOutline()), 0.5f);
        runtime->destroyImmediate(image.object());
    }
}

TEST_F(ImageMeshTest, WithoutASpriteTheCoordinatesRunOverTheRect) {
    auto& image = makeElement<Image>(canvas.object(), "Plain", {}, {200, 100});
    image.setType(Image::Type::Sliced);
    const auto triangles = imageTriangles(image, {});
    EXPECT_NEAR(areaOf(triangles), 200.0f * 100.0f, 1e-2f);
    // A texture size of 1 x 1 leaves the coordinates unscaled: 50 / 200 = 0.25 and 75 / 100 =
    // 0.75.
    const auto texel = texelAt(triangles, at(image, {50, 75}), {1, 1});
    ASSERT_TRUE(texel);
    EXPECT_NEAR(texel->x, 0.25f, 1e-5f);
    EXPECT_NEAR(texel->y, 0.75f, 1e-5f);
    image.setType(Image::Type::Filled);
    image.setFillAmount(0.0f);
    // An empty fill yields no triangles at all, not triangles without area.
    EXPECT_TRUE(imageTriangles(image, {}).empty());
}

}  // namespace
}  // namespace engine::testing
