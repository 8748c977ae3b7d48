#pragma once

#include <filesystem>
#include <optional>

#include "engine/audio/audio_system.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_input_bridge.hpp"

// The whole game without a window: every engine system the game needs, with a renderer that
// draws nothing, device-free audio and scripted devices, over the game's registrations. The
// battle simulator and the tests that play the game through its real scenes run on it.
class HeadlessGame {
  public:
    // Opens the user's settings in dataFolder; scenes and resources come from contentFolder.
    HeadlessGame(const std::filesystem::path& contentFolder,
                 const std::filesystem::path& dataFolder);

    engine::Runtime& runtime() { return runtime_; }
    engine::Resources& resources() { return resources_; }
    engine::SceneManager& scenes() { return scenes_; }
    // The keyboard, mouse and pad that scripts press.
    engine::ScriptedInput& scripted() { return *scripted_; }

  private:
    engine::Runtime runtime_;
    engine::PhysicsSystem physics_;
    engine::NavigationSystem navigation_;
    engine::Resources resources_;
    engine::SceneManager scenes_;
    // Made once the settings are open and the types registered.
    std::optional<engine::InputSystem> input_;
    engine::ScriptedInput* scripted_ = nullptr;
    std::optional<engine::RenderSystem> render_;
    std::optional<engine::AudioSystem> audio_;
    std::optional<engine::UiEventSystem> uiEvents_;
    std::optional<engine::UiInputBridge> uiInput_;
};
