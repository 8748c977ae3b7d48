#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/result.hpp"

namespace engine {

class Component;
class LoadScope;
class Resources;
class Scene;
class SceneObject;
struct ComponentType;

// Builds the objects of a scene or template file into a scene that is not live yet:
//   {"id": "player", "name": "Player", "layer": 10, "active": true,
//    "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Health", "id": "health", "enabled": true, "fields": {...}}],
//    "children": [...]}
// or a copy of a template: {"template": "Templates/Enemy", "name": ..., "position": ...}.
// Every object and component exists before any field is read, so references may point forward.
// A bad entry stops the build with an error naming the file, the object and the field; the caller
// discards the scene, which is not live, with whatever was built into it.
// Objects nest at most MAX_DEPTH levels, counting the levels of template copies: the builder, and
// everything that later walks a hierarchy (copies, activation, destruction), recurses per level.
//
// A background load builds in steps, a few a frame: each root entry is a step (its objects, and
// the template it copies, read the first time), then the fields, FIELDS_PER_STEP components a
// step. Building all at once takes the same steps in one go.
class SceneBuilder {
  public:
    static constexpr int MAX_DEPTH = 64;
    static constexpr std::size_t FIELDS_PER_STEP = 8;

    SceneBuilder(Resources& resources, LoadScope& scope) : resources_(resources), scope_(scope) {}

    // The root objects built.
    Result<std::vector<SceneObject*>> build(const nlohmann::json& objects, Scene& scene);

    // Step by step: begin, then step() until it gives true. `objects` and `scene` must outlive
    // the steps; after an error the caller discards the scene.
    Result<void> begin(const nlohmann::json& objects, Scene& scene);
    Result<bool> step();
    bool finished() const;
    // All the steps of the file, known from begin: its roots and its components with fields.
    std::size_t stepCount() const { return stepCount_; }
    std::size_t stepsDone() const { return stepsDone_; }

  private:
    void runStep();
    struct PendingFields {
        Component* component;
        const ComponentType* type;
        const nlohmann::json* fields;
        std::string objectName;
    };

    // `depth` is the new object's level: 1 for a root.
    SceneObject& buildObject(const nlohmann::json& entry, Scene& scene, SceneObject* parent,
                             int depth);
    SceneObject& buildFromTemplate(const nlohmann::json& entry, Scene& scene, SceneObject* parent,
                                   int depth);
    void readPlacement(const nlohmann::json& entry, SceneObject& object);
    void addComponent(const nlohmann::json& entry, SceneObject& object);

    Resources& resources_;
    LoadScope& scope_;
    std::vector<PendingFields> pending_;
    const nlohmann::json* objects_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<SceneObject*> roots_;
    std::size_t nextPending_ = 0;
    std::size_t stepCount_ = 0;
    std::size_t stepsDone_ = 0;
};

}  // namespace engine
