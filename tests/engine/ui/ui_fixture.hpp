#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../engine_fixture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine::testing {

// A full-HD screen with an event system; helpers build canvases and elements on it.
class UiTest : public EngineTest {
  protected:
    void SetUp() override { events.emplace(*runtime); }
    // The event system goes before the runtime it hooks into.
    void TearDown() override {
        events.reset();
        EngineTest::TearDown();
    }

    // A root canvas; with a reference resolution it scales with the screen (matching width).
    Canvas& makeCanvas(const std::string& name = "Canvas", std::optional<Vector2> reference = {}) {
        SceneObject& object = runtime->createObject(name);
        object.addComponent<RectTransform>();
        Canvas& canvas = object.addComponent<Canvas>();
        if (reference) {
            auto& scaler = object.addComponent<CanvasScaler>();
            scaler.setScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
            scaler.setReferenceResolution(*reference);
        }
        return canvas;
    }

    // An element centred on its anchors' reference point (anchors and pivot at the centre).
    RectTransform& makeRect(SceneObject& parent, const std::string& name, Vector2 position,
                            Vector2 size) {
        SceneObject& object = runtime->createObject(name, &parent);
        auto& rect = object.addComponent<RectTransform>();
        rect.setSizeDelta(size);
        rect.setAnchoredPosition(position);
        return rect;
    }

    template <class T>
    T& makeElement(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size) {
        return makeRect(parent, name, position, size).object().addComponent<T>();
    }

    // A button with an image to catch the pointer.
    Button& makeButton(SceneObject& parent, const std::string& name, Vector2 position,
                       Vector2 size = {200, 100}) {
        return makeElement<Image>(parent, name, position, size).object().addComponent<Button>();
    }

    void click(Vector2 at, int pointerId = UiEventSystem::MOUSE_LEFT) {
        events->pointerDown(pointerId, at);
        events->pointerUp(pointerId, at);
    }

    // The centre of a full-HD screen.
    static constexpr Vector2 CENTRE{960.0f, 540.0f};

    std::optional<UiEventSystem> events;
};

}  // namespace engine::testing
