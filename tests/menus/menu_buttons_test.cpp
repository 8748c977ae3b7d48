/*
 * Checks the menu's mode buttons through presses and the state they leave behind. One fixture
 * builds a small menu in code around modes that only count their runs, so selection, colours,
 * sprites and the shared start button can be checked without a battle. The other sets up the real
 * battle mode with a loader, a team generator and shared battle data left over from a played
 * battle. In both, a first press on a mode selects it and a second one runs it. Objects are filled
 * in while inactive and activated last, so their components start with every reference set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/battle_config.hpp"
#include "battle/team_config.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "menus/async_scene_loader.hpp"
#include "menus/buttons_view.hpp"
#include "menus/menu_button.hpp"
#include "menus_fixture.hpp"

namespace {

// A mode that counts its runs.
class CountingMode : public MenuButton {
  public:
    CountingMode() = default;
    int runs = 0;
    void OnSelectedClick() override { ++runs; }
};

const engine::Color SELECTED{1.0f, 0.9f, 0.2f, 1.0f};
const engine::Color UNSELECTED{0.5f, 0.5f, 0.5f, 1.0f};

// Gives each sprite a distinct name, which is how the tests tell which of a mode's four sprites an
// image is showing.
engine::AssetRef<const engine::Sprite> sprite(const std::string& name) {
    auto made = std::make_shared<engine::Sprite>();
    made->name = name;
    return {"Sprites/" + name, made};
}

// A menu as content makes it: two modes with their views and labels, and the start button.
class MenuButtonsTest : public menus_testing::MenusTest {
  protected:
    struct Mode {
        engine::Button* button;
        CountingMode* mode;
        engine::Image* icon;
        engine::Image* face;
        engine::Text* label;
        // Counts OnUnselect events, including one raised while the menu starts, so a fresh menu
        // stands at 1 and not 0.
        int unselects = 0;
    };

    // Each menu test calls this first, since the pointers in modes_ are set nowhere else. Mode 0
    // is always unlocked; secondUnlocked decides for mode 1. A failed ASSERT in here leaves only
    // this function, not the test that called it.
    void build(bool secondUnlocked) {
        start({"Start", "Menu"});
        ASSERT_TRUE(scenes_->loadSceneNow("Menu"));
        engine::SceneObject& menu = runtime->createObject("Menu");
        // Kept inactive until the last line of build, so that no component below starts before its
        // fields are filled.
        menu.setActive(false);
        engine::SceneObject& startObject = runtime->createObject("Start", &menu);
        // Inactive in its own right, so activating the menu does not show it; activeSelf stays
        // false until a mode is selected.
        startObject.setActive(false);
        start_ = &startObject.addComponent<engine::Button>();
        startText_ = &runtime->createObject("StartText", &startObject).addComponent<engine::Text>();
        soon_ = &runtime->createObject("Soon", &menu);
        soon_->setActive(false);
        for (int i = 0; i < 2; ++i) {
            Mode& made = modes_[i];
            engine::SceneObject& object = runtime->createObject("Mode" + std::to_string(i), &menu);
            made.button = &object.addComponent<engine::Button>();
            made.icon = &runtime->createObject("Icon", &object).addComponent<engine::Image>();
            made.face = &object.addComponent<engine::Image>();
            auto& view = object.addComponent<MenuButtonView>();
            view.icon = made.icon;
            view.button = made.face;
            made.mode = &object.addComponent<CountingMode>();
            auto config = std::make_shared<MenuButtonConfig>();
            const std::string n = std::to_string(i);
            config->selectedIcon = sprite("icon on " + n);
            config->unselectedIcon = sprite("icon off " + n);
            config->selectedButton = sprite("button on " + n);
            config->unselectedButton = sprite("button off " + n);
            // Mode 0 carries a bracketed key, which the start button shows as "Play"; mode 1
            // carries plain text, "Mode 1".
            config->selectedText = i == 0 ? "[menu_play]" : "Mode " + n;
            made.mode->config = {"Config" + n, config};
            made.mode->view = &view;
            made.mode->unlock = i == 0 || secondUnlocked;
            // Subscribed before the menu is activated, or the unselect at start would be missed.
            // The captured reference is to an element of modes_, a fixture member, so it outlives
            // this loop.
            made.mode->OnUnselect.subscribe([&made] { ++made.unselects; });
            engine::SceneObject& labelObject = runtime->createObject("Label", &object);
            made.label = &labelObject.addComponent<engine::Text>();
            auto& colours = labelObject.addComponent<ButtonTextView>();
            colours.menuButton = made.mode;
            colours.text = made.label;
            colours.selectedColor = SELECTED;
            colours.unselectedColor = UNSELECTED;
        }
        auto& view = menu.addComponent<ButtonsView>();
        view.menuButtons = {modes_[0].mode, modes_[1].mode};
        view.buttonText = startText_;
        view.soonObject = soon_;
        view.buttonStart = start_;
        // Comes last: the modes and views now start with their configs, labels and start button in
        // place.
        menu.setActive(true);
    }

    Mode modes_[2];
    engine::Button* start_ = nullptr;
    engine::Text* startText_ = nullptr;
    engine::SceneObject* soon_ = nullptr;
};

TEST_F(MenuButtonsTest, EveryModeStartsUnselected) {
    build(true);
    for (const Mode& mode : modes_) {
        EXPECT_FALSE(mode.mode->Selected());
        EXPECT_EQ(mode.unselects, 1);
        EXPECT_EQ(mode.label->color(), UNSELECTED);
        // Cuts off the mode's number, so "icon off 0" and "icon off 1" both compare as "icon off".
        EXPECT_EQ(mode.icon->sprite()->name.substr(0, 8), "icon off");
        EXPECT_EQ(mode.face->sprite()->name.substr(0, 10), "button off");
    }
    EXPECT_FALSE(start_->object().activeSelf());  // nothing to start yet
}

TEST_F(MenuButtonsTest, TheFirstClickSelectsAndWiresTheStartButtonTheSecondRuns) {
    build(true);
    modes_[0].button->press();
    EXPECT_TRUE(modes_[0].mode->Selected());
    EXPECT_FALSE(modes_[1].mode->Selected());
    EXPECT_EQ(modes_[0].mode->runs, 0);
    EXPECT_EQ(modes_[0].label->color(), SELECTED);
    EXPECT_EQ(modes_[1].label->color(), UNSELECTED);
    EXPECT_EQ(modes_[0].icon->sprite()->name, "icon on 0");
    EXPECT_EQ(modes_[0].face->sprite()->name, "button on 0");
    EXPECT_EQ(modes_[1].unselects, 2);  // set unselected again, though it was not selected
    EXPECT_TRUE(start_->object().activeSelf());
    EXPECT_TRUE(start_->interactable());
    EXPECT_FALSE(soon_->activeSelf());
    EXPECT_EQ(startText_->text(), "Play");  // localised

    start_->press();
    EXPECT_EQ(modes_[0].mode->runs, 1);
    modes_[0].button->press();  // the selected mode itself runs too
    EXPECT_EQ(modes_[0].mode->runs, 2);
}

TEST_F(MenuButtonsTest, ALockedModeSaysSoonAndOnlyItsOwnSecondClickRunsIt) {
    build(false);
    modes_[1].button->press();
    EXPECT_TRUE(soon_->activeSelf());
    EXPECT_FALSE(start_->interactable());
    // The button is not interactable here, so the press must leave the run count at 0.
    start_->press();
    EXPECT_EQ(modes_[1].mode->runs, 0);
    // The lock holds back only the start button: a second press on the selected mode's own button
    // still runs it.
    modes_[1].button->press();
    EXPECT_EQ(modes_[1].mode->runs, 1);

    // Choosing the open mode hides "soon" again.
    modes_[0].button->press();
    EXPECT_FALSE(soon_->activeSelf());
    EXPECT_TRUE(start_->interactable());
}

TEST_F(MenuButtonsTest, TheStartButtonRunsOnlyTheLastSelectedModeAndKeepsOtherListeners) {
    build(true);
    int sounds = 0;
    // Added before any mode is selected, so it would be lost if wiring a mode cleared all the
    // button's listeners.
    start_->onClick().addListener([&sounds] { ++sounds; });  // a click sound on the same button
    modes_[0].button->press();
    modes_[1].button->press();
    EXPECT_FALSE(modes_[0].mode->Selected());
    EXPECT_EQ(modes_[0].label->color(), UNSELECTED);
    // Two presses give two runs of mode 1 and none of mode 0, so selecting mode 1 has replaced
    // mode 0's listener, not added to it.
    start_->press();
    start_->press();
    EXPECT_EQ(modes_[0].mode->runs, 0);
    EXPECT_EQ(modes_[1].mode->runs, 2);
    EXPECT_EQ(sounds, 2);
}

// The battle mode against the game's own battle data: what it resets and what it loads.
class BattleStartTest : public menus_testing::MenusTest {
  protected:
    void SetUp() override {
        start({"Start", "Menu", "Loading", "Game"});
        ASSERT_TRUE(scenes_->loadSceneNow("Menu"));
        reward_ = resources_->loadShared<RewardHolder>("Battle/RewardHolder");
        counter_ = resources_->loadShared<RoundCounter>("Battle/RoundCounter");
        // The generator, the mode and the test all share this one holder, so a draw by the
        // generator shows up in holder_.
        holder_ = resources_->loadShared<TeamHolder>("Battle/TeamHolder");
        runtime->createObject("Loader").addComponent<AsyncSceneLoader>();
        generator_ = &runtime->createObject("Generator").addComponent<TeamGenerator>();
        generator_->battleConfig = {"Configs/BattleConfig",
                                    resources_->loadConfig<BattleConfig>("Configs/BattleConfig")};
        generator_->teamHolder = {"Battle/TeamHolder", holder_};
        engine::SceneObject& object = runtime->createObject("Battle");
        object.setActive(false);
        button_ = &object.addComponent<engine::Button>();
        mode_ = &object.addComponent<MenuButtonStart>();
        mode_->revardHolder = {"Battle/RewardHolder", reward_};
        mode_->roundCounter = {"Battle/RoundCounter", counter_};
        mode_->teamHolder = {"Battle/TeamHolder", holder_};
        object.setActive(true);
        frames(1);  // the mode starts and finds the loader and the generator

        // A battle that was played: a reward left, round 3, a defeated team.
        reward_->SetBattleReward(37);
        counter_->SetCurrentRound(3);
        // The fixture keeps its own pointer, so the defeated flag can still be read after the
        // holder has been given other teams.
        old_ = std::make_shared<Team>("green");
        old_->Defeat();
        holder_->SetTeams({old_});
    }

    std::shared_ptr<RewardHolder> reward_;
    std::shared_ptr<RoundCounter> counter_;
    std::shared_ptr<TeamHolder> holder_;
    std::shared_ptr<Team> old_;
    TeamGenerator* generator_ = nullptr;
    engine::Button* button_ = nullptr;
    MenuButtonStart* mode_ = nullptr;
};

TEST_F(BattleStartTest, StartingResetsTheBattleDrawsTeamsAndGoesToTheArenaThroughLoading) {
    // SetUp leaves the generator without team configurations; these two are what make the draw
    // give two teams.
    for (const char* team : {"Configs/Teams/yellow", "Configs/Teams/green"}) {
        generator_->teamConfigs.emplace_back(team, resources_->loadConfig<TeamConfig>(team));
    }
    button_->press();  // selects
    // Selecting alone resets nothing: the round is still 3 and becomes 1 only with the second
    // press.
    EXPECT_EQ(counter_->CurrentRound(), 3);
    button_->press();  // starts
    EXPECT_EQ(reward_->BattleReward(), 0);
    EXPECT_EQ(counter_->CurrentRound(), 1);
    EXPECT_FALSE(old_->IsDefeated());  // the old teams' flags cleared before the new draw
    ASSERT_EQ(holder_->Teams().size(), 2u);
    // Compares pointers, not contents. As old_ keeps the former team alive, a new team cannot have
    // the same address.
    EXPECT_NE(holder_->Teams()[0], old_);
    EXPECT_EQ(AsyncSceneLoader::instance->SceneToLoad(), "Game");
    EXPECT_EQ(active(), "Menu");  // the change waits for the end of the frame
    frames(1);
    EXPECT_EQ(active(), "Loading");
}

TEST_F(BattleStartTest, NoTeamsDrawnMeansNoArena) {
    // Must exist before the presses, since the error counted at the end is logged during them.
    engine::ScopedLogCapture capture;
    button_->press();
    button_->press();  // the generator has no team configurations
    // Reward and round are reset even though no battle follows, and the old team is gone from the
    // holder too.
    EXPECT_EQ(reward_->BattleReward(), 0);
    EXPECT_EQ(counter_->CurrentRound(), 1);
    EXPECT_TRUE(holder_->Teams().empty());
    EXPECT_TRUE(AsyncSceneLoader::instance->SceneToLoad().empty());
    // One frame is enough to reach "Loading" when a battle does start, so two frames would show an
    // unwanted scene change.
    frames(2);
    EXPECT_EQ(active(), "Menu");
    EXPECT_GE(capture.sink().count(engine::LogSeverity::Error), 1u);  // the generator's reason
}

}  // namespace
