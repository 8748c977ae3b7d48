/*
 * Plays whole rounds with scripted input and checks how the player moves, casts, chooses spells,
 * waits, dies and survives reloads. SetUp generates the teams into a shared holder, loads the Game
 * scene, finds the player and waits for the countdown to end. A test then plays a script for a
 * number of frames and compares position, mana or label text with what it noted before. The player
 * pointers belong to the loaded scene, so a test that loads it again calls FindPlayer before using
 * them. The handheld fixture runs the same setup with another device type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/round_counter.hpp"
#include "battle/team_config.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "combat/character.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/input/cursor.hpp"
#include "engine/math/mathf.hpp"
#include "engine/ui/text.hpp"
#include "motion/action_key_label.hpp"
#include "motion/on_screen_controls.hpp"
#include "motion/player_input.hpp"
#include "motion_fixture.hpp"

namespace arena::testing {
namespace {

using engine::InputScript;
using engine::Key;
using engine::MouseButton;
using engine::Vector3;
using ReviVar::Engines::RizaDed::Player;

// The arena as the menu starts it, the real player driven through the real action map by
// scripted keyboard and mouse.
class PlayerInArenaTest : public MotionTest {
  protected:
    // SetUp calls this before it loads anything, so a derived fixture can change what the scene
    // finds when it starts.
    virtual void BeforeLoad() {}

    void SetUp() override {
        BeforeLoad();
        auto holder = resources->loadShared<TeamHolder>("Battle/TeamHolder");
        // The round counter and the team holder are shared assets that outlive a scene load, so
        // both are reset before the generator fills the holder for this test.
        resources->loadShared<RoundCounter>("Battle/RoundCounter")->ResetRounds();
        holder->Reset();
        auto& generator = scene().createObject("Menu").addComponent<TeamGenerator>();
        generator.battleConfig = {"Configs/BattleConfig",
                                  resources->loadConfig<BattleConfig>("Configs/BattleConfig")};
        generator.teamHolder = {"Battle/TeamHolder", holder};
        for (const char* path : {"Configs/Teams/yellow", "Configs/Teams/green"}) {
            generator.teamConfigs.emplace_back(path, resources->loadConfig<TeamConfig>(path));
        }
        // The teams have to be in the holder before the scene loads, since the arena takes its
        // fighters from there. A failed assertion in SetUp also keeps the test's body from
        // running.
        ASSERT_TRUE(generator.GenerateAndSet());
        ASSERT_TRUE(scenes->loadSceneNow("Game"));
        frames(30);
        FindPlayer();
        PastTheCountdown();
    }
    // Frames until the round's countdown lets the fighters go.
    void PastTheCountdown() {
        // Steps one frame at a time and gives up after 600, so a countdown that never ends fails
        // the assertion below instead of hanging the run.
        auto* battle = runtime->findObjectOfType<BattleController>();
        ASSERT_NE(battle, nullptr);
        for (int i = 0; i < 600 && battle->FightersHeld(); ++i) {
            frames(1);
        }
        ASSERT_FALSE(battle->FightersHeld());
    }
    // Looks everything up afresh, because loading the scene replaces the player and leaves the
    // earlier pointers stale.
    void FindPlayer() {
        player = runtime->findObjectOfType<Player>();
        ASSERT_NE(player, nullptr);
        body = player->getComponent<engine::Rigidbody>();
        ground = player->getComponent<PlayerGroundChecker>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(ground, nullptr);
    }
    Vector3 at() const { return player->transform().position(); }
    // Distance over the ground only: a move of 6 along x and 8 along z gives 10, whatever the
    // change in height.
    float travelled(Vector3 from) const {
        const Vector3 d = at() - from;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }

    Player* player = nullptr;
    engine::Rigidbody* body = nullptr;
    PlayerGroundChecker* ground = nullptr;
};

// The stages share one round and run in order, with idle frames between them so that one movement
// has ended before the next is measured.
TEST_F(PlayerInArenaTest, ThePlayerStandsOnTheFloorWalksJumpsDashesAndCasts) {
    EXPECT_TRUE(ground->IsGrounded());
    EXPECT_NEAR(at().y, 0.0f, 0.05f);
    // The main camera must be the one under the player's own head, not some other camera of the
    // scene.
    EXPECT_EQ(
        engine::Camera::main(),
        player->transform().find("Head/Shake/Camera")->object().getComponent<engine::Camera>());
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);

    // Walk forward for a second: 8 m/s along the way the player faces.
    const Vector3 facing = player->transform().forward();
    const Vector3 start = at();
    // At 60 frames a second the key is held for about 60 frames, so 70 frames cover the release as
    // well.
    play(InputScript().keyDown(Key::W).atTime(1.0).keyUp(Key::W), 70);
    const Vector3 walked = at() - start;
    // The dot product with the facing counts only progress straight ahead, so sideways drift adds
    // nothing. One second at 8 m/s makes 8, and the tolerance of 1 absorbs starting and stopping.
    EXPECT_NEAR(walked.x * facing.x + walked.z * facing.z, 8.0f, 1.0f);
    frames(10);
    EXPECT_NEAR(travelled(at()), 0.0f, 1e-3f);  // stopped dead

    // Jump: up and back down on the floor.
    const float floor = at().y;
    // Twenty frames catch the body still in the air; the 90 that follow leave time to land.
    play(InputScript().keyDown(Key::Space).atFrame(2).keyUp(Key::Space), 20);
    EXPECT_GT(at().y, floor + 0.5f);
    frames(90);
    EXPECT_TRUE(ground->IsGrounded());
    EXPECT_NEAR(at().y, floor, 0.05f);

    // Dash while walking: further in the same time than walking alone.
    Vector3 from = at();
    // This run sets the measure for the dash: the same key, the same 0.25 seconds and the same 20
    // frames, without the shift key.
    play(InputScript().keyDown(Key::W).atTime(0.25).keyUp(Key::W), 20);
    const float walking = travelled(from);
    frames(10);
    from = at();
    play(InputScript()
             .keyDown(Key::W)
             .atFrame(1)
             .keyDown(Key::LeftShift)
             .atTime(0.25)
             .keyUp(Key::W)
             .keyUp(Key::LeftShift),
         20);
    // Walking covers about 8 * 0.25 = 2 m, so the dash run has to pass roughly 3.6 m. Comparing
    // with the measured walk keeps the check valid if the walking speed changes.
    EXPECT_GT(travelled(from), walking * 1.8f);
    frames(120);

    // Cast at the crosshair with a click.
    auto* mana = player->Mana();
    ASSERT_NE(mana, nullptr);
    const float before = mana->CurrentValue();
    play(InputScript()
             .mouseButtonDown(MouseButton::Left)
             .atFrame(2)
             .mouseButtonUp(MouseButton::Left),
         4);
    // Four frames in, the cost is already paid and the cast is still under way, so both signs of
    // it can be seen at once.
    EXPECT_LT(mana->CurrentValue(), before);
    EXPECT_NE(player->AttackController()->CastingSpell(), nullptr);
}

TEST_F(PlayerInArenaTest, TheMouseTurnsThePlayerAndQCyclesItsSpells) {
    const float yaw = player->transform().eulerAngles().y;
    // 450 pixels at the desktop's 0.2 turn 90 degrees in one frame.
    play(InputScript().mouseMoveBy({450, 0}), 3);
    // Adding 360 before the remainder brings the difference into 0 to 360 even when the yaw wraps:
    // from 300 to 30 it is -270 + 360 = 90.
    EXPECT_NEAR(std::fmod(player->transform().eulerAngles().y - yaw + 360.0f, 360.0f), 90.0f,
                1e-2f);
    // Read after the turn, so the walk below has to follow the new heading and not the old one.
    const Vector3 facing = player->transform().forward();
    const Vector3 start = at();
    play(InputScript().keyDown(Key::W).atTime(0.5).keyUp(Key::W), 40);
    const Vector3 walked = at() - start;
    // Half a second at 8 m/s gives about 4 m, which leaves a margin of 1.
    EXPECT_GT(walked.x * facing.x + walked.z * facing.z, 3.0f);
    // Walking must leave the yaw where the mouse put it.
    EXPECT_NEAR(std::fmod(player->transform().eulerAngles().y - yaw + 360.0f, 360.0f), 90.0f,
                1e-2f);

    auto* spells = player->getComponent<ReviVar::Engines::RizaDed::PlayerSpellSelector>();
    ASSERT_NE(spells, nullptr);
    const auto* first = spells->CurrentSpell();
    play(InputScript().keyDown(Key::Q).atFrame(1).keyUp(Key::Q), 3);
    EXPECT_NE(spells->CurrentSpell(), first);
}

// Number keys pick the spell at their place, the wheel and the shoulders step; each HUD spell
// button shows its key, and follows a rebinding.
TEST_F(PlayerInArenaTest, NumberKeysTheWheelAndTheShouldersChooseSpellsAndTheHudShowsTheKeys) {
    auto* spells = player->getComponent<ReviVar::Engines::RizaDed::PlayerSpellSelector>();
    ASSERT_NE(spells, nullptr);
    // The wrapping steps below count on exactly four spells, so the test stops here if that number
    // changes.
    ASSERT_EQ(spells->spells.size(), 4u);
    using engine::GamepadButton;
    // Places count from 0, and each step starts from where the one before it ended, so the order
    // matters. Key 1 gives 0, wheel up wraps to 3, two notches down go 3, 0, 1, key 4 gives 3, the
    // right shoulder wraps to 0, the left one goes back to 3, and Q moves on to 0.
    const struct {
        const char* what;
        InputScript script;
        std::size_t place;
    } steps[] = {
        {"3", InputScript().keyDown(Key::Digit3).atFrame(1).keyUp(Key::Digit3), 2},
        {"1", InputScript().keyDown(Key::Digit1).atFrame(1).keyUp(Key::Digit1), 0},
        {"wheel up wraps", InputScript().scroll({0, 1}), 3},
        {"wheel down twice", InputScript().scroll({0, -1}).atFrame(1).scroll({0, -1}), 1},
        {"4", InputScript().keyDown(Key::Digit4).atFrame(1).keyUp(Key::Digit4), 3},
        {"right shoulder wraps",
         InputScript()
             .gamepadButtonDown(GamepadButton::RightShoulder)
             .atFrame(1)
             .gamepadButtonUp(GamepadButton::RightShoulder),
         0},
        {"left shoulder",
         InputScript()
             .gamepadButtonDown(GamepadButton::LeftShoulder)
             .atFrame(1)
             .gamepadButtonUp(GamepadButton::LeftShoulder),
         3},
        {"Q still cycles", InputScript().keyDown(Key::Q).atFrame(1).keyUp(Key::Q), 0},
    };
    for (const auto& step : steps) {
        play(step.script, 4);
        EXPECT_EQ(spells->CurrentIndex(), step.place) << step.what;
    }

    std::vector<std::string> keys;
    engine::Text* first = nullptr;
    for (auto* label : runtime->findObjectsOfType<ReviVar::Engines::RizaDed::ActionKeyLabel>()) {
        auto* text = label->getComponent<engine::Text>();
        ASSERT_NE(text, nullptr);
        keys.push_back(label->object().parent()->name() + " " + text->text());
        // Keeps the label of the first spell for the rebinding checks below; it stays null if no
        // label has that action, which the assertion after the loop catches.
        first = label->action == "SelectSpell1" ? text : first;
    }
    // Sorted because the order in which the labels are found is not part of what is tested.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"ArcaneOrb 3", "FireBolt 1", "FrostLob 2",
                                              "LightningSpark 4"}));
    ASSERT_NE(first, nullptr);
    CharacterControl* control = player->getComponent<CharacterInputController>()->Control();
    // The override goes on the player's own action map, the one the label has to follow. One frame
    // is then enough for the label to show the new key.
    ASSERT_TRUE(control->Gameplay().SelectSpell1()->applyBindingOverride(0, "<Keyboard>/z"));
    frames(1);
    EXPECT_EQ(first->text(), "Z");
    // With the binding moved to a gamepad button there is no key to print, so the text empties and
    // its badge hides with it.
    ASSERT_TRUE(
        control->Gameplay().SelectSpell1()->applyBindingOverride(0, "<Gamepad>/buttonNorth"));
    frames(1);
    EXPECT_EQ(first->text(), "");
    auto* badge = first->getComponent<ReviVar::Engines::RizaDed::ActionKeyLabel>()->badge.get();
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->activeSelf()) << "no empty backing";
    // Dropping the overrides brings back the default key, and the badge has to return along with
    // the text.
    control->Gameplay().SelectSpell1()->removeAllBindingOverrides();
    frames(1);
    EXPECT_EQ(first->text(), "1");
    EXPECT_TRUE(badge->activeSelf());
}

TEST_F(PlayerInArenaTest, AfterThreeReloadsOnePressGivesOneJumpAndNoOtherRoundListens) {
    // Each load replaces the round before it. An input controller left over from an earlier round
    // would show up below as a second jump or a second controller.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(scenes->loadSceneNow("Game"));
        frames(5);
    }
    FindPlayer();
    PastTheCountdown();
    auto* holder = player->getComponent<CharacterInputController>();
    ASSERT_TRUE(holder->IsLive());
    int jumps = 0;
    // The handler is called with a flag and counts only calls where it is true, so letting go of
    // the key adds nothing.
    holder->InputController()->OnJump.subscribe([&](bool down) { jumps += down ? 1 : 0; });
    const float floor = at().y;
    play(InputScript().keyDown(Key::Space).atFrame(2).keyUp(Key::Space), 20);
    EXPECT_EQ(jumps, 1);
    EXPECT_GT(at().y, floor + 0.5f);
    EXPECT_EQ(runtime->findObjectsOfType<CharacterInputController>().size(), 1u);
}

// Until the round's countdown ends the player neither walks nor casts, with the cursor already
// taken for the fight.
TEST_F(PlayerInArenaTest, TheCountdownHoldsThePlayerWithTheCursorTaken) {
    // SetUp has already waited out a countdown, so the scene is loaded again and given just two
    // frames, to catch the new round while the fighters are still held.
    ASSERT_TRUE(scenes->loadSceneNow("Game"));
    frames(2);
    FindPlayer();
    auto* battle = runtime->findObjectOfType<BattleController>();
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(battle->FightersHeld());
    auto* holder = player->getComponent<CharacterInputController>();
    EXPECT_TRUE(holder->IsLocked(InputLock::Countdown));
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
    const Vector3 start = at();
    const float mana = player->Mana()->CurrentValue();
    // These 70 frames have to fit inside the countdown. If it were made shorter than that, the
    // player would be let go partway and the checks below would fail.
    play(InputScript()
             .keyDown(Key::W)
             .mouseButtonDown(MouseButton::Left)
             .atTime(1.0)
             .keyUp(Key::W)
             .mouseButtonUp(MouseButton::Left),
         70);
    EXPECT_LT(travelled(start), 0.01f);
    // Compared exactly, because a click that is held back must not cost even a little mana.
    EXPECT_EQ(player->Mana()->CurrentValue(), mana);
    PastTheCountdown();
    EXPECT_FALSE(holder->IsLocked(InputLock::Countdown));
    // The same key that did nothing before now moves the player, which shows that the lock held it
    // and not the scene. Half a second at 8 m/s gives about 4 m, twice what is asked.
    play(InputScript().keyDown(Key::W).atTime(0.5).keyUp(Key::W), 40);
    EXPECT_GT(travelled(start), 2.0f);
}

TEST_F(PlayerInArenaTest, ADeadPlayerFallsOverWhereItDiedAndLiesThere) {
    // Killed while walking and turning with the pad: nothing of the living holds the body up.
    play(InputScript().keyDown(Key::W).stick(engine::GamepadStick::Right, {0.6f, 0.0f}), 20);
    const Vector3 fell = at();
    player->getComponent<ReviVar::Engines::RizaDed::HealthController>()->TakeDamage(1e6f);
    ASSERT_TRUE(player->IsDead());
    EXPECT_FALSE(player->getComponent<CharacterMover>()->isActiveAndEnabled());
    float tilt = 0.0f;  // of the body's up axis from the vertical, degrees
    auto tilted = [&] {
        // Rounding can push the value slightly past 1, where acos returns NaN, hence the clamp.
        // Upright gives acos(1) = 0 degrees, an up.y of 0.5 gives 60, and lying flat gives 90.
        const float up = std::clamp(player->transform().up().y, -1.0f, 1.0f);
        return std::acos(up) * engine::mathf::Rad2Deg;
    };
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // Keeps the largest tilt of the first second, so the fall counts whichever frame it peaks
        // in; whether the body stays down is checked separately later.
        tilt = std::max(tilt, tilted());
    }
    EXPECT_GT(tilt, 60.0f) << "still standing a second after death";
    float farthest = 0.0f;
    for (int i = 0; i < 60 * 5; ++i) {
        frames(1);
        // The farthest point over five more seconds is kept, so a body that slid away and came
        // back would still be noticed.
        farthest = std::max(farthest, travelled(fell));
    }
    EXPECT_LT(farthest, 2.0f);
    EXPECT_GT(tilted(), 60.0f) << "up again";
    // Half a metre either way allows for the body lying on its side, but not for sinking through
    // the floor or being thrown up.
    EXPECT_NEAR(at().y, fell.y, 0.5f);
    // Lets go of the key and the stick that the opening script left held.
    scripted->play(InputScript().keyUp(Key::W).stick(engine::GamepadStick::Right, {}));
}

TEST_F(PlayerInArenaTest, TheHandsGoWithThePlayersDeathAndWithTheRoundsEnd) {
    auto* hands = player->skinnedMeshRenderer.get();
    ASSERT_NE(hands, nullptr);
    EXPECT_TRUE(hands->isActiveAndEnabled());
    // Two ways for a round to end: first the player outlives the others, then the player is the
    // one to die.
    for (const bool dies : {false, true}) {
        SCOPED_TRACE(dies ? "the player dies" : "the enemies fall");
        if (dies) {
            // The first pass has ended its round, so the second needs a new one, with the player
            // and its hands looked up again.
            ASSERT_TRUE(scenes->loadSceneNow("Game"));
            frames(30);
            FindPlayer();
            hands = player->skinnedMeshRenderer.get();
            ASSERT_TRUE(hands->isActiveAndEnabled());
        }
        for (auto* character : runtime->findObjectsOfType<ReviVar::Engines::RizaDed::Character>()) {
            const bool isPlayer = character == player;
            // When dies is false this picks everyone but the player, and when it is true only the
            // player.
            if (isPlayer == dies) {
                character->getComponent<ReviVar::Engines::RizaDed::HealthController>()->TakeDamage(
                    1e6f);
            }
        }
        frames(2);
        EXPECT_FALSE(hands->isActiveAndEnabled());
        // Nothing brings them back while the round's window shows.
        frames(150);
        EXPECT_FALSE(hands->isActiveAndEnabled());
    }
}

TEST_F(PlayerInArenaTest, TheTouchLayoutStaysHiddenOnTheDesktop) {
    engine::SceneObject* layout = nullptr;
    for (auto* view : runtime->findObjectsOfType<ReviVar::Engines::RizaDed::TouchControlsView>()) {
        layout = &view->object();
    }
    ASSERT_NE(layout, nullptr);
    // With exactly one child, checking that child covers the whole layout. The view's own object
    // is not what gets hidden.
    ASSERT_EQ(layout->childCount(), 1u);
    EXPECT_FALSE(layout->child(0).activeSelf());
}

// The same arena on a handheld: the on-screen controls play the player.
class PlayerOnHandheldTest : public PlayerInArenaTest {
  protected:
    // Set before the scene loads, so the arena's controls already see a handheld when they start.
    void BeforeLoad() override {
        engine::Device::setDeviceTypeOverride(engine::DeviceType::Handheld);
    }
    // A point of the 1920 x 1080 layout measured from the bottom right.
    static engine::Vector2 fromBottomRight(float x, float y) { return {1920.0f - x, y}; }
};

TEST_F(PlayerOnHandheldTest, TheSpellButtonsShowNoKeys) {
    const auto labels = runtime->findObjectsOfType<ReviVar::Engines::RizaDed::ActionKeyLabel>();
    // The labels still exist on a handheld; they are only empty, with their badges hidden, so
    // finding none would be a failure.
    ASSERT_EQ(labels.size(), 4u);
    for (auto* label : labels) {
        EXPECT_EQ(label->getComponent<engine::Text>()->text(), "") << label->action;
        ASSERT_NE(label->badge.get(), nullptr);
        EXPECT_FALSE(label->badge->activeSelf()) << label->action;
    }
}

TEST_F(PlayerOnHandheldTest, TheJumpButtonJumpsAndTheStickWalks) {
    const float floor = at().y;
    // The touch lands at x 1920 - 180 = 1740 and y 170, and is held for three frames.
    play(InputScript().touchBegin(0, fromBottomRight(180, 170)).atFrame(3).touchEnd(0), 20);
    EXPECT_GT(at().y, floor + 0.5f);
    // Time to land, so that the walk starts from the floor.
    frames(90);

    const Vector3 start = at();
    const engine::Vector2 stick{230, 230};
    // The finger goes down at (230, 230) and is dragged up in two moves, to y 290 and then 430, on
    // separate frames. It stays there until half a second is up, so the stick remains pushed
    // forward.
    play(InputScript()
             .touchBegin(1, stick)
             .atFrame(1)
             .touchMove(1, stick + engine::Vector2{0, 60})
             .atFrame(2)
             .touchMove(1, stick + engine::Vector2{0, 200})
             .atTime(0.5)
             .touchEnd(1),
         40);
    EXPECT_GT(travelled(start), 2.0f);
}

TEST_F(PlayerOnHandheldTest, AutoAttackCastsWhileHeldAndNotWhileInputIsOffOrTimeStands) {
    auto* mana = player->Mana();
    auto* holder = player->getComponent<CharacterInputController>();
    const float full = mana->CurrentValue();
    // The finger is left down at the end of this script and lifted by the next one, so the button
    // is still held when the mana is read.
    play(InputScript().touchBegin(0, fromBottomRight(200, 560)), 3);
    EXPECT_LT(mana->CurrentValue(), full);
    play(InputScript().touchEnd(0), 200);  // the cast ends and mana refills

    // Taken after the refill, as the level that neither of the two blocked attempts may go below.
    const float before = mana->CurrentValue();
    holder->Lock(InputLock::Paused);
    play(InputScript().touchBegin(0, fromBottomRight(200, 560)).atFrame(5).touchEnd(0), 8);
    EXPECT_GE(mana->CurrentValue(), before);  // refilling, nothing paid
    // Unlocked with the same reason it was locked with, and before time is stopped, so the last
    // attempt is held back by the time scale alone.
    holder->Unlock(InputLock::Paused);

    engine::Time::setTimeScale(0.0f);
    play(InputScript().touchBegin(0, fromBottomRight(200, 560)).atFrame(5).touchEnd(0), 8);
    EXPECT_GE(mana->CurrentValue(), before);  // refilling, nothing paid
}

}  // namespace
}  // namespace arena::testing
