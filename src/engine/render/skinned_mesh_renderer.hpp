#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

// Draws a shared mesh deformed by a skeleton: vertex i follows the bones its weights name, each
// through bones()[k]. Mesh, bones and root bone can all be replaced at run time (re-skinning a
// character keeps its skeleton and swaps the mesh).
// Content fields: "mesh" (a Mesh path), "bones" (references to bone objects, in the mesh's bone
// order), "rootBone", "color" (a tint).
class SkinnedMeshRenderer : public Component {
  public:
    SkinnedMeshRenderer() = default;

    const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_.shared(); }
    // The content path the mesh came from, when it came from one.
    const std::string& meshPath() const { return mesh_.path(); }
    void setSharedMesh(std::shared_ptr<const Mesh> mesh);
    void setSharedMesh(AssetRef<const Mesh> mesh) { mesh_ = std::move(mesh); }

    const std::vector<Ref<SceneObject>>& bones() const { return bones_; }
    void setBones(std::vector<Ref<SceneObject>> bones) { bones_ = std::move(bones); }
    SceneObject* rootBone() const { return rootBone_.get(); }
    void setRootBone(Ref<SceneObject> rootBone) { rootBone_ = std::move(rootBone); }

    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }

    // The name behind each bone slot: the bone object's name, or for an empty slot the mesh's
    // name for that bone (empty when it has none).
    std::vector<std::string> boneNames() const;

    // Per bone slot, the matrix taking a rest-pose vertex of the mesh to where the bone has moved
    // it, in this renderer's space. An empty slot keeps its vertices at rest.
    void computeSkinMatrices(std::vector<Matrix4x4>& out) const;
    // A snapshot of the mesh as the bones pose it now, in this renderer's space: positions and
    // normals skinned, everything else copied. Without a mesh `out` is emptied. Baking again into
    // the same `out` reuses its storage, so a per-frame bake allocates nothing.
    void bakeMesh(Mesh& out) const;

    void remapReferences(const CloneMap& map) override;

    static void describe(FieldSetBuilder<SkinnedMeshRenderer>& type);

  protected:
    // Listed in Runtime::components<SkinnedMeshRenderer>() while enabled.
    void onEnabled() override;
    void onDisabled() override;

  private:
    AssetRef<const Mesh> mesh_;
    std::vector<Ref<SceneObject>> bones_;
    Ref<SceneObject> rootBone_;
    Color color_;
    mutable std::vector<Matrix4x4> skinScratch_;
};

// For each name, the first object of that name below root (root included), depth first with
// parents before children, inactive objects included; an empty reference where none matches.
std::vector<Ref<SceneObject>> findBonesByName(SceneObject& root,
                                              const std::vector<std::string>& names);

// Re-skins target with source's look: source's shared mesh, and bones matched by name below
// root in the order of source's bones. The root bone is left as it is.
void reskin(SkinnedMeshRenderer& target, const SkinnedMeshRenderer& source, SceneObject& root);

}  // namespace engine
