/*
 * Holds a scene's root objects and passes their ownership in and out as the hierarchy changes. New
 * objects enter through attachRoot or the parent's attachChild, which set the parent and scene but
 * run no hooks. The caller therefore runs refreshActive once the object is in place, as
 * createObject does. Lookups and walks pass over objects marked destroyed, which can still hold a
 * slot in the list.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(std::move(name));
    SceneObject& created = *object;
    if (parent) {
        parent->attachChild(std::move(object), parent->children_.size());
    } else {
        attachRoot(std::move(object), roots_.size());
    }
    created.refreshActive();
    return created;
}

// For "door/handle" the first root named "door" that isn't destroyed searches its children for
// "handle"; if that fails, a second root named "door" is not tried.
SceneObject* Scene::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->name() == name && !root->destroyed_) {
            return slash == std::string_view::npos ? root.get()
                                                   : root->findChild(path.substr(slash + 1));
        }
    }
    return nullptr;
}

void Scene::forEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive) {
    std::function<void(SceneObject&)> walk = [&](SceneObject& object) {
        if (object.destroyed_ || (!includeInactive && !object.activeInHierarchy())) {
            return;
        }
        visit(object);
        // Indexes instead of iterators let a visit append children while the walk is running.
        for (std::size_t i = 0; i < object.childCount(); ++i) {
            walk(object.child(i));
        }
    };
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        walk(*roots_[i]);
    }
}

void Scene::attachRoot(std::unique_ptr<SceneObject> object, std::size_t index) {
    object->parent_ = nullptr;
    object->transform_.invalidate(Transform::ALL);
    object->setSceneRecursive(this);
    index = std::min(index, roots_.size());
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
}

// The object must be a root of this scene: rootIndex answers roots_.size() for any other, which is
// no valid slot.
std::unique_ptr<SceneObject> Scene::detachRoot(SceneObject& object) {
    const std::size_t index = rootIndex(object);
    std::unique_ptr<SceneObject> detached = std::move(roots_[index]);
    roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(index));
    return detached;
}

std::size_t Scene::rootIndex(const SceneObject& object) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i].get() == &object) {
            return i;
        }
    }
    return roots_.size();
}

}  // namespace engine
