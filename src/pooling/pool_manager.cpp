/*
 * Keeps pools of scene objects in one map keyed by group id, reached through class-level functions
 * that need no manager component. SpawnObject looks the id up and falls back on PoolInstaller,
 * whose factory the pool then calls whenever it runs out of free copies. The manager component is
 * separate state: SetTypeManager settles which one survives scene loads and never touches the
 * pools.
 */
#include "pooling/pool_manager.hpp"

// Installing makes a root object and a pool whose factory copies the template under it; spawning
// hands out the oldest free copy (or a new one) and activates it; returning deactivates and frees.
// The factory makes a fresh root when the old one went with its scene, so a pool kept across a
// scene load without an initializer still works.

#include <memory>
#include <utility>

#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace ManagerPooling {

namespace {
// Hands reset to the engine's class state during static initialization, before any pool exists.
const engine::ClassStateRegistration registration{&PoolManager::reset};
}  // namespace

// A function-local static is built on first use, so it does not depend on the order in which other
// statics are initialized.
std::unordered_map<std::string, PoolManager::ScenePool>& PoolManager::AllPools() {
    static std::unordered_map<std::string, ScenePool> pools;
    return pools;
}

engine::Ref<PoolManager>& PoolManager::instance() {
    static engine::Ref<PoolManager> manager;
    return manager;
}

void PoolManager::reset() {
    AllPools().clear();
    instance().reset();
}

void PoolManager::describe(engine::FieldSetBuilder<PoolManager>& type) {
    type.field("TypeLoad", &PoolManager::TypeLoad,
               {{"OnceLoad", SceneType::OnceLoad}, {"DontDestroy", SceneType::DontDestroy}});
}

engine::SceneObject* PoolManager::InstantiateObject(const engine::ObjectTemplate& prefab,
                                                    engine::SceneObject& rootTransform) {
    engine::SceneObject* copy = prefab.instantiate();
    if (!copy) {
        return nullptr;
    }
    copy->setParent(&rootTransform, true);
    copy->setActive(false);
    return copy;
}

engine::Result<engine::SceneObject*> PoolManager::PoolInstaller(const engine::TemplateRef& prefab,
                                                                int size,
                                                                const std::string& idGroup) {
    // Both checks come before createObject, so a refused install leaves no stray root in the
    // scene.
    if (AllPools().count(idGroup) != 0) {
        return engine::Error{"a pool is already registered under \"" + idGroup + "\""};
    }
    if (!prefab) {
        return engine::Error{"the pool \"" + idGroup + "\" has no template"};
    }
    std::shared_ptr<const engine::ObjectTemplate> source = prefab.shared();
    const std::string rootName = source->prototype().name() + " Pool";
    engine::Ref<engine::SceneObject> root = &engine::Runtime::current().createObject(rootName);
    // The factory shares ownership of the template, keeping it alive as long as the pool. It is
    // mutable because it replaces its own captured root, which later calls then reuse.
    auto factory = [source, root, rootName]() mutable -> engine::Ref<engine::SceneObject> {
        if (!root) {
            root = &engine::Runtime::current().createObject(rootName);
        }
        return InstantiateObject(*source, *root);
    };
    // The constructor makes the copies at once: size 3 gives three, of which one is returned in
    // use and two stay free. With size 0 the GetFromPool below makes the first.
    auto [entry, added] = AllPools().emplace(idGroup, ScenePool(std::move(factory), size));
    (void)added;
    return entry->second.GetFromPool().get();
}

// The template matters only when the id has no pool yet; later calls get copies of the one
// installed first, whatever they pass. A failed install is logged and gives null.
engine::SceneObject* PoolManager::SpawnObject(const engine::TemplateRef& prefab,
                                              const std::string& idGroup) {
    engine::SceneObject* object = nullptr;
    auto found = AllPools().find(idGroup);
    if (found == AllPools().end()) {
        auto installed = PoolInstaller(prefab, 1, idGroup);
        if (!installed) {
            engine::Log::error(installed.error());
            return nullptr;
        }
        object = *installed;
    } else {
        object = found->second.GetFromPool().get();
    }
    if (object) {
        object->setActive(true);
    }
    return object;
}

void PoolManager::BackToPool(engine::SceneObject& item, const std::string& idGroup) {
    auto found = AllPools().find(idGroup);
    if (found == AllPools().end()) {
        return;
    }
    item.setActive(false);
    // The pool matches by identity, so a reference made here finds the entry.
    found->second.BackToPool(engine::Ref<engine::SceneObject>(&item));
}

// Destroys no objects and keeps the surviving manager, which reset also forgets.
void PoolManager::ClearPools() {
    AllPools().clear();
}

// The pointer survives the adding of other pools, but not ClearPools or reset.
const PoolManager::ScenePool* PoolManager::FindPool(const std::string& idGroup) {
    auto found = AllPools().find(idGroup);
    return found == AllPools().end() ? nullptr : &found->second;
}

PoolManager* PoolManager::Instance() {
    return instance().get();
}

void PoolManager::SetTypeManager() {
    // Such a manager is neither registered nor compared with the survivor, so several can exist
    // side by side.
    if (TypeLoad == SceneType::OnceLoad) {
        return;
    }
    if (PoolManager* surviving = instance().get(); surviving && surviving != this) {
        // Only the component goes: the object may carry other things.
        engine::Runtime::current().destroy(*this);
        return;
    }
    instance() = this;
    engine::Runtime::current().keepAcrossLoads(object());
}

}  // namespace ManagerPooling
