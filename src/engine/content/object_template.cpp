/*
 * Copies a kept prototype object into a scene on request. The entry points differ only in where
 * the copy goes: each first tests the reference to the prototype, since the scene that owns it can
 * be unloaded while a caller still holds the template, then leaves the copying to the current
 * Runtime. A lost prototype gives a logged error and null.
 */
#include "engine/content/object_template.hpp"

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

ObjectTemplate::ObjectTemplate(std::string path, SceneObject& prototype)
    : path_(std::move(path)), prototype_(&prototype) {}

SceneObject* ObjectTemplate::instantiate(SceneObject* parent) const {
    if (!prototype_) {
        Log::error("the template \"" + path_ + "\" is gone with its resources");
        return nullptr;
    }
    return Runtime::current().instantiate(*prototype_, parent);
}

SceneObject* ObjectTemplate::instantiate(Vector3 position, Quaternion rotation,
                                         SceneObject* parent) const {
    if (!prototype_) {
        Log::error("the template \"" + path_ + "\" is gone with its resources");
        return nullptr;
    }
    return Runtime::current().instantiate(*prototype_, position, rotation, parent);
}

SceneObject* ObjectTemplate::instantiateInto(Scene& scene) const {
    if (!prototype_) {
        Log::error("the template \"" + path_ + "\" is gone with its resources");
        return nullptr;
    }
    return Runtime::current().instantiateInto(*prototype_, scene);
}

}  // namespace engine
