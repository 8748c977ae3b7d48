/*
 * Keeps the object tree consistent while objects are moved, switched on and off, and destroyed.
 * Moving goes through detach and then attachChild or the scene's attachRoot, with a unique_ptr
 * carrying ownership in between. Those steps only rewire the tree; refreshActive afterwards
 * compares the new active state with the stored one and passes a change on to components and
 * children. Activation, reparenting and destruction all end up there, so hooks follow from one
 * place.
 */
#include "engine/core/scene_object.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"

namespace engine {

namespace {
// "arm/hand/thumb" gives "arm" and leaves "hand/thumb" in rest; "arm" alone leaves rest empty,
// which tells findChild that it has reached the last name.
std::string_view firstSegment(std::string_view path, std::string_view& rest) {
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        rest = {};
        return path;
    }
    rest = path.substr(slash + 1);
    return path.substr(0, slash);
}
}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) {
        Log::error("layer " + std::to_string(layer) + " for \"" + name_ + "\" is outside 0..31");
        return;
    }
    layer_ = layer;
}

// Under an inactive parent only the object's own flag changes: refreshActive finds the same result
// as before and runs no hooks.
void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    refreshActive();
}

SceneObject* SceneObject::root() {
    SceneObject* object = this;
    while (object->parent_) {
        object = object->parent_;
    }
    return object;
}

// The first child that matches decides the outcome; later siblings of the same name are not tried
// when the rest of the path fails below it.
SceneObject* SceneObject::findChild(std::string_view path) const {
    std::string_view rest;
    const std::string_view name = firstSegment(path, rest);
    for (const auto& child : children_) {
        if (child->name_ == name && !child->destroyed_) {
            return rest.empty() ? child.get() : child->findChild(rest);
        }
    }
    return nullptr;
}

// A match deep under the first child wins over a direct child further along, because each subtree
// is searched before the next sibling.
SceneObject* SceneObject::findDescendant(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->destroyed_) {
            continue;
        }
        if (child->name_ == name) {
            return child.get();
        }
        if (SceneObject* found = child->findDescendant(name)) {
            return found;
        }
    }
    return nullptr;
}

// Starts at the parent, so an object is not its own descendant; setParent tests that case
// separately.
bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* object = parent_; object; object = object->parent_) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

void SceneObject::setParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return;
    }
    if (!parent_ && !scene_) {
        return;  // only a copy under construction has no place yet
    }
    // Checked before anything is detached, so a refused move leaves the tree untouched. A cycle
    // would make the walks up the parent chain endless.
    if (parent == this || (parent && parent->isDescendantOf(*this))) {
        Log::error("\"" + name_ + "\" cannot become a child of itself or of its own descendant");
        return;
    }
    // World values depend on the current parent, so they are read before detach.
    const Vector3 position = transform_.position();
    const Quaternion rotation = transform_.rotation();
    const Vector3 scale = transform_.lossyScale();
    Scene* targetScene = parent ? parent->scene_ : scene_;
    std::unique_ptr<SceneObject> self = detach();
    if (parent) {
        parent->attachChild(std::move(self), parent->children_.size());
    } else {
        targetScene->attachRoot(std::move(self), targetScene->roots_.size());
    }
    if (worldPositionStays) {
        transform_.setPosition(position);
        transform_.setRotation(rotation);
        // Turns the world scale back into a local one: 6 under a parent scaled by 2 becomes 3. An
        // axis where the parent's scale is 0 keeps the undivided value.
        const Vector3 parentScale = parent ? parent->transform_.lossyScale() : Vector3::one();
        auto divide = [](float value, float by) { return by != 0.0f ? value / by : value; };
        transform_.setLocalScale({divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                                  divide(scale.z, parentScale.z)});
    }
    // The new parent may differ in activity. Refreshing last lets hooks see the final placement.
    refreshActive();
}

