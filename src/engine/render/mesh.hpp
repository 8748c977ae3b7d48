#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/content/field_set_fwd.hpp"
#include "engine/content/field_traits.hpp"
#include "engine/core/result.hpp"
#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/vector.hpp"

namespace engine {

// Up to four bones move one vertex; unused slots have weight 0.
struct BoneWeight {
    static constexpr int MAX_INFLUENCES = 4;
    std::array<int, MAX_INFLUENCES> boneIndex{};
    std::array<float, MAX_INFLUENCES> weight{};
};

// A sphere around a mesh's vertices, in the mesh's own space.
struct MeshBounds {
    Vector3 centre;
    float radius = 0.0f;
};

// Triangle mesh data, renderer-agnostic. A skinned mesh also has one BoneWeight per vertex and,
// per bone, its name and bind pose: the matrix taking mesh space into that bone's space at rest.
// Asset file ("type": "Mesh"): "vertices", "normals", "uvs", "colors", "triangles" (three vertex
// indices each), "boneWeights" (per vertex [bone, weight, bone, weight, ...]), "boneNames",
// "bindPoses" (16 numbers each, column-major).
struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<int> triangles;
    std::vector<BoneWeight> boneWeights;
    std::vector<std::string> boneNames;
    std::vector<Matrix4x4> bindPoses;

    std::size_t vertexCount() const { return vertices.size(); }
    bool skinned() const { return !boneWeights.empty(); }
    // The arrays agree with each other, their numbers are finite, and every index (triangle
    // corners, weighted bones) is in range. The loader refuses a mesh that fails.
    Result<void> validate() const;

    // Worked out from the vertices on first use and kept. Whoever changes `vertices` after that
    // calls verticesChanged(); shared meshes are const, so only a mesh's owner can change them.
    // Main thread only, like the rest of the scene.
    const MeshBounds& bounds() const;
    void verticesChanged() { boundsKnown_ = false; }

    static void describe(FieldSetBuilder<Mesh>& type);

  private:
    mutable MeshBounds bounds_;
    mutable bool boundsKnown_ = false;
};

template <>
struct FieldTraits<BoneWeight> {
    static void read(const nlohmann::json& value, BoneWeight& out, LoadScope& scope);
};

// 16 numbers, column-major as Matrix4x4 keeps them.
template <>
struct FieldTraits<Matrix4x4> {
    static void read(const nlohmann::json& value, Matrix4x4& out, LoadScope& scope);
};

}  // namespace engine
