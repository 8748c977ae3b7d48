#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/component_cast.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;

// An object of the scene hierarchy: a name, a layer, its own active flag, a parent and ordered
// children, a transform and components. Parents own their children; scenes own the roots.
class SceneObject : public Tracked {
  public:
    static constexpr int LAYER_COUNT = 32;

    explicit SceneObject(std::string name = "Object");
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int layer() const { return layer_; }
    // Layers outside 0..31 are refused with an error.
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    SceneObject* parent() const { return parent_; }
    SceneObject* root();

    std::size_t childCount() const { return children_.size(); }
    SceneObject& child(std::size_t index) const { return *children_[index]; }
    // A direct child by name, or a '/'-separated path of names; inactive children count too.
    SceneObject* findChild(std::string_view path) const;
    // Any descendant by name, depth first.
    SceneObject* findDescendant(std::string_view name) const;
    // Moves the object under a new parent (null: a root of the parent's or its own scene).
    void setParent(SceneObject* parent, bool worldPositionStays = true);
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    bool isDescendantOf(const SceneObject& ancestor) const;

    // Depth-first, parents before children, this object first.
    void forEachInHierarchy(const std::function<void(SceneObject&)>& visit);

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false);
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false);
    template <class T>
    T* getComponentInParent();
    std::size_t componentCount() const { return components_.size(); }
    Component& component(std::size_t index) const { return *components_[index]; }

    // Takes a component built elsewhere (by a content factory, say).
    Component& addComponent(std::unique_ptr<Component> component);

    bool destroyQueued() const { return destroyQueued_; }

  private:
    friend class Component;
    friend class Scene;
    friend class Runtime;
    friend class Transform;

    void attachChild(std::unique_ptr<SceneObject> child, std::size_t index);
    std::unique_ptr<SceneObject> detach();
    void setSceneRecursive(Scene* scene);
    // Recomputes the active-in-hierarchy state and runs the hooks that follow from a change.
    void refreshActive();
    bool parentActive() const;
    void runDestroyed();
    void forEachComponentInChildren(bool includeInactive,
                                    const std::function<bool(Component&)>& visit);

    std::string name_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool destroyed_ = false;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T&>(addComponent(std::unique_ptr<Component>(std::move(component))));
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& component : components_) {
        if (auto* typed = componentCast<T>(component.get()); typed && !component->destroyed_) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (auto* typed = componentCast<T>(component.get()); typed && !component->destroyed_) {
            found.push_back(typed);
        }
    }
    return found;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) {
    T* found = nullptr;
    forEachComponentInChildren(includeInactive, [&](Component& component) {
        found = componentCast<T>(&component);
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) {
    std::vector<T*> found;
    forEachComponentInChildren(includeInactive, [&](Component& component) {
        if (auto* typed = componentCast<T>(&component)) {
            found.push_back(typed);
        }
        return true;
    });
    return found;
}

template <class T>
T* SceneObject::getComponentInParent() {
    for (SceneObject* object = this; object; object = object->parent_) {
        if (T* found = object->getComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace engine
