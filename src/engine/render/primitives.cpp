/*
 * Builds the built-in meshes in code, with positions, normals, uvs and triangle indices but no
 * colours or bones. The flat shapes are put together from addQuad() calls, while the sphere and
 * cylinder lay out vertices around the Y axis and index between neighbours. primitiveMesh() builds
 * all of them on its first call and hands out the same const meshes from then on.
 */
#include "engine/render/primitives.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// The normal is stored as given, so callers must pass the direction of up x right, or lighting and
// winding disagree: the cube's front has right +X, up +Y and normal -Z.
void addQuad(Mesh& mesh, Vector3 corner, Vector3 right, Vector3 up, Vector3 normal) {
    // Indices count from the vertices already present, so quads can be appended: the cube's second
    // face starts at 4.
    const int base = static_cast<int>(mesh.vertices.size());
    const Vector3 points[4] = {corner, corner + right, corner + right + up, corner + up};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        mesh.vertices.push_back(points[i]);
        mesh.normals.push_back(normal);
        mesh.uvs.push_back(uvs[i]);
    }
    // Clockwise seen from the front, as left-handed space winds front faces.
    for (int index : {0, 2, 1, 0, 3, 2}) {
        mesh.triangles.push_back(base + index);
    }
}

Mesh makeCube() {
    Mesh mesh;
    const float h = 0.5f;
    addQuad(mesh, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // front, facing -Z
    addQuad(mesh, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    addQuad(mesh, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    addQuad(mesh, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});
    addQuad(mesh, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    addQuad(mesh, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});
    return mesh;
}

Mesh makePlane() {
    Mesh mesh;
    addQuad(mesh, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
    for (Vector2& uv : mesh.uvs) {
        // The uvs now run from 0 to 10 over 10 units, one texture repeat per unit where the
        // sampler wraps.
        uv = uv * 10.0f;
    }
    return mesh;
}

Mesh makeQuad() {
    Mesh mesh;
    addQuad(mesh, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    return mesh;
}

Mesh makeSphere() {
    Mesh mesh;
    constexpr int rings = 16;
    constexpr int segments = 24;
    const float pi = std::numbers::pi_v<float>;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings;
        const float theta = v * pi;
        // The last column repeats the first one's positions with u = 1, so the texture doesn't run
        // backwards across the seam. This gives 17 x 25 = 425 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const float phi = u * 2.0f * pi;
            const Vector3 n{std::sin(theta) * std::sin(phi), -std::cos(theta),
                            std::sin(theta) * std::cos(phi)};
            mesh.vertices.push_back(n * 0.5f);
            mesh.normals.push_back(n);
            mesh.uvs.push_back({u, v});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Rings run from the bottom pole up, so b lies above a. For r = 0, s = 0 the triangles
            // are 0, 1, 25 and 1, 26, 25; at each pole one of the pair collapses to practically no
            // area.
            const int a = r * (segments + 1) + s;
            const int b = a + segments + 1;
            for (int index : {a, a + 1, b, a + 1, b + 1, b}) {
                mesh.triangles.push_back(index);
            }
        }
    }
    return mesh;
}

Mesh makeCylinder() {
    Mesh mesh;
    constexpr int segments = 24;
    const float pi = std::numbers::pi_v<float>;
    for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / segments;
        const float phi = u * 2.0f * pi;
        const Vector3 n{std::sin(phi), 0.0f, std::cos(phi)};
        // Bottom before top: even indices are the lower rim and odd ones the upper, which the
        // triangle loop relies on.
        for (float y : {-1.0f, 1.0f}) {
            mesh.vertices.push_back({n.x * 0.5f, y, n.z * 0.5f});
            mesh.normals.push_back(n);
            mesh.uvs.push_back({u, (y + 1.0f) * 0.5f});
        }
    }
    for (int s = 0; s < segments; ++s) {
        const int a = s * 2;
        for (int index : {a, a + 2, a + 1, a + 2, a + 3, a + 1}) {
            mesh.triangles.push_back(index);
        }
    }
    // The caps need rim vertices of their own because their normals point along Y, not outwards.
    // The centres land at index 50 (bottom) and 76 (top).
    for (float y : {-1.0f, 1.0f}) {
        const int centre = static_cast<int>(mesh.vertices.size());
        mesh.vertices.push_back({0, y, 0});
        mesh.normals.push_back({0, y, 0});
        mesh.uvs.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const float phi = static_cast<float>(s) / segments * 2.0f * pi;
            mesh.vertices.push_back({std::sin(phi) * 0.5f, y, std::cos(phi) * 0.5f});
            mesh.normals.push_back({0, y, 0});
            mesh.uvs.push_back({0.5f + std::sin(phi) * 0.5f, 0.5f + std::cos(phi) * 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            const int a = centre + 1 + s;
            // The rim runs the other way round when seen from below, so the bottom cap swaps two
            // corners to stay clockwise from its front.
            if (y > 0) {
                mesh.triangles.insert(mesh.triangles.end(), {centre, a, a + 1});
            } else {
                mesh.triangles.insert(mesh.triangles.end(), {centre, a + 1, a});
            }
        }
    }
    return mesh;
}
}  // namespace

std::shared_ptr<const Mesh> primitiveMesh(Primitive primitive) {
    // The enum's value is the index, so entries must keep the order of Primitive; None yields
    // null.
    static const std::array<std::shared_ptr<const Mesh>, 6> meshes = {
        nullptr,
        std::make_shared<const Mesh>(makeCube()),
        std::make_shared<const Mesh>(makePlane()),
        std::make_shared<const Mesh>(makeQuad()),
        std::make_shared<const Mesh>(makeSphere()),
        std::make_shared<const Mesh>(makeCylinder()),
    };
    return meshes[static_cast<std::size_t>(primitive)];
}

}  // namespace engine
