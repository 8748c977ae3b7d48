// The scene loader. LoadScene keeps the target and asks for "Loading" at the end of the frame (a
// click handler never changes scenes under itself). "Loading" arriving starts the sequence: the
// target loads in the background at once, a few steps a frame, with activation held back; the
// screen stays up at least 1 s of real time, and it shows the slower of that second and the
// engine's progress times 1.1111112, so the bar moves every frame and reaches 100% as the arena
// comes. Activation is allowed once both have reached 1. A target outside the build list, or one
// that fails to load, is reported and the menu is loaded instead.
#include "menus/async_scene_loader.hpp"

#include <algorithm>
#include <cmath>

#include "battle/battle_flow.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "localisation/localizator.hpp"

engine::Ref<AsyncSceneLoader> AsyncSceneLoader::instance;

namespace {
const engine::ClassStateRegistration registration{&AsyncSceneLoader::reset};

// The battle's windows change scenes through the loader while there is one.
bool loadThroughLoader(const std::string& sceneName) {
    AsyncSceneLoader* loader = AsyncSceneLoader::Find();
    if (!loader) {
        return false;
    }
    loader->LoadScene(sceneName);
    return true;
}
}  // namespace

void AsyncSceneLoader::reset() {
    instance = {};
    BattleFlow::SetSceneLoader(nullptr);
}

AsyncSceneLoader* AsyncSceneLoader::Find() {
    if (AsyncSceneLoader* registered = instance.get(); registered && !registered->removing_) {
        return registered;
    }
    if (!engine::Runtime::exists()) {
        return nullptr;
    }
    // A copy that is removing itself this frame would take the load with it.
    for (AsyncSceneLoader* loader :
         engine::Runtime::current().findObjectsOfType<AsyncSceneLoader>()) {
        if (!loader->removing_ && !loader->destroyed() && !loader->object().destroyQueued()) {
            return loader;
        }
    }
    return nullptr;
}

std::string AsyncSceneLoader::MenuScene() {
    return engine::SceneManager::exists()
               ? engine::SceneManager::current().sceneNameAt(MENU_BUILD_INDEX)
               : std::string();
}

void AsyncSceneLoader::onCreated() {
    if (!instance) {
        instance = engine::Ref<AsyncSceneLoader>(this);
        engine::Runtime::current().keepAcrossLoads(object());
        BattleFlow::SetSceneLoader(&loadThroughLoader);
    } else {
        removing_ = true;
        engine::Runtime::current().destroy(*this);
    }
    if (engine::SceneManager::exists()) {
        loadedToken_ = engine::SceneManager::current().sceneLoaded.subscribe(
            this, &AsyncSceneLoader::OnSceneLoaded);
    }
}

void AsyncSceneLoader::onDestroyed() {
    if (engine::SceneManager::exists()) {
        engine::SceneManager::current().sceneLoaded.unsubscribe(loadedToken_);
    }
    if (instance.get() == this) {
        instance = {};
        BattleFlow::SetSceneLoader(nullptr);
    }
}

void AsyncSceneLoader::LoadScene(const std::string& sceneName) {
    if (!engine::SceneManager::exists()) {
        engine::Log::error("no scene manager to load \"" + sceneName + "\"");
        return;
    }
    engine::SceneManager& scenes = engine::SceneManager::current();
    std::string target = sceneName;
    if (scenes.buildIndexOf(target) < 0) {
        const std::string menu = MenuScene();
        engine::Log::error("the scene \"" + sceneName +
                           "\" is not in the build list; loading the menu \"" + menu +
                           "\" instead");
        if (menu.empty()) {
            return;
        }
        target = menu;
    }
    sceneToLoad = target;
    scenes.loadScene(LOADING_SCENE);
}

void AsyncSceneLoader::OnSceneLoaded(engine::Scene& scene) {
    // Only the registered loader loads: a copy removing itself would start a second load.
    if (instance.get() != this || scene.name() != LOADING_SCENE || sceneLoader.running()) {
        return;
    }
    sceneLoader = startSequence(LoadingSequence());
}

std::shared_ptr<engine::AsyncSceneLoad> AsyncSceneLoader::StartLoad(const std::string& sceneName) {
    std::shared_ptr<engine::AsyncSceneLoad> load =
        engine::SceneManager::current().loadSceneAsync(sceneName, 0);
    if (load) {
        load->setAllowSceneActivation(false);
    }
    return load;
}

