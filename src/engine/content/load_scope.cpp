/*
 * Keeps the ids of one file being loaded and words its errors. Objects and components sit in
 * separate maps but share one set of ids, so a reference id can mean only one thing.
 */
#include "engine/content/load_scope.hpp"

namespace engine {

void LoadScope::addId(const std::string& id, SceneObject& object) {
    if (hasId(id)) {
        fail("the id \"" + id + "\" is used twice");
    }
    objects_[id] = &object;
}

void LoadScope::addId(const std::string& id, Component& component) {
    if (hasId(id)) {
        fail("the id \"" + id + "\" is used twice");
    }
    components_[id] = &component;
}

// Gives null for an unknown id or one that names a component; the caller decides whether that is
// an error.
SceneObject* LoadScope::objectById(const std::string& id) const {
    auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second;
}

Component* LoadScope::componentById(const std::string& id) const {
    auto found = components_.find(id);
    return found == components_.end() ? nullptr : found->second;
}

bool LoadScope::hasId(const std::string& id) const {
    return objects_.count(id) != 0 || components_.count(id) != 0;
}

// Leaves out the parts not set, as in: level.json: object "Door", field "speed".
std::string LoadScope::where() const {
    std::string text = file_;
    if (!object_.empty()) {
        text += ": object \"" + object_ + "\"";
    }
    if (!field_.empty()) {
        text += (object_.empty() ? ": field \"" : ", field \"") + field_ + "\"";
    }
    return text;
}

void LoadScope::fail(std::string_view message) const {
    throw ContentError(where() + ": " + std::string(message));
}

}  // namespace engine