// Needs a parent or a scene to supply the sibling list; setSiblingIndex checks this before
// calling.
std::size_t SceneObject::siblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void SceneObject::setSiblingIndex(std::size_t index) {
    if (!parent_ && !scene_) {
        return;
    }
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    const std::size_t from = siblingIndex();
    // The index counts positions after the removal: moving A to 2 in A, B, C gives B, C, A. Larger
    // values are clamped to the last place, and the list holds at least this object, so size() - 1
    // cannot wrap.
    index = std::min(index, siblings.size() - 1);
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    if (index != from) {
        transform_.invalidate(Transform::UNSEEN);  // no placement changed, but the order did
    }
}

void SceneObject::forEachInHierarchy(const std::function<void(SceneObject&)>& visit) {
    visit(*this);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->forEachInHierarchy(visit);
    }
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
    Component& added = *component;
    // The owner is set before any lifecycle work, which may need it. On an inactive object that
    // work waits until refreshActive switches the object on.
    added.object_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        added.refreshLifecycle();
    }
    return added;
}

void SceneObject::attachChild(std::unique_ptr<SceneObject> child, std::size_t index) {
    child->parent_ = this;
    child->transform_.invalidate(Transform::ALL);
    child->setSceneRecursive(scene_);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

// The caller receives ownership, and dropping the result would delete the object. scene_ keeps its
// old value until the object is attached again; an object with neither parent nor scene yields
// null.
std::unique_ptr<SceneObject> SceneObject::detach() {
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto found = std::find_if(siblings.begin(), siblings.end(),
                                  [this](const auto& child) { return child.get() == this; });
        self = std::move(*found);
        siblings.erase(found);
        parent_ = nullptr;
    } else if (scene_) {
        self = scene_->detachRoot(*this);
    }
    return self;
}

void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) {
        child->setSceneRecursive(scene);
    }
}

bool SceneObject::parentActive() const {
    // A root has no parent to hold it back, so it counts as having an active one.
    return !parent_ || parent_->activeInHierarchy_;
}

// An unchanged result ends the walk here, since the children's state depends on this flag. The new
// flag is stored before any hook runs, so a nested call compares against the current state. If a
// hook switches the object off during activation, the nested call handles the deactivation and the
// loops here stop.
void SceneObject::refreshActive() {
    const bool active = !destroyed_ && scene_ && scene_->live_ && activeSelf_ && parentActive();
    if (active == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = active;
    if (!active) {
        for (auto& component : components_) {
            SequenceScheduler::current().stopAllOf(component.get());
        }
    }
    // Hooks may change the state again; the nested refresh then finishes the work.
    for (std::size_t i = 0; i < components_.size() && activeInHierarchy_ == active; ++i) {
        components_[i]->refreshLifecycle();
    }
    for (std::size_t i = 0; i < children_.size() && activeInHierarchy_ == active; ++i) {
        children_[i]->refreshActive();
    }
}

void SceneObject::runDestroyed() {
    if (destroyed_) {
        return;
    }
    // Set first, so refreshActive computes inactive and no hook can switch the object on again.
    // The hierarchy is thus deactivated before the components' own runDestroyed calls, which go
    // from parent to children. Nothing is freed here.
    destroyed_ = true;
    refreshActive();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i]->runDestroyed();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->runDestroyed();
    }
}

void SceneObject::forEachComponentInChildren(bool includeInactive,
                                             const std::function<bool(Component&)>& visit) {
    // An inactive object rules out its whole subtree, because no child is active beneath it.
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) {
        return;
    }
    for (const auto& component : components_) {
        if (!component->destroyed_ && !visit(*component)) {
            return;
        }
    }
    for (const auto& child : children_) {
        // The recursive call returns nothing, so the wrapper records a false from visit; otherwise
        // the search would carry on with the next sibling.
        bool stopped = false;
        child->forEachComponentInChildren(includeInactive, [&](Component& component) {
            stopped = !visit(component);
            return !stopped;
        });
        if (stopped) {
            return;
        }
    }
}

}  // namespace engine
