#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

// A loaded scene: its root objects, in order. While a scene is being built it is not live: its
// objects run no hooks until the runtime makes it live, all at once.
class Scene : public Tracked {
  public:
    Scene(std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool live() const { return live_; }

    // A new active object at the end of the roots, or of the parent's children.
    SceneObject& createObject(std::string name = "Object", SceneObject* parent = nullptr);

    std::size_t rootCount() const { return roots_.size(); }
    SceneObject& root(std::size_t index) const { return *roots_[index]; }
    // A root by name, or a '/'-separated path starting at a root; inactive objects count too.
    SceneObject* find(std::string_view path) const;
    // Every object, depth first, parents before children.
    void forEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive = true);

  private:
    friend class Runtime;
    friend class SceneObject;

    void attachRoot(std::unique_ptr<SceneObject> object, std::size_t index);
    std::unique_ptr<SceneObject> detachRoot(SceneObject& object);
    std::size_t rootIndex(const SceneObject& object) const;

    std::string name_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
