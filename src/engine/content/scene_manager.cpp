/*
 * Loads scenes named in the build list and swaps them in for the live ones. loadScene queues a
 * name and loadSceneAsync registers a load; both are worked on by endOfFrame, a runtime hook,
 * while loadSceneNow does the whole job at once. Either way the objects go into a staging scene
 * that is not live, and activate() then unloads the old scenes and makes the new one live. A
 * failed build therefore costs just the staging scene. Background loads move through Queued,
 * Building, Built and Done, one of them advancing per frame.
 */
#include "engine/content/scene_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/load_scope.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_builder.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
// Managers nest: the constructor saves the previous one and the destructor restores it, so they
// must be destroyed in reverse order of creation.
SceneManager* currentManager = nullptr;
// The progress of a load that is built but not yet activated. Building is scaled to end here,
// which leaves 1 to mean Done.
constexpr float HELD_PROGRESS = 0.9f;
}  // namespace

AsyncSceneLoad::AsyncSceneLoad() = default;
AsyncSceneLoad::~AsyncSceneLoad() = default;

SceneManager::SceneManager(Runtime& runtime, Resources& resources)
    : runtime_(runtime), resources_(resources), previous_(currentManager) {
    currentManager = this;
    readBuildList();
    // The hook captures `this`, so the manager has to stay at its address until the destructor
    // removes the hook.
    hook_ = runtime_.addHook(FramePhase::EndOfFrame, [this] { endOfFrame(); });
}

SceneManager::~SceneManager() {
    // The runtime may have gone first, taking its hooks and scenes with it.
    if (Runtime::exists() && &Runtime::current() == &runtime_) {
        runtime_.removeHook(hook_);
        // Staging scenes of unfinished loads belong to the runtime and would stay there once this
        // manager, which alone advances them, is gone.
        for (const auto& load : asyncLoads_) {
            if (Scene* staging = load->staging_.get()) {
                runtime_.unloadScene(*staging);
            }
        }
    }
    currentManager = previous_;
}

SceneManager& SceneManager::current() {
    if (!currentManager) {
        // Nothing to give and no way back: callers that may run without one ask exists() first.
        Log::error("content: SceneManager::current() called while no scene manager exists");
        std::abort();
    }
    return *currentManager;
}

bool SceneManager::exists() {
    return currentManager != nullptr;
}

// Takes the list whole or not at all: one bad entry returns before the assignment at the end. At
// construction that leaves the list empty, and loads by name are then refused.
void SceneManager::readBuildList() {
    const std::filesystem::path file = resources_.contentRoot() / "scenes" / "build.json";
    const Result<nlohmann::json> list = readJsonFile(file, file.string());
    if (!list) {
        Log::error(list.error());
        return;
    }
    if (!list->is_array()) {
        Log::error(file.string() + ": the build list is a list of scene names");
        return;
    }
    std::vector<std::string> names;
    for (const nlohmann::json& name : *list) {
        // A name becomes a file name directly below the scenes folder, hence the path check and
        // the ban on '/'.
        if (!name.is_string() || !isSafeContentPath(name.get<std::string>()) ||
            name.get<std::string>().find('/') != std::string::npos) {
            Log::error(file.string() + ": " + name.dump() + " is not a scene name");
            return;
        }
        names.push_back(name.get<std::string>());
    }
    buildList_ = std::move(names);
}

std::string SceneManager::sceneNameAt(int buildIndex) const {
    return buildIndex >= 0 && buildIndex < sceneCountInBuildSettings()
               ? buildList_[static_cast<std::size_t>(buildIndex)]
               : std::string();
}

// A scene's build index is its position in the list; a name listed twice answers with the first.
int SceneManager::buildIndexOf(std::string_view name) const {
    auto found = std::find(buildList_.begin(), buildList_.end(), name);
    return found == buildList_.end() ? -1 : static_cast<int>(found - buildList_.begin());
}

// True means queued, not loaded: the file is read at the end of the frame, and its errors are
// logged then.
bool SceneManager::loadScene(std::string_view name) {
    if (buildIndexOf(name) < 0) {
        Log::error("the scene \"" + std::string(name) + "\" is not in the build list");
        return false;
    }
    queued_.emplace_back(name);
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Log::error("no scene has the build index " + std::to_string(buildIndex));
        return false;
    }
    return loadScene(buildList_[static_cast<std::size_t>(buildIndex)]);
}

