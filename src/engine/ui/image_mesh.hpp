#pragma once

#include <vector>

#include "engine/math/vector.hpp"

namespace engine {

class Image;

struct ImageVertex {
    Vector2 position;  // in the rect's local space
    Vector2 uv;        // in the texture, 0..1 from the bottom left
};

// The triangles (three vertices each) that draw an image: its visible part cut into the cells of
// its sprite's nine-slice grid when it is sliced or filled and the sprite has a border, else one
// cell over the whole rect. `textureSize` is the loaded texture's pixel size (zero: the sprite's
// own figure). Without a sprite the texture coordinates run 0..1 over the rect.
std::vector<ImageVertex> imageTriangles(const Image& image, Vector2 textureSize);

}  // namespace engine
