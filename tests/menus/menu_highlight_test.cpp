// The real menu, headless: what its mode cards and buttons draw under the scripted mouse and
// under the pad's selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../game/game_fixture.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace {

class MenuHighlightTest : public arena::testing::GameTest {
  protected:
    MenuHighlightTest() {
        engine::DataFolders::setPackagedData(std::filesystem::path(ARENA_CONTENT_DIR) / "packaged");
        engine::Device::setLanguageOverride(engine::SystemLanguage::English);
        engine::Device::setDeviceTypeOverride(engine::DeviceType::Desktop);
    }

    void SetUp() override {
        ASSERT_TRUE(scenes->loadSceneNow("SceneCustomCode"));
        for (int i = 0; i < 5 && scenes->activeSceneName() != "Menu"; ++i) {
            frames(1);
        }
        ASSERT_EQ(scenes->activeSceneName(), "Menu");
        frames(3);
    }

    void pointAt(const engine::Button& button) {
        const auto corners = button.getComponent<engine::RectTransform>()->worldCorners();
        play(engine::InputScript().mouseMoveTo(
                 {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f}),
             2);
    }
    void pad(engine::GamepadButton button) {
        play(engine::InputScript().gamepadButtonDown(button), 2);
        play(engine::InputScript().gamepadButtonUp(button), 2);
    }
    engine::Button& named(const std::string& name) {
        for (engine::Button* button : runtime->findObjectsOfType<engine::Button>()) {
            if (button->object().name() == name) {
                return *button;
            }
        }
        ADD_FAILURE() << "no button " << name;
        return *runtime->findObjectOfType<engine::Button>();
    }
    std::string selected() const {
        const engine::SceneObject* object = engine::UiEventSystem::current()->selectedObject();
        return object ? object->name() : "nothing";
    }
    // What the button's state shows on: its own face, or for a mode card its frame.
    static engine::Color look(const engine::Button& button) {
        return button.targetGraphic()->finalColor();
    }
};

// Each control, looked at three ways: at rest, under the mouse, and selected by the pad (the
// mouse away). The mode cards show a gold frame only when hovered or selected; the buttons a
// lighter face. Mouse and pad show the same.
TEST_F(MenuHighlightTest, HoverAndThePadLightTheCardsAndButtonsAlike) {
    struct Case {
        const char* control;
        const char* from;             // where the pad comes from
        engine::GamepadButton press;  // and its way there
    };
    const Case cases[] = {
        {"battle", "Controls", engine::GamepadButton::DpadUp},
        {"flag", "battle", engine::GamepadButton::DpadRight},
        {"Quit", "flag", engine::GamepadButton::DpadDown},
        {"Controls", "Quit", engine::GamepadButton::DpadLeft},
        {"Settings", "Controls", engine::GamepadButton::DpadLeft},
    };
    // Away from everything: the pointer rests on the empty middle.
    const engine::Vector2 away{640.0f, 300.0f};
    play(engine::InputScript().mouseMoveTo(away), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        engine::Button& button = named(c.control);
        engine::Graphic* shown = button.targetGraphic();
        ASSERT_NE(shown, nullptr);
        const engine::Color atRest = look(button);

        named(c.from).select();
        frames(1);
        EXPECT_EQ(look(button), atRest);
        pad(c.press);
        ASSERT_EQ(selected(), c.control);
        const engine::Color padLook = look(button);
        EXPECT_NE(padLook, atRest);

        engine::UiEventSystem::current()->setSelectedObject(nullptr);
        frames(1);
        EXPECT_EQ(look(button), atRest);
        pointAt(button);
        EXPECT_EQ(button.currentState(), engine::Selectable::State::Highlighted);
        EXPECT_EQ(look(button), padLook);
        play(engine::InputScript().mouseMoveTo(away), 2);
        EXPECT_EQ(look(button), atRest);
    }
    // A card's frame is hidden at rest and shown when lit; a button's face only grows lighter.
    engine::Button& card = named("battle");
    EXPECT_EQ(look(card).a, 0.0f);
    card.select();
    frames(1);
    EXPECT_EQ(look(card).a, 1.0f);
    EXPECT_GT(look(card).r, 0.9f);  // gold
    engine::Button& quit = named("Quit");
    const engine::Color quitAtRest = look(quit);
    quit.select();
    frames(1);
    EXPECT_GT(look(quit).b, quitAtRest.b);
    EXPECT_EQ(look(quit).a, quitAtRest.a);
}

}  // namespace
