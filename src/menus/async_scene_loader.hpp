#pragma once

#include <memory>
#include <string>

#include "battle/battle_flow.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "windows/abstract_views.hpp"

namespace engine {
class AsyncSceneLoad;
class Scene;
}  // namespace engine

// Scene changes through the loading screen: LoadScene goes to "Loading" at the end of the frame,
// and "Loading" arriving starts the sequence that loads the target in the background while the
// screen stays up for at least FIRST_WAIT. One loader lives for the whole process; later copies
// remove themselves.
class AsyncSceneLoader : public engine::Component {
  public:
    static constexpr const char* LOADING_SCENE = "Loading";
    // The engine holds a background load at 0.9 until activation is allowed: this maps it to 1.
    static constexpr float PROGRESS_SCALE = 1.1111112f;
    // The loading screen's least time, in seconds of real time: the load runs meanwhile.
    static constexpr float FIRST_WAIT = 1.0f;
    static constexpr int MENU_BUILD_INDEX = BattleFlow::MENU_BUILD_INDEX;

    AsyncSceneLoader() = default;

    // The surviving loader.
    static engine::Ref<AsyncSceneLoader> instance;

    // The slower of the first wait and the load: it never goes back, and it reaches 1 in the
    // frame that lets the scene in.
    float Progress() const { return progress_; }
    const std::string& SceneToLoad() const { return sceneToLoad; }
    bool Loading() const { return sceneLoader.running(); }

    // Goes to sceneName through the loading screen. A scene outside the build list is reported
    // once and the menu is loaded instead, so the player never waits on the loading screen.
    void LoadScene(const std::string& sceneName);

    // The instance, or else a loader of the loaded scenes that is not being removed; null when
    // there is none.
    static AsyncSceneLoader* Find();
    // The menu: the scene at build index 1; empty without a scene manager.
    static std::string MenuScene();

    static void reset();

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    void OnSceneLoaded(engine::Scene& scene);
    engine::Sequence LoadingSequence();
    // A background load of sceneName with activation held back; null when it cannot start.
    static std::shared_ptr<engine::AsyncSceneLoad> StartLoad(const std::string& sceneName);

    float progress_ = 0.0f;
    std::string sceneToLoad;
    engine::SequenceHandle sceneLoader;
    engine::Subscription loadedToken_ = 0;
    bool removing_ = false;
};

// The loading screen: the slider and "<loading text> 50%...".
class LoadingView : public engine::Component {
  public:
    static constexpr const char* LOADING_KEY = "[parkour_011]";

    LoadingView() = default;

    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Text> progressText;
    engine::Ref<AsyncSceneLoader> asyncSceneLoader;

    // The label for a progress: the localised loading text, the percentage rounded to the nearest
    // whole number (halves to the even one) and "%...".
    static std::string ProgressText(float progress);

    static void describe(engine::FieldSetBuilder<LoadingView>& type);

  protected:
    void onStart() override;
    // After the sequences, so that the frame that lets the scene in shows 100%.
    void lateUpdate() override;
};

// A button that goes to a scene through the loading screen.
class AsyncSceneLoadButton : public ReviVar::Extensions::AbstractButtonView {
  public:
    AsyncSceneLoadButton() = default;

    std::string sceneName;
    engine::Ref<AsyncSceneLoader> asyncSceneLoader;

    static void describe(engine::FieldSetBuilder<AsyncSceneLoadButton>& type);

  protected:
    void onStart() override;
    void OnButtonClicked() override;
};

// Each time its object is activated: DEALAY game seconds later, the next scene of the build list
// (nothing in the last one).
class LoadNextScene : public engine::Component {
  public:
    static constexpr float DEALAY = 1.0f;

    LoadNextScene() = default;

  protected:
    void onEnabled() override;

  private:
    engine::Sequence LoadLater();

    engine::SequenceHandle pending_;
};

// The start scene's mover until the service start-up takes its place: the menu (build index 1)
// at the end of the first frame, so the game opens on it at once.
class LoadMenuOnStart : public engine::Component {
  public:
    LoadMenuOnStart() = default;

  protected:
    void onStart() override;
};
