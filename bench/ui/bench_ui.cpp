// The UI's image geometry per drawn image and frame: the visible outline alone (what a plain
// stretched image needs) against the nine-slice triangles of sliced and filled sprites.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/image_mesh.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

using namespace engine;

// A runtime holding one 420 x 300 image under a canvas, set up once so that the loops time the
// geometry alone. image is borrowed from the scene object, which lives as long as the runtime.
struct Sheet {
    Runtime runtime;
    Image* image = nullptr;

    Sheet(Image::Type type, Image::FillMethod method, float fill, bool border) {
        SceneObject& root = runtime.createObject("Canvas");
        root.addComponent<RectTransform>();
        root.addComponent<Canvas>();
        SceneObject& object = runtime.createObject("Image", &root);
        object.addComponent<RectTransform>().setSizeDelta({420, 300});
        image = &object.addComponent<Image>();
        auto sprite = std::make_shared<Sprite>();
        sprite->texturePath = "Sprites/Panel";
        sprite->textureSize = {96, 96};
        if (border) {
            // Borders of 28 on each side leave a middle of 96 - 2 * 28 = 40 pixels to stretch.
            sprite->border = {28, 28, 28, 28};
        }
        image->setSprite({"Sprites/Panel", sprite});
        image->setType(type);
        image->setFillMethod(method);
        image->setFillAmount(fill);
    }
};

void outlineOnly(benchmark::State& state) {
    // Simple with a full fill and no border: the same set-up as the simple case of triangles, so
    // the two figures can be compared.
    Sheet sheet(Image::Type::Simple, Image::FillMethod::Horizontal, 1.0f, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet.image->visibleOutline());
    }
}
BENCHMARK(outlineOnly);

void triangles(benchmark::State& state, Image::Type type, Image::FillMethod method, float fill,
               bool border) {
    Sheet sheet(type, method, fill, border);
    for (auto _ : state) {
        // The size passed here repeats the sprite's textureSize and has to change with it.
        benchmark::DoNotOptimize(imageTriangles(*sheet.image, {96, 96}));
    }
    // Three vertices make a triangle. Counted once more after the loop, outside the timing, to
    // show how much geometry each case yields.
    state.counters["triangles"] =
        static_cast<double>(imageTriangles(*sheet.image, {96, 96}).size() / 3);
}
BENCHMARK_CAPTURE(triangles, simple, Image::Type::Simple, Image::FillMethod::Horizontal, 1.0f,
                  false);
BENCHMARK_CAPTURE(triangles, sliced, Image::Type::Sliced, Image::FillMethod::Horizontal, 1.0f,
                  true);
BENCHMARK_CAPTURE(triangles, slicedHalfBar, Image::Type::Filled, Image::FillMethod::Horizontal,
                  0.5f, true);
// 0.65 of a full turn is 234 degrees, so the fill ends at a slanted edge, not along an axis.
BENCHMARK_CAPTURE(triangles, slicedRadial, Image::Type::Filled, Image::FillMethod::Radial360, 0.65f,
                  true);

}  // namespace

BENCHMARK_MAIN();
