#pragma once

#include <string>
#include <unordered_map>

#include "engine/content/asset_ref.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/result.hpp"
#include "pooling/pool.hpp"

namespace engine {
class ObjectTemplate;
class SceneObject;
}  // namespace engine

namespace ManagerPooling {

// The process-wide registry of pools of scene objects, by group id. The game pools through its
// three class-level operations; a manager component only decides whether it survives scene loads.
class PoolManager : public engine::Component {
  public:
    enum class SceneType {
        OnceLoad = 0,     // lives and dies with its scene
        DontDestroy = 1,  // the first such manager survives scene loads
    };
    using ScenePool = Pool<engine::Ref<engine::SceneObject>>;

    PoolManager() = default;

    SceneType TypeLoad = SceneType::OnceLoad;

    // A root "<template name> Pool" in the active scene holding `size` inactive copies, registered
    // under the id; returns one object of it, in use and inactive. An id already registered is
    // refused, naming the id, and nothing is made.
    static engine::Result<engine::SceneObject*> PoolInstaller(const engine::TemplateRef& prefab,
                                                              int size, const std::string& idGroup);
    // An active object of the id's pool, the pool installed first when there is none. The object
    // keeps the placement it had when handed back; the caller places it.
    static engine::SceneObject* SpawnObject(const engine::TemplateRef& prefab,
                                            const std::string& idGroup);
    // Deactivates the object and frees it in the id's pool; an unknown id leaves it as it is.
    static void BackToPool(engine::SceneObject& item, const std::string& idGroup);
    // The pools' factory: a copy under the root, keeping its world placement, deactivated.
    static engine::SceneObject* InstantiateObject(const engine::ObjectTemplate& prefab,
                                                  engine::SceneObject& rootTransform);

    // Pools of earlier scenes are forgotten (their objects went with their scene).
    static void ClearPools();
    static const ScenePool* FindPool(const std::string& idGroup);
    // The manager that survives scene loads, once one has registered.
    static PoolManager* Instance();

    void SetTypeManager();

    static void describe(engine::FieldSetBuilder<PoolManager>& type);
    static void reset();

  protected:
    void onCreated() override { SetTypeManager(); }

  private:
    static std::unordered_map<std::string, ScenePool>& AllPools();
    static engine::Ref<PoolManager>& instance();
};

}  // namespace ManagerPooling
