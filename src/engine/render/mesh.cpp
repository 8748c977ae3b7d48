/*
 * Checks mesh data, computes its bounding sphere on demand and reads its fields from JSON. The
 * readers check the form of a single value, while validate checks what depends on several arrays
 * together, such as indices against the vertex and bone counts.
 */
#include "engine/render/mesh.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/finite.hpp"
#include "engine/content/type_registry.hpp"

namespace engine {

Result<void> Mesh::validate() const {
    const std::size_t count = vertices.size();
    // Each per-vertex array is optional: it is either empty or exactly as long as vertices.
    const auto sized = [count](std::size_t size) { return size == 0 || size == count; };
    if (!sized(normals.size()) || !sized(uvs.size()) || !sized(colors.size()) ||
        !sized(boneWeights.size())) {
        return Error{"normals, uvs, colours and bone weights need one entry per vertex"};
    }
    if (!finite::each(vertices) || !finite::each(normals) || !finite::each(uvs) ||
        !finite::each(colors) || !finite::each(bindPoses)) {
        return Error{"vertices, normals, uvs, colours and bind poses must be numbers"};
    }
    if (triangles.size() % 3 != 0) {
        return Error{"triangles need three indices each"};
    }
    // With 4 vertices, only 0 to 3 pass. The sign is tested first because a negative index would
    // turn huge in the cast.
    for (int index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= count) {
            return Error{"a triangle names vertex " + std::to_string(index) + " of " +
                         std::to_string(count)};
        }
    }
    if (bindPoses.size() != boneNames.size()) {
        return Error{"bone names and bind poses differ in number"};
    }
    for (const BoneWeight& weight : boneWeights) {
        for (int i = 0; i < BoneWeight::MAX_INFLUENCES; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            if (!std::isfinite(weight.weight[slot])) {
                return Error{"a bone weight is not a number"};
            }
            // A slot with zero weight is unused, so its bone index is not checked.
            if (weight.weight[slot] != 0.0f &&
                (weight.boneIndex[slot] < 0 ||
                 static_cast<std::size_t>(weight.boneIndex[slot]) >= boneNames.size())) {
                return Error{"a vertex is weighted to bone " +
                             std::to_string(weight.boneIndex[slot]) + " of " +
                             std::to_string(boneNames.size())};
            }
        }
    }
    return {};
}

// Computed on the first call and then kept. Once boundsKnown_ is set the vertices are not read
// again, so later changes to them do not show while it stays set.
const MeshBounds& Mesh::bounds() const {
    if (boundsKnown_) {
        return bounds_;
    }
    bounds_ = {};
    if (!vertices.empty()) {
        Vector3 lo = vertices.front();
        Vector3 hi = lo;
        for (const Vector3& v : vertices) {
            lo = Vector3::min(lo, v);
            hi = Vector3::max(hi, v);
        }
        bounds_.centre = (lo + hi) * 0.5f;
        // Half the box's diagonal reaches every vertex, though a tighter sphere may exist: corners
        // (0, 0, 0) and (2, 4, 4) give centre (1, 2, 2) and radius 3.
        bounds_.radius = (hi - lo).magnitude() * 0.5f;
    }
    boundsKnown_ = true;
    return bounds_;
}

void Mesh::describe(FieldSetBuilder<Mesh>& type) {
    type.field("vertices", &Mesh::vertices)
        .field("normals", &Mesh::normals)
        .field("uvs", &Mesh::uvs)
        .field("colors", &Mesh::colors)
        .field("triangles", &Mesh::triangles)
        .field("boneWeights", &Mesh::boneWeights)
        .field("boneNames", &Mesh::boneNames)
        .field("bindPoses", &Mesh::bindPoses);
}

void FieldTraits<BoneWeight>::read(const nlohmann::json& value, BoneWeight& out, LoadScope& scope) {
    // Pairs are flattened: [0, 0.75, 2, 0.25] means bone 0 at 0.75 and bone 2 at 0.25. An empty
    // array is accepted.
    if (!value.is_array() || value.size() % 2 != 0 ||
        value.size() > 2 * BoneWeight::MAX_INFLUENCES) {
        scope.fail("expected a bone weight [bone, weight, ...] with up to four pairs");
    }
    // Starts fresh, so slots beyond the given pairs hold defaults and not what out held before.
    BoneWeight weight;
    for (std::size_t pair = 0; pair * 2 < value.size(); ++pair) {
        int bone = 0;
        FieldTraits<int>::read(value[pair * 2], bone, scope);
        // The upper limit is left to Mesh::validate, which knows the number of bones.
        if (bone < 0) {
            scope.fail("expected a bone index, found " + std::to_string(bone));
        }
        weight.boneIndex[pair] = bone;
        weight.weight[pair] = detail::readNumber(value[pair * 2 + 1], scope);
    }
    out = weight;
}

void FieldTraits<Matrix4x4>::read(const nlohmann::json& value, Matrix4x4& out, LoadScope& scope) {
    if (!value.is_array() || value.size() != 16) {
        scope.fail("expected a matrix of 16 numbers");
    }
    // Elements are stored in file order, without transposing.
    for (std::size_t i = 0; i < 16; ++i) {
        out.m[i] = detail::readNumber(value[i], scope);
    }
}

}  // namespace engine