Result<nlohmann::json> SceneManager::readSceneFile(const std::string& name) const {
    const std::filesystem::path file = resources_.contentRoot() / "scenes" / (name + ".json");
    Result<nlohmann::json> json = readJsonFile(file, file.string());
    // Callers index "objects" without looking, which on a const JSON value requires the key to
    // exist. Whether it holds a list is left to SceneBuilder::begin.
    if (json && (!json->is_object() || !json->contains("objects"))) {
        return Error{file.string() + ": a scene file holds {\"objects\": [...]}"};
    }
    return json;
}

Result<Scene*> SceneManager::build(const std::string& name, int buildIndex,
                                   const nlohmann::json& file) {
    const std::filesystem::path path = resources_.contentRoot() / "scenes" / (name + ".json");
    LoadScope scope(path.string(), resources_);
    Scene& staging = runtime_.createScene(name, buildIndex, false);
    Result<std::vector<SceneObject*>> built = Error{};
    // Content errors come back as a Result; this catch is for other exceptions, which would
    // otherwise leave the staging scene behind in the runtime.
    try {
        built = SceneBuilder(resources_, scope).build(file["objects"], staging);
    } catch (...) {
        runtime_.unloadScene(staging);  // never live: its objects ran no hooks
        throw;
    }
    if (!built) {
        runtime_.unloadScene(staging);
        return built.failure();
    }
    return &staging;
}

void SceneManager::activate(Scene& scene) {
    // Collected before unloading, since unloading changes the list being indexed. Scenes that are
    // not live are passed over, which spares the new scene and the staging scenes of background
    // loads.
    std::vector<Scene*> loaded;
    for (std::size_t i = 0; i < runtime_.sceneCount(); ++i) {
        Scene& candidate = runtime_.scene(i);
        if (candidate.live() && &candidate != &runtime_.persistentScene()) {
            loaded.push_back(&candidate);
        }
    }
    // Unloading the old scenes, and later makeLive, can run code that unloads this scene too, so
    // it is checked after both.
    const Ref<Scene> alive(&scene);
    for (Scene* old : loaded) {
        runtime_.unloadScene(*old);
    }
    if (!alive) {
        return;
    }
    runtime_.setActiveScene(scene);
    runtime_.makeLive(scene);
    if (alive) {
        sceneLoaded.raise(scene);
    }
}

bool SceneManager::loadSceneNow(std::string_view name) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("the scene \"" + std::string(name) + "\" is not in the build list");
        return false;
    }
    const std::string scene(name);
    // Reading and building finish before activate() touches the running scenes, so on failure they
    // stay as they were. A read error is passed on as the build error and logged in the same
    // place.
    const Result<nlohmann::json> file = readSceneFile(scene);
    const Result<Scene*> built = file ? build(scene, index, *file) : file.failure();
    if (!built) {
        Log::error(built.error());
        return false;
    }
    activate(**built);
    return true;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadSceneAsync(std::string_view name, int priority) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("the scene \"" + std::string(name) + "\" is not in the build list");
        return nullptr;
    }
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name_ = name;
    load->buildIndex_ = index;
    load->priority_ = priority;
    // No file is read here. The list shares ownership with the caller, so the load carries on even
    // if the returned pointer is dropped.
    asyncLoads_.push_back(load);
    return load;
}

std::string SceneManager::activeSceneName() const {
    Scene* scene = activeScene();
    return scene ? scene->name() : std::string();
}

int SceneManager::activeSceneBuildIndex() const {
    Scene* scene = activeScene();
    return scene ? scene->buildIndex() : -1;
}

void SceneManager::advance(AsyncSceneLoad& load) {
    switch (load.stage_) {
        case AsyncSceneLoad::Stage::Queued:
            startBuilding(load);
            return;
        case AsyncSceneLoad::Stage::Building: {
            // Each frame takes its share of the steps by its length, at least one step.
            const double share = static_cast<double>(Time::unscaledDeltaTime()) /
                                 static_cast<double>(AsyncSceneLoad::BACKGROUND_SECONDS);
            // With 40 steps, a frame lasting a quarter of BACKGROUND_SECONDS takes ceil(40 * 0.25)
            // = 10 steps. A frame of zero length gives 0, which the max below raises to 1.
            const auto steps = static_cast<std::size_t>(
                std::ceil(static_cast<double>(load.builder_->stepCount()) * share));
            buildSteps(load, std::max<std::size_t>(1, steps));
            return;
        }
        case AsyncSceneLoad::Stage::Built:
            if (!load.allowActivation_) {
                return;
            }
            // Marked done before activation, because activate() raises sceneLoaded and a handler
            // that looks at this load should find it finished.
            load.stage_ = AsyncSceneLoad::Stage::Done;
            load.progress_ = 1.0f;
            if (Scene* staging = load.staging_.get()) {
                activate(*staging);
            }
            return;
        case AsyncSceneLoad::Stage::Done:
            return;
    }
}

