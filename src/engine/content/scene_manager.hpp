#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/result.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

class LoadScope;
class Resources;
class Scene;
class SceneBuilder;

// A scene loading in the background, built in steps at the end of each frame: the file is read
// in the first, then its objects and fields are built a few steps a frame, so no frame of the
// load is long and the progress moves as the work does. A load spreads its steps over about
// BACKGROUND_SECONDS: each frame takes its share by its frame time, at least one step. The
// progress is the share of the steps done, up to 0.9, where it stops while activation is held
// back.
class AsyncSceneLoad {
  public:
    static constexpr float BACKGROUND_SECONDS = 0.5f;

    AsyncSceneLoad();
    ~AsyncSceneLoad();
    AsyncSceneLoad(const AsyncSceneLoad&) = delete;
    AsyncSceneLoad& operator=(const AsyncSceneLoad&) = delete;

    const std::string& sceneName() const { return name_; }
    float progress() const { return progress_; }
    bool isDone() const { return stage_ == Stage::Done; }
    // Done without a scene: the file could not be loaded (the error is in the log).
    bool failed() const { return failed_; }
    bool allowSceneActivation() const { return allowActivation_; }
    void setAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    // Loads of higher priority go first.
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }

  private:
    friend class SceneManager;
    enum class Stage { Queued, Building, Built, Done };

    std::string name_;
    int buildIndex_ = -1;
    int priority_ = 0;
    bool allowActivation_ = true;
    bool failed_ = false;
    float progress_ = 0.0f;
    Stage stage_ = Stage::Queued;
    // While it builds: the file, what its references reach, and the builder's place in it.
    nlohmann::json file_;
    std::unique_ptr<LoadScope> scope_;
    std::unique_ptr<SceneBuilder> builder_;
    Ref<Scene> staging_;
};

// Scenes by name or build index, from <content root>/scenes: build.json lists the scene names in
// build-index order; NAME.json holds a scene's objects. Loading replaces the loaded scenes (objects
// kept across loads stay). A scene that fails to load leaves the loaded scenes as they were.
class SceneManager {
  public:
    SceneManager(Runtime& runtime, Resources& resources);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    static SceneManager& current();
    static bool exists();

    int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
    // Empty when out of range.
    std::string sceneNameAt(int buildIndex) const;
    int buildIndexOf(std::string_view name) const;

    // Loads at the end of this frame. False, with an error, for a scene not in the build list.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Loads at once (start-up). False, with one error, when the scene cannot be loaded.
    bool loadSceneNow(std::string_view name);
    // Null, with an error, for a scene not in the build list.
    std::shared_ptr<AsyncSceneLoad> loadSceneAsync(std::string_view name, int priority = 0);

    Scene* activeScene() const { return runtime_.activeScene(); }
    std::string activeSceneName() const;
    int activeSceneBuildIndex() const;

    // Raised when a loaded scene becomes active, with the scene (its name and build index).
    Event<Scene&> sceneLoaded;

  private:
    void readBuildList();
    // Reads and parses a scene file.
    Result<nlohmann::json> readSceneFile(const std::string& name) const;
    // Builds a scene that is not live yet; a bad file leaves no scene behind.
    Result<Scene*> build(const std::string& name, int buildIndex, const nlohmann::json& file);
    void activate(Scene& scene);
    void endOfFrame();
    void advance(AsyncSceneLoad& load);
    // The first frame of a background load: the file read and the build begun.
    void startBuilding(AsyncSceneLoad& load);
    void buildSteps(AsyncSceneLoad& load, std::size_t steps);
    void failLoad(AsyncSceneLoad& load, const std::string& reason);

    Runtime& runtime_;
    Resources& resources_;
    std::vector<std::string> buildList_;
    std::vector<std::string> queued_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;
    Runtime::HookId hook_ = 0;
    SceneManager* previous_ = nullptr;
};

}  // namespace engine
