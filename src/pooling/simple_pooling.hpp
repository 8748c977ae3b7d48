#pragma once

#include <vector>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace ManagerPooling {

// A pool owned by one component: copies of one template under the pooler's own object. Being
// inactive is what makes a copy free.
class SimplePooling : public engine::Component {
  public:
    SimplePooling() = default;

    engine::TemplateRef Prefab;
    // A copy of the pooler starts with no copies of its own.
    std::vector<engine::Ref<engine::SceneObject>> Pool;

    void PoolInstaller(int size);
    // The first inactive copy, activated; a new one when every copy is out.
    engine::SceneObject* Spawn();
    void BackToPool(engine::SceneObject& obj);
    engine::SceneObject* InstantiateObject();

    static void describe(engine::FieldSetBuilder<SimplePooling>& type);
};

}  // namespace ManagerPooling