void SceneManager::failLoad(AsyncSceneLoad& load, const std::string& reason) {
    Log::error(reason);
    // The builder refers to the scope and points into the file, so it goes first.
    load.builder_.reset();
    load.scope_.reset();
    load.file_ = nullptr;
    if (Scene* staging = load.staging_.get()) {
        runtime_.unloadScene(*staging);  // never live: its objects ran no hooks
    }
    // A failed load also ends as Done with full progress, so code waiting for it does not hang;
    // failed_ tells the two outcomes apart.
    load.failed_ = true;
    load.stage_ = AsyncSceneLoad::Stage::Done;
    load.progress_ = 1.0f;
}

void SceneManager::startBuilding(AsyncSceneLoad& load) {
    Result<nlohmann::json> file = readSceneFile(load.name_);
    if (!file) {
        failLoad(load, file.error());
        return;
    }
    // Moved into the load before begin, since the builder keeps pointers into this JSON across
    // frames.
    load.file_ = std::move(*file);
    const std::filesystem::path path = resources_.contentRoot() / "scenes" / (load.name_ + ".json");
    load.scope_ = std::make_unique<LoadScope>(path.string(), resources_);
    load.builder_ = std::make_unique<SceneBuilder>(resources_, *load.scope_);
    Scene& staging = runtime_.createScene(load.name_, load.buildIndex_, false);
    // Stored before begin so that failLoad can find the scene and unload it.
    load.staging_ = &staging;
    if (Result<void> begun = load.builder_->begin(load.file_["objects"], staging); !begun) {
        failLoad(load, begun.error());
        return;
    }
    load.stage_ = AsyncSceneLoad::Stage::Building;
    // Zero steps just sets the first progress value, or moves a scene with an empty object list
    // straight on to Built. The stage is set above first, as this call may change it.
    buildSteps(load, 0);
}

void SceneManager::buildSteps(AsyncSceneLoad& load, std::size_t steps) {
    SceneBuilder& builder = *load.builder_;
    for (std::size_t i = 0; i < steps && !builder.finished(); ++i) {
        Result<bool> stepped = false;
        try {
            stepped = builder.step();
        } catch (...) {
            if (Scene* staging = load.staging_.get()) {
                runtime_.unloadScene(*staging);
            }
            load.staging_ = {};
            throw;
        }
        if (!stepped) {
            failLoad(load, stepped.error());
            return;
        }
    }
    // Reading the file counts as one step.
    const std::size_t all = builder.stepCount() + 1;
    // With 9 steps of which 4 are done, this gives 0.9 * 5 / 10 = 0.45.
    load.progress_ =
        HELD_PROGRESS * static_cast<float>(builder.stepsDone() + 1) / static_cast<float>(all);
    if (builder.finished()) {
        load.builder_.reset();
        load.scope_.reset();
        load.file_ = nullptr;
        load.stage_ = AsyncSceneLoad::Stage::Built;
        load.progress_ = HELD_PROGRESS;
    }
}

void SceneManager::endOfFrame() {
    // Taken out first, because loading a scene can run code that calls loadScene. Such requests
    // land in the fresh queue and wait for the next frame, not in the vector being walked.
    auto queued = std::move(queued_);
    queued_.clear();
    for (const std::string& name : queued) {
        loadSceneNow(name);
    }
    if (asyncLoads_.empty()) {
        return;
    }
    // One load advances at a time: the one that started first, else the highest priority.
    auto next = std::find_if(asyncLoads_.begin(), asyncLoads_.end(), [](const auto& load) {
        // A built load still waiting for permission to activate counts as started, so it holds
        // back the queued ones.
        return load->stage_ != AsyncSceneLoad::Stage::Queued;
    });
    if (next == asyncLoads_.end()) {
        // max_element gives the first of equals, so loads of the same priority run in the order
        // they were requested.
        next = std::max_element(
            asyncLoads_.begin(), asyncLoads_.end(),
            [](const auto& a, const auto& b) { return a->priority_ < b->priority_; });
    }
    // A copy, not a reference: activation can run code that calls loadSceneAsync, which may
    // reallocate the list and invalidate `next`. For the same reason the load is erased by value
    // below.
    std::shared_ptr<AsyncSceneLoad> load = *next;
    advance(*load);
    if (load->isDone()) {
        std::erase(asyncLoads_, load);
    }
}

}  // namespace engine
