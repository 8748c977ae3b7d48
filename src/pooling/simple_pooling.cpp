/*
 * Keeps its copies in one list and reads their active state in place of a separate free mark.
 * Installing fills the list with inactive copies, Spawn activates one or grows the list, and
 * BackToPool only deactivates.
 */
#include "pooling/simple_pooling.hpp"

#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"

namespace ManagerPooling {

void SimplePooling::describe(engine::FieldSetBuilder<SimplePooling>& type) {
    type.field("Prefab", &SimplePooling::Prefab);
}

engine::SceneObject* SimplePooling::InstantiateObject() {
    if (!Prefab) {
        engine::Log::error("the pool of \"" + object().name() + "\" has no template");
        return nullptr;
    }
    engine::SceneObject* copy = Prefab->instantiate(&object());
    if (!copy) {
        return nullptr;
    }
    // A copy left active would count as taken, so it is switched off before it joins the list.
    copy->setActive(false);
    Pool.emplace_back(copy);
    return copy;
}

void SimplePooling::PoolInstaller(int size) {
    for (int i = 0; i < size; ++i) {
        InstantiateObject();
    }
}

engine::SceneObject* SimplePooling::Spawn() {
    for (const auto& entry : Pool) {
        // A reference whose copy is gone yields null and is skipped.
        if (engine::SceneObject* copy = entry.get(); copy && !copy->activeSelf()) {
            copy->setActive(true);
            return copy;
        }
    }
    engine::SceneObject* copy = InstantiateObject();
    if (copy) {
        copy->setActive(true);
    }
    return copy;
}

void SimplePooling::BackToPool(engine::SceneObject& obj) {
    obj.setActive(false);
}

}  // namespace ManagerPooling
