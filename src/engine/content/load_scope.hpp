#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/content/content_error.hpp"
#include "engine/core/result.hpp"

namespace engine {

class Component;
class Resources;
class SceneObject;

// What a field reader may reach while one file loads: the objects and components of that file by
// id, the resources, and where it is, for error messages.
class LoadScope {
  public:
    LoadScope(std::string file, Resources& resources)
        : file_(std::move(file)), resources_(&resources) {}

    const std::string& file() const { return file_; }
    Resources& resources() const { return *resources_; }

    void setObject(std::string name) { object_ = std::move(name); }
    const std::string& objectName() const { return object_; }
    void setField(std::string name) { field_ = std::move(name); }
    void clearField() { field_.clear(); }

    void addId(const std::string& id, SceneObject& object);
    void addId(const std::string& id, Component& component);
    SceneObject* objectById(const std::string& id) const;
    Component* componentById(const std::string& id) const;
    bool hasId(const std::string& id) const;

    // The file, object and field in one message: the one error a bad file gets.
    std::string where() const;
    // Abandons the file being loaded. The ContentError unwinds to the entry point of the load
    // (SceneBuilder::build, Resources::loadAsset or loadTemplate), which gives it back as an Error.
    [[noreturn]] void fail(std::string_view message) const;

    // The value of a nested load (a template or asset this file refers to); its failure abandons
    // this file too, with the nested file's own error.
    template <class T>
    static T take(Result<T> result) {
        if (!result) {
            throw ContentError(result.error());
        }
        return std::move(*result);
    }

  private:
    std::string file_;
    Resources* resources_;
    std::string object_;
    std::string field_;
    std::unordered_map<std::string, SceneObject*> objects_;
    std::unordered_map<std::string, Component*> components_;
};

}  // namespace engine