engine::Sequence AsyncSceneLoader::LoadingSequence() {
    progress_ = 0.0f;
    if (!engine::SceneManager::exists()) {
        co_return;
    }
    std::shared_ptr<engine::AsyncSceneLoad> load = StartLoad(sceneToLoad);
    // The first second counts from the screen's first frame, which shows the bar empty.
    co_await engine::nextFrame();
    const double firstFrame = engine::Time::realtimeSinceStartup();
    while (true) {
        while (load && !load->isDone()) {
            const double waited = (engine::Time::realtimeSinceStartup() - firstFrame) / FIRST_WAIT;
            const float loaded = load->progress() * PROGRESS_SCALE;
            // The slower of the two; a fallback to the menu never takes the bar back.
            const float shown = std::min(static_cast<float>(std::min(waited, 1.0)), loaded);
            progress_ = std::max(progress_, shown);
            if (waited >= 1.0 && loaded >= 1.0f) {
                load->setAllowSceneActivation(true);
            }
            co_await engine::nextFrame();
        }
        if (load && !load->failed()) {
            co_return;
        }
        // The engine has named the file and its fault; the player goes back to the menu.
        const std::string target = sceneToLoad;
        const std::string menu = MenuScene();
        if (menu.empty() || menu == target) {
            engine::Log::error("the menu \"" + menu + "\" cannot be loaded either");
            co_return;
        }
        engine::Log::warning("the scene \"" + target + "\" did not load; loading the menu \"" +
                             menu + "\" instead");
        sceneToLoad = menu;
        load = StartLoad(menu);
    }
}

void LoadingView::describe(engine::FieldSetBuilder<LoadingView>& type) {
    type.field("progressSlider", &LoadingView::progressSlider)
        .field("progressText", &LoadingView::progressText);
}

std::string LoadingView::ProgressText(float progress) {
    // lrint rounds in the current mode: to the nearest, halves to the even neighbour.
    const long percent = std::lrint(static_cast<double>(progress) * 100.0);
    return Localizator::Localize(LOADING_KEY) + " " + std::to_string(percent) + "%...";
}

void LoadingView::onStart() {
    if (engine::Slider* slider = progressSlider.get()) {
        slider->setValue(0.0f);
    }
    asyncSceneLoader = AsyncSceneLoader::Find();
}

void LoadingView::lateUpdate() {
    const AsyncSceneLoader* loader = asyncSceneLoader.get();
    const float progress = loader ? loader->Progress() : 0.0f;
    if (engine::Slider* slider = progressSlider.get()) {
        slider->setValue(progress);
    }
    if (engine::Text* text = progressText.get()) {
        text->setText(ProgressText(progress));
    }
}

void AsyncSceneLoadButton::describe(engine::FieldSetBuilder<AsyncSceneLoadButton>& type) {
    type.field("sceneName", &AsyncSceneLoadButton::sceneName);
}

void AsyncSceneLoadButton::onStart() {
    asyncSceneLoader = AsyncSceneLoader::Find();
}

void AsyncSceneLoadButton::OnButtonClicked() {
    if (!asyncSceneLoader) {
        asyncSceneLoader = AsyncSceneLoader::Find();
    }
    if (AsyncSceneLoader* loader = asyncSceneLoader.get()) {
        loader->LoadScene(sceneName);
    } else {
        engine::Log::error("the button \"" + object().name() + "\" finds no scene loader");
    }
}

void LoadNextScene::onEnabled() {
    pending_ = startSequence(LoadLater());
}

engine::Sequence LoadNextScene::LoadLater() {
    co_await engine::waitSeconds(DEALAY);
    if (!engine::SceneManager::exists()) {
        co_return;
    }
    engine::SceneManager& scenes = engine::SceneManager::current();
    const int next = scenes.activeSceneBuildIndex() + 1;
    if (next > 0 && next < scenes.sceneCountInBuildSettings()) {
        scenes.loadScene(next);
    }
}

void LoadMenuOnStart::onStart() {
    if (engine::SceneManager::exists()) {
        engine::SceneManager::current().loadScene(AsyncSceneLoader::MENU_BUILD_INDEX);
    }
}
