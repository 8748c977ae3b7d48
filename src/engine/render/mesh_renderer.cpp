/*
 * Decides which mesh and material an object is drawn with, putting a fallback behind each
 * reference, and lists renderers in the current Runtime while they are enabled.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

const Material& defaultMaterial() {
    static const Material material;
    return material;
}

// The mesh reference wins, so setPrimitive() has a visible effect only while it is unset. With
// Primitive::None as well the result is null, which callers must expect.
std::shared_ptr<const Mesh> MeshFilter::sharedMesh() const {
    return mesh_ ? mesh_.shared() : primitiveMesh(primitive_);
}

// primitive_ keeps its value and counts again if the mesh reference becomes unset.
void MeshFilter::setSharedMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = AssetRef<const Mesh>({}, std::move(mesh));
}

void MeshFilter::describe(FieldSetBuilder<MeshFilter>& type) {
    type.field("mesh", &MeshFilter::mesh_)
        .field("primitive", &MeshFilter::primitive_,
               {{"None", Primitive::None},
                {"Cube", Primitive::Cube},
                {"Plane", Primitive::Plane},
                {"Quad", Primitive::Quad},
                {"Sphere", Primitive::Sphere},
                {"Cylinder", Primitive::Cylinder}});
}

// Don't keep the returned reference across setMaterial(), which can release the material it points
// to.
const Material& MeshRenderer::material() const {
    return material_ ? *material_ : defaultMaterial();
}

void MeshRenderer::setMaterial(std::shared_ptr<const Material> material) {
    material_ = AssetRef<const Material>({}, std::move(material));
}

void MeshRenderer::onEnabled() {
    Runtime::current().components<MeshRenderer>().add(*this);
}

void MeshRenderer::onDisabled() {
    Runtime::current().components<MeshRenderer>().remove(*this);
}

void MeshRenderer::describe(FieldSetBuilder<MeshRenderer>& type) {
    type.field("material", &MeshRenderer::material_)
        .field("castShadows", &MeshRenderer::castShadows_);
}

}  // namespace engine
