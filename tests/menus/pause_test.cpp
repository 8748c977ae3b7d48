/*
 * Checks that pausing takes input away from the player and gives it back without touching other
 * locks, and that a drag on the look area cannot press the pause button. The fixture ties a
 * player's controller to the arena's input switch and adds a hidden pause window. Showing and
 * hiding that window is then all a test does to set or clear the pause lock.
 */
#include <gtest/gtest.h>

#include "../engine/engine_fixture.hpp"
#include "engine/ui/button.hpp"
#include "menus/pause_window.hpp"
#include "motion/character_input_controller.hpp"

namespace {

using ReviVar::Engines::RizaDed::CharacterInputController;
using ReviVar::Engines::RizaDed::InputLock;

// The arena's input switch over a player, and a pause window that is shown and hidden.
class PauseTest : public engine::testing::EngineTest {
  protected:
    PauseTest() {
        engine::SceneObject& playerObject = main.createObject("Player");
        player_ = &playerObject.addComponent<CharacterInputController>();
        player_->setEnabled(false);  // the locks are what this is about, not a live controller
        auto& input = main.createObject("Input").addComponent<::InputController>();
        input.gameplayInputController = player_;
        window_ = &main.createObject("Pause");
        // Hidden before the component is added, so the first showing is the one the test makes.
        window_->setActive(false);
        window_->addComponent<PauseWindow>();
    }

    CharacterInputController* player_ = nullptr;
    engine::SceneObject* window_ = nullptr;
};

TEST_F(PauseTest, TheWindowHoldsInputWhileShownAndLeavesTheRoundsEndAlone) {
    struct Case {
        const char* name;
        bool roundEndsWhilePaused;
    };
    // Both cases share one player and nothing releases RoundEnded, so the case that sets it has to
    // come last.
    for (const Case& c : {Case{"resumed", false}, Case{"after the round's end", true}}) {
        SCOPED_TRACE(c.name);
        window_->setActive(true);
        EXPECT_TRUE(player_->IsLocked(InputLock::Paused));
        if (c.roundEndsWhilePaused) {
            player_->Lock(InputLock::RoundEnded);
        }
        window_->setActive(false);
        EXPECT_FALSE(player_->IsLocked(InputLock::Paused));
        EXPECT_EQ(player_->IsLocked(InputLock::RoundEnded), c.roundEndsWhilePaused);
    }
}

TEST_F(PauseTest, ADragOnTheLookAreaKeepsThePauseControlFromClicking) {
    engine::SceneObject& pause = main.createObject("PauseButton");
    auto& button = pause.addComponent<engine::Button>();
    int clicks = 0;
    button.onClick().addListener([&clicks] { ++clicks; });
    auto& area = main.createObject("LookArea").addComponent<PauseButtonDisabler>();
    area.pauseButton = &button;
    engine::PointerEventData drag;
    area.onBeginDrag(drag);
    // This press falls inside the drag and must not count; the one after onEndDrag does, which
    // makes the total 1.
    button.press();
    area.onEndDrag(drag);
    button.press();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
