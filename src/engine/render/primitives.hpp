#pragma once

#include <memory>

#include "engine/render/mesh.hpp"

namespace engine {

enum class Primitive { None, Cube, Plane, Quad, Sphere, Cylinder };

// Shared built-in meshes, made once: a unit cube and sphere (diameter 1), a 10 by 10 plane facing
// +Y, a unit quad facing -Z (its front seen by a camera looking along +Z), a cylinder of height 2.
std::shared_ptr<const Mesh> primitiveMesh(Primitive primitive);

}  // namespace engine
