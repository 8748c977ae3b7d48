#pragma once

#include <string>

#include "engine/core/ref.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector.hpp"

namespace engine {

class Scene;
class SceneObject;

// An authored object hierarchy, built once from its file into a scene that never runs, and copied
// into scenes on demand. References inside the template point inside each copy.
class ObjectTemplate {
  public:
    ObjectTemplate(std::string path, SceneObject& prototype);

    const std::string& path() const { return path_; }
    const SceneObject& prototype() const { return *prototype_.get(); }

    // At the template's own placement in the active scene, or under a parent (local placement).
    SceneObject* instantiate(SceneObject* parent = nullptr) const;
    SceneObject* instantiate(Vector3 position, Quaternion rotation,
                             SceneObject* parent = nullptr) const;
    SceneObject* instantiateInto(Scene& scene) const;

  private:
    std::string path_;
    Ref<SceneObject> prototype_;
};

}  // namespace engine
