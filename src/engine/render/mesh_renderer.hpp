#pragma once

#include <memory>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/primitives.hpp"

namespace engine {

// Which mesh an object shows: a Mesh asset by path, else a built-in primitive.
// Content fields: "mesh" (a Mesh path), "primitive" (Cube, Plane, Quad, Sphere, Cylinder).
class MeshFilter : public Component {
  public:
    MeshFilter() = default;

    std::shared_ptr<const Mesh> sharedMesh() const;
    void setSharedMesh(std::shared_ptr<const Mesh> mesh);
    void setPrimitive(Primitive primitive) { primitive_ = primitive; }

    static void describe(FieldSetBuilder<MeshFilter>& type);

  private:
    AssetRef<const Mesh> mesh_;
    Primitive primitive_ = Primitive::None;
};

// Draws the object's MeshFilter mesh with a material. A material set at run time replaces the
// authored one for this renderer only.
// Content fields: "material" (a Material path), "castShadows", "receiveShadows".
class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;

    const Material& material() const;
    std::shared_ptr<const Material> sharedMaterial() const { return material_.shared(); }
    void setMaterial(std::shared_ptr<const Material> material);
    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool cast) { castShadows_ = cast; }

    static void describe(FieldSetBuilder<MeshRenderer>& type);

  protected:
    // Listed in Runtime::components<MeshRenderer>() while enabled.
    void onEnabled() override;
    void onDisabled() override;

  private:
    AssetRef<const Material> material_;
    bool castShadows_ = true;
};

// The material every renderer without one uses: plain white, lit.
const Material& defaultMaterial();

}  // namespace engine
