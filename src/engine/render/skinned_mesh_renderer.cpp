/*
 * Poses a mesh by its bones. computeSkinMatrices makes one matrix per bind pose, and bakeMesh
 * blends them by each vertex's weights into a copy of the mesh. While enabled, the component is in
 * the runtime's list, from which RenderSystem draws it. The free functions at the end move a look
 * onto another skeleton by matching object names.
 */
#include "engine/render/skinned_mesh_renderer.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

void SkinnedMeshRenderer::describe(FieldSetBuilder<SkinnedMeshRenderer>& type) {
    type.field("mesh", &SkinnedMeshRenderer::mesh_)
        .field("bones", &SkinnedMeshRenderer::bones_)
        .field("rootBone", &SkinnedMeshRenderer::rootBone_)
        .field("color", &SkinnedMeshRenderer::color_);
}

void SkinnedMeshRenderer::setSharedMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = AssetRef<const Mesh>({}, std::move(mesh));
}

void SkinnedMeshRenderer::onEnabled() {
    Runtime::current().components<SkinnedMeshRenderer>().add(*this);
}

void SkinnedMeshRenderer::onDisabled() {
    Runtime::current().components<SkinnedMeshRenderer>().remove(*this);
}

void SkinnedMeshRenderer::remapReferences(const CloneMap& map) {
    for (Ref<SceneObject>& bone : bones_) {
        bone = map.remap(bone);
    }
    rootBone_ = map.remap(rootBone_);
}

std::vector<std::string> SkinnedMeshRenderer::boneNames() const {
    std::vector<std::string> names(bones_.size());
    const Mesh* mesh = mesh_.get();
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        // The live object's name wins over the mesh's, so a renamed bone is reported, and later
        // matched by reskin, under its new name.
        if (const SceneObject* bone = bones_[i].get()) {
            names[i] = bone->name();
        } else if (mesh && i < mesh->boneNames.size()) {
            names[i] = mesh->boneNames[i];
        }
    }
    return names;
}

void SkinnedMeshRenderer::computeSkinMatrices(std::vector<Matrix4x4>& out) const {
    const Mesh* mesh = mesh_.get();
    const std::size_t count = mesh ? mesh->bindPoses.size() : 0;
    // The count follows the mesh's bind poses, not bones_: surplus bones are ignored, and slots
    // without a bone keep the identity.
    out.assign(count, Matrix4x4::identity());  // keeps its storage when the size is the same
    if (count == 0) {
        return;
    }
    const Matrix4x4 worldToRenderer = transform().worldToLocalMatrix();
    for (std::size_t i = 0; i < count && i < bones_.size(); ++i) {
        if (const SceneObject* bone = bones_[i].get()) {
            // Read from right to left: mesh rest space to bone space, to world, to renderer space.
            // With the renderer at the origin and a bone that rested at x = 2 and now stands at x
            // = 5, a vertex at x = 3 goes to 1, then to 6.
            out[i] = worldToRenderer * bone->transform().localToWorldMatrix() * mesh->bindPoses[i];
        }
    }
}

void SkinnedMeshRenderer::bakeMesh(Mesh& out) const {
    const Mesh* mesh = mesh_.get();
    if (!mesh) {
        out = Mesh{};
        return;
    }
    out = *mesh;
    if (!mesh->skinned()) {
        return;
    }
    out.verticesChanged();
    // This scratch is a member that a const call writes to, so two threads must not bake the same
    // renderer at once.
    std::vector<Matrix4x4>& skin = skinScratch_;
    computeSkinMatrices(skin);
    // Normals are skinned only when there is one per vertex; otherwise the copied ones stay as
    // they are.
    const bool withNormals = mesh->normals.size() == mesh->vertices.size();
    for (std::size_t v = 0; v < mesh->vertices.size() && v < mesh->boneWeights.size(); ++v) {
        const BoneWeight& weights = mesh->boneWeights[v];
        Vector3 position;
        Vector3 normal;
        float total = 0.0f;
        for (int k = 0; k < BoneWeight::MAX_INFLUENCES; ++k) {
            const float weight = weights.weight[static_cast<std::size_t>(k)];
            const int bone = weights.boneIndex[static_cast<std::size_t>(k)];
            // A skipped influence adds nothing to total either, so the rest make up for it:
            // weights 0.5 and 0.25 beside a bad slot of 0.25 are divided by 0.75.
            if (weight == 0.0f || bone < 0 || static_cast<std::size_t>(bone) >= skin.size()) {
                continue;
            }
            const Matrix4x4& matrix = skin[static_cast<std::size_t>(bone)];
            position += matrix.multiplyPoint3x4(mesh->vertices[v]) * weight;
            if (withNormals) {
                normal += matrix.multiplyVector(mesh->normals[v]) * weight;
            }
            total += weight;
        }
        // Weights that do not add up to 1 are taken as proportions; none leaves the vertex at rest.
        if (total > 0.0f) {
            out.vertices[v] = position / total;
            if (withNormals) {
                out.normals[v] = normal.normalized();
            }
        }
    }
}

std::vector<Ref<SceneObject>> findBonesByName(SceneObject& root,
                                              const std::vector<std::string>& names) {
    std::vector<Ref<SceneObject>> found(names.size());
    std::size_t missing = names.size();
    root.forEachInHierarchy([&](SceneObject& candidate) {
        if (missing == 0) {
            return;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            // There is no break after a match, because several slots may ask for the same name and
            // all of them get this object. A filled slot is not overwritten, which keeps the first
            // match.
            if (!found[i] && !names[i].empty() && names[i] == candidate.name()) {
                found[i] = &candidate;
                --missing;
            }
        }
    });
    return found;
}

void reskin(SkinnedMeshRenderer& target, const SkinnedMeshRenderer& source, SceneObject& root) {
    // The path goes along with the mesh, so target.meshPath() names the same content as source's.
    target.setSharedMesh(AssetRef<const Mesh>(source.meshPath(), source.sharedMesh()));
    target.setBones(findBonesByName(root, source.boneNames()));
}

}  // namespace engine
