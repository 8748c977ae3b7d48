/*
 * Loads the game's own arena scene from its content and plays rounds in it frame by frame,
 * checking placement, colours, round flow, windows, spell damage, HUD marks and rewards. The
 * fixture and the loaded scene share one team holder and one round counter, so what a test sets
 * there is what the arena plays with, and what the arena draws can be read back. A test either
 * calls startBattle or prepares the holder and loads the scene itself. After each load of the
 * arena enterRound must run, since it finds the new scene's controllers and starts the count of
 * round ends again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "ai/ai_character_mover.hpp"
#include "ai/bot_attack_controller.hpp"
#include "ai/character_ai_controller.hpp"
#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/battle_flow.hpp"
#include "battle/lobby.hpp"
#include "battle/reward_detector.hpp"
#include "battle/reward_holder.hpp"
#include "battle/round_counter.hpp"
#include "battle/spawn_area.hpp"
#include "battle/team_config.hpp"
#include "battle/team_controller.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "combat/character.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/game_config.hpp"
#include "combat/spell_selector.hpp"
#include "combat/target.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "game/game_setup.hpp"
#include "hud/damage_direction_mark.hpp"
#include "hud/hit_marker.hpp"
#include "hud/spell_cost_text.hpp"
#include "pooling/pool_manager.hpp"
#include "windows/window_agregator.hpp"

namespace {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::DamageDirectionMark;
using ReviVar::Engines::RizaDed::HitMarker;
using ReviVar::Engines::RizaDed::Player;
using ReviVar::Engines::RizaDed::SpellCostText;
using ReviVar::UserInterfaceManager::Window;
using ReviVar::UserInterfaceManager::WindowAgregator;

// Whole rounds in the game's own arena, from its content.
class ArenaTest : public engine::testing::EngineTest {
  protected:
    // The scene manager takes a reference to the resources, so they are made first. The holder and
    // counter are loaded as shared objects because they have to outlive each loading of the arena.
    ArenaTest() {
        setUpGame();
        resources_.emplace(*runtime, ARENA_CONTENT_DIR);
        scenes_.emplace(*runtime, *resources_);
        holder_ = resources_->loadShared<TeamHolder>("Battle/TeamHolder");
        counter_ = resources_->loadShared<RoundCounter>("Battle/RoundCounter");
    }
    // Lets go in the reverse order of dependence: the scene manager refers to the resources, and
    // all three were built on the runtime, so they go before the base fixture's own teardown.
    void TearDown() override {
        pointer_.reset();
        scenes_.reset();
        resources_.reset();
        EngineTest::TearDown();
    }

    // What the menu's start control does: fresh rounds, new teams, the arena.
    void startBattle() {
        // Both objects live outside the scene, so a reset here is what gives the battle round one
        // and teams without wins.
        counter_->ResetRounds();
        holder_->Reset();
        // The generator is made in the scene that is current before the arena loads. Each of its
        // references takes a path together with the object loaded from it, as the content would
        // supply them.
        auto& generator = scene().createObject("Menu").addComponent<TeamGenerator>();
        generator.battleConfig = {"Configs/BattleConfig",
                                  resources_->loadConfig<BattleConfig>("Configs/BattleConfig")};
        generator.teamHolder = {"Battle/TeamHolder", holder_};
        for (const char* path : {"Configs/Teams/yellow", "Configs/Teams/green"}) {
            generator.teamConfigs.emplace_back(path, resources_->loadConfig<TeamConfig>(path));
        }
        // ASSERT macros return from this function alone and need it to be void, so the helpers
        // that use them return nothing.
        ASSERT_TRUE(generator.GenerateAndSet());
        ASSERT_TRUE(scenes_->loadSceneNow("Game"));
        enterRound();
    }

    // Picks up the arena's pieces once its first frames have run.
    void enterRound() {
        // The lookups below need objects that are already set up, hence the frames before them.
        frames(2);
        battle_ = runtime->findObjectOfType<BattleController>();
        windows_ = runtime->findObjectOfType<WindowAgregator>();
        ASSERT_NE(battle_, nullptr);
        ASSERT_NE(windows_, nullptr);
        // The controller belongs to the scene just loaded, so the count restarts and the
        // subscription is made anew each round. From here 1 means the round was decided and 2 that
        // its result was shown as well.
        ends_ = 0;
        battle_->OnRoundEnd.subscribe([this] { ++ends_; });
        // Clearing both first makes a team missing from the new scene fail the asserts below
        // instead of leaving a pointer into the scene before it. The loop then sorts the teams by
        // whether they hold the player.
        player_ = enemy_ = nullptr;
        for (TeamController* team : runtime->findObjectsOfType<TeamController>()) {
            (team->HasPlayer() ? player_ : enemy_) = team;
        }
        ASSERT_NE(player_, nullptr);
        ASSERT_NE(enemy_, nullptr);
    }

    // Runs frames of 0.05 s until game time reaches the target. The 1e-6 s slack keeps rounding
    // from adding a frame: wait(0.2) is four frames, while wait(0.12) runs three and ends at 0.15
    // s.
    void wait(double seconds) {
        const double until = engine::Time::time() + seconds - 1e-6;
        while (engine::Time::time() < until) {
            frames(1, 0.05f);
        }
    }

    // One blow meant to exceed a fighter's whole health, so the team falls through the ordinary
    // damage path and the round's listeners react as they do in play.
    void wipeOut(TeamController& team) {
        for (const auto& character : team.Characters()) {
            character->healthController->TakeDamage(1.0e6f);
        }
    }

    // Which spawn area (0 for A, 1 for B) the player's team stands on.
    int playerSide() const {
        // Matches by position, so it has to be asked before the first character leaves its spawn
        // point; -1 means that it stands on none. The index is that of the runtime's list of
        // areas, so the A and B numbering rests on the order of that list.
        const auto areas = runtime->findObjectsOfType<SpawnArea>();
        const Character& fighter = *player_->Characters()[0];
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (const auto& point : areas[i]->Spawns()) {
                if (engine::approxEqual(point->transform().position(),
                                        fighter.transform().position())) {
                    return static_cast<int>(i);
                }
            }
        }
        return -1;
    }

    // Searches the manager of the current arena, so the result must not be kept across a reload.
    Window* window(const std::string& id) const { return windows_->SearchWindowInPool(id); }

    // A left click in the middle of a control, as the player would make it.
    void clickOn(engine::SceneObject& control) {
        // The control needs a RectTransform that a frame has already laid out, or the centre would
        // be worked out from bounds not yet set. Press and release fall on the same point with no
        // frame between them.
        const engine::Vector2 at =
            control.getComponent<engine::RectTransform>()->worldBounds().center();
        pointer_->pointerDown(engine::UiEventSystem::MOUSE_LEFT, at);
        pointer_->pointerUp(engine::UiEventSystem::MOUSE_LEFT, at);
    }

    // Optional, so that construction can wait for setUpGame and TearDown can choose the order of
    // release.
    std::optional<engine::Resources> resources_;
    std::optional<engine::SceneManager> scenes_;
    std::shared_ptr<TeamHolder> holder_;
    std::shared_ptr<RoundCounter> counter_;
    // These four point into the loaded scene and do not own anything. They go stale when the arena
    // loads again, until enterRound finds the new ones.
    BattleController* battle_ = nullptr;
    WindowAgregator* windows_ = nullptr;
    TeamController* player_ = nullptr;
    TeamController* enemy_ = nullptr;
    // Raises of the current round's end since the last enterRound.
    int ends_ = 0;
    // Built from the runtime before the constructor's body runs, so the base fixture's constructor
    // must already have made the runtime.
    std::optional<engine::UiEventSystem> pointer_{std::in_place, *runtime};
};

TEST_F(ArenaTest, TheArenaLoadsCleanAndPlacesBothTeams) {
    // Starts before the battle is drawn, so that messages from the draw, the load and the first
    // frames are all counted.
    engine::ScopedLogCapture capture;
    startBattle();
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Warning), 0u);
    EXPECT_EQ(battle_->State(), BattleController::RoundState::Fighting);
    EXPECT_EQ(windows_->idWindowsInHistory, std::vector<std::string>{"Hud"});

    const Lobby* lobby = runtime->findObjectOfType<Lobby>();
    ASSERT_NE(lobby, nullptr);
    // Fixes the size before the characters are compared, so a fighter registered twice or left out
    // shows up here.
    ASSERT_EQ(lobby->characters.size(), 2u);  // the authored player and the bot made for the enemy
    const Character& player = *player_->Characters()[0];
    const Character& bot = *enemy_->Characters()[0];
    EXPECT_NE(dynamic_cast<const Player*>(&player), nullptr);
    // The two layers must differ because the search for enemies below is given only a position and
    // a layer to go by.
    EXPECT_NE(player.object().layer(), bot.object().layer());
    EXPECT_EQ(player.TeamId(), player_->Team()->Id());
    // rfind with position 0 can match only at the start, so this tests that the path begins with
    // the folder.
    EXPECT_EQ(player.config().path().rfind("Configs/Characters/", 0), 0u);
    // The player wears the first-person hands of the drawn look, bound to its own bones.
    ASSERT_NE(player.skinnedMeshRenderer.get(), nullptr);
    const auto& bones = player.skinnedMeshRenderer->bones();
    ASSERT_FALSE(bones.empty());
    for (const auto& bone : bones) {
        ASSERT_NE(bone.get(), nullptr);
        EXPECT_TRUE(bone->isDescendantOf(player.object()));
    }
    // The search starts from the player's own position, where the player is the nearest character
    // of all; the bot must be returned all the same.
    EXPECT_EQ(lobby->GetNearestEnemy(player.transform().position(), player.object().layer()), &bot);
    // What projectiles and explosions meet: one solid collider, on the object with the health.
    for (const Character* fighter : {&player, &bot}) {
        const auto colliders =
            fighter->healthController->object().getComponentsInChildren<engine::Collider>(true);
        ASSERT_EQ(colliders.size(), 1u);
        EXPECT_FALSE(colliders[0]->isTrigger());
        // Compares addresses, so a collider on a child or a parent of the health's object would
        // fail.
        EXPECT_EQ(&colliders[0]->object(), &fighter->healthController->object());
    }
}

// Every look of either team's configurations, on either side of the arena and as the player: each
// character wears the band of its look, bound to its own bones, in its team's colour.
TEST_F(ArenaTest, EveryCharacterWearsItsTeamsColourWhateverItsLook) {
    // Builds a team from every character its configuration lists instead of a draw from it. Two
    // such teams bring the six fighters asserted below, so no look is left to chance.
    const auto team = [&](const char* id) {
        auto drawn = std::make_shared<Team>(id);
        const std::string path = std::string("Configs/Teams/") + id;
        for (const auto& character : resources_->loadConfig<TeamConfig>(path)->Characters()) {
            drawn->AddCharacter(character);
        }
        return drawn;
    };
    // Both passes reset the rounds and load the arena again, so the order of the teams in the list
    // is all that differs between them.
    for (bool yellowFirst : {true, false}) {
        SCOPED_TRACE(yellowFirst ? "yellow first" : "green first");
        counter_->ResetRounds();
        holder_->SetTeams(yellowFirst ? TeamHolder::TeamList{team("yellow"), team("green")}
                                      : TeamHolder::TeamList{team("green"), team("yellow")});
        ASSERT_TRUE(scenes_->loadSceneNow("Game"));
        enterRound();
        const Lobby* lobby = runtime->findObjectOfType<Lobby>();
        ASSERT_EQ(lobby->characters.size(), 6u);
        for (const auto& entry : lobby->characters) {
            const Character& character = *entry;
            SCOPED_TRACE(character.object().name() + " of " + character.TeamId());
            // The player is recognised by its type, and this decides which band it is compared
            // with: the one on the hands for the player, the one on the body's skin for the
            // others.
            const bool player = dynamic_cast<const Player*>(&character) != nullptr;
            const CharacterConfig& config = *character.config();
            const engine::SkinnedMeshRenderer* look =
                player ? config.HandsBand() : config.SkinBand();
            ASSERT_NE(look, nullptr);
            const engine::SkinnedMeshRenderer* band = character.teamBand.get();
            ASSERT_NE(band, nullptr);
            EXPECT_TRUE(band->isActiveAndEnabled());
            // Only two teams are set, so an id other than yellow can only be green.
            EXPECT_EQ(band->color(), character.TeamId() == GameConfig::YELLOW_ID
                                         ? GameConfig::YELLOW_COLOR
                                         : GameConfig::GREEN_COLOR);
            // The band on the character is a renderer of its own, so it is the mesh that has to be
            // the same object as in the configuration.
            EXPECT_EQ(band->sharedMesh(), look->sharedMesh());
            // The mesh names the bones it needs. One bound bone per name, none of them null and
            // each below this character, shows that the band moves with its wearer and not with
            // the template it came from.
            ASSERT_EQ(band->bones().size(), look->sharedMesh()->boneNames.size());
            for (const auto& bone : band->bones()) {
                ASSERT_NE(bone.get(), nullptr);
                EXPECT_TRUE(bone->isDescendantOf(character.object()));
            }
        }
    }
}

// Opened straight, with no battle drawn by a menu, the arena draws its own teams and plays.
TEST_F(ArenaTest, AnArenaOpenedStraightDrawsItsOwnTeams) {
    engine::ScopedLogCapture capture;
    counter_->ResetRounds();
    // Leaves the holder without teams, so the two found in it after the load were put there by the
    // arena.
    holder_->Clear();
    ASSERT_TRUE(scenes_->loadSceneNow("Game"));
    enterRound();
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Warning), 0u);
    EXPECT_EQ(battle_->State(), BattleController::RoundState::Fighting);
    ASSERT_EQ(holder_->Teams().size(), 2u);
    // Different ids show that one configuration was not drawn for both sides.
    EXPECT_NE(holder_->Teams()[0]->Id(), holder_->Teams()[1]->Id());
    ASSERT_EQ(enemy_->Characters().size(), 1u);
    // A side of -1 would mean that the player's team was not placed on a spawn point.
    EXPECT_GE(playerSide(), 0);

    // A drawn battle is not drawn again when the next round loads the arena.
    const auto drawn = holder_->Teams();
    // The list was copied just above, so it keeps the first round's teams whatever the reload does
    // to the holder.
    wipeOut(*enemy_);
    wait(BattleController::END_ROUND_DELAY + 0.1);
    // Goes on through the flow's own call in place of a click. The load is carried out during the
    // next frame, which is why a frame runs before enterRound.
    ASSERT_TRUE(BattleFlow::ContinueBattle(*counter_, *holder_));
    frames(1);
    enterRound();
    // The lists hold shared pointers, so equality means the very same Team objects and not new
    // teams with like ids.
    EXPECT_EQ(holder_->Teams(), drawn);
    // The sum is used because the player's team may be either of the two. The one wipe-out gave
    // one win, and the reload kept it.
    EXPECT_EQ(holder_->Teams()[0]->CountWins() + holder_->Teams()[1]->CountWins(), 1);
}

TEST_F(ArenaTest, ThreeRoundsDecideABattle) {
    // One row per round: who is made to win, the window that must follow and the area the player
    // starts on. Wins run 1:0, 1:1 and 2:1, so only the third row reaches the two wins that bring
    // up the final window.
    struct Round {
        int number;
        bool playerWins;
        const char* window;
        int playerSide;  // the areas change sides on odd rounds
    };
    const Round rounds[] = {
        {1, true, "EndRound", 1},
        {2, false, "EndRound", 0},
        {3, true, "Win", 1},
    };
    startBattle();
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.number);
        ASSERT_EQ(counter_->CurrentRound(), r.number);
        EXPECT_EQ(playerSide(), r.playerSide);
        // One of these teams fell in the round before, so this shows that loading the next round
        // clears the defeat but not the wins.
        for (const auto& team : holder_->Teams()) {
            EXPECT_FALSE(team->IsDefeated());
        }

        wipeOut(r.playerWins ? *enemy_ : *player_);
        // The first raise comes with the last fall itself, before a frame has run.
        EXPECT_EQ(ends_, 1);
        // Stops 0.1 s short of the delay to show that nothing has changed on screen, then the 0.2
        // s below steps across it. On the way the state goes from Decided to ShowingResult and the
        // end is raised a second time.
        wait(BattleController::END_ROUND_DELAY - 0.1);
        EXPECT_EQ(windows_->idWindowsInHistory.back(), "Hud");
        EXPECT_TRUE(window("Hud")->object().activeInHierarchy());
        EXPECT_EQ(battle_->State(), BattleController::RoundState::Decided);
        wait(0.2);
        EXPECT_EQ(battle_->State(), BattleController::RoundState::ShowingResult);
        EXPECT_EQ(ends_, 2);
        EXPECT_EQ(windows_->idWindowsInHistory, (std::vector<std::string>{"Hud", r.window}));
        ASSERT_NE(window(r.window), nullptr);
        EXPECT_TRUE(window(r.window)->object().activeInHierarchy());
        EXPECT_TRUE(window(r.window)->Focus());
        // The Hud stays in the history but is no longer drawn, so history alone does not tell what
        // is on screen.
        EXPECT_FALSE(window("Hud")->object().activeInHierarchy());

        // Only the window between rounds has the control that leads on; after the final window the
        // loop ends with the arena still loaded.
        if (std::string(r.window) == "EndRound") {
            engine::SceneObject* next = window("EndRound")->object().findChild("Continue");
            ASSERT_NE(next, nullptr);
            frames(1);  // lays the window out
            clickOn(*next);
            frames(1);  // the arena loads again at the end of the frame
            enterRound();
        }
    }
    // This controller was made for the third round only, yet it reports the whole battle, since
    // the wins are kept by the teams.
    EXPECT_EQ(battle_->PlayerScore(), 2);
    EXPECT_EQ(battle_->EnemyScore(), 1);
}

TEST_F(ArenaTest, TheGamesWindowsOpenThroughEitherLoader) {
    using ReviVar::UserInterfaceManager::LoadWindowInspector;
    using ReviVar::UserInterfaceManager::WindowAsset;
    const char* ids[] = {"EndRound", "Win", "Lose"};
    for (const bool fromResources : {false, true}) {
        SCOPED_TRACE(fromResources ? "resources" : "inspector");
        engine::SceneObject& object = scene().createObject("Windows");
        // The object stays inactive while its fields are filled, so the manager first wakes with
        // its loader, canvas and start window in place.
        object.setActive(false);
        auto& manager = object.addComponent<WindowAgregator>();
        manager.StateLoad = fromResources ? WindowAgregator::TypeLoad::ResourceLoad
                                          : WindowAgregator::TypeLoad::InspectorLoad;
        manager.Canvas = {"Templates/UI/Canvas", resources_->loadTemplate("Templates/UI/Canvas")};
        auto asset = [&](const std::string& id) {
            const std::string path = "WindowAssets/" + id;
            return engine::AssetRef<const WindowAsset>(path,
                                                       resources_->loadConfig<WindowAsset>(path));
        };
        // Only the inspector loader is given a list of windows. The other pass has nothing but the
        // ids to find them by.
        if (!fromResources) {
            auto& inspector = object.addComponent<LoadWindowInspector>();
            for (const char* id : ids) {
                inspector.WindowsForScene.push_back(asset(id));
            }
        }
        manager.StartWindow = asset("Hud");
        // Starts after the assets are loaded, so it hears only what the manager has to say while
        // opening windows.
        engine::ScopedLogCapture capture;
        object.setActive(true);
        for (const char* id : ids) {
            // SetWindow is static and names no manager, which is why the object is destroyed at
            // once below: the second pass must be answered by its own manager alone.
            WindowAgregator::SetWindow(*asset(id));
        }
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
        EXPECT_EQ(manager.idWindowsInHistory,
                  (std::vector<std::string>{"Hud", "EndRound", "Win", "Lose"}));
        runtime->destroyImmediate(object);
    }
}

TEST_F(ArenaTest, EveryShippedSpellHurtsADummyAsItsExplosionFallsOffAndTheHudMarksTheHit) {
    // The projectiles have to meet colliders, so a physics system is made before the arena loads
    // and lives as long as the test.
    engine::PhysicsSystem physics(*runtime);
    engine::ScopedLogCapture capture;
    startBattle();
    Character& caster = *player_->Characters()[0];
    Character& dummy = *enemy_->Characters()[0];
    // The bot stands still and holds its fire: a dummy.
    for (engine::Component* part : std::vector<engine::Component*>{
             dummy.getComponent<engine::NavMeshAgent>(),
             dummy.getComponent<ReviVar::Engines::RizaDed::BotAttackController>(),
             dummy.getComponent<CharacterAIController>()}) {
        ASSERT_NE(part, nullptr);
        part->setEnabled(false);
    }
    // Asks for the whole list of movers, so that none is left to push the dummy out of its place.
    for (auto* mover :
         dummy.object().getComponents<ReviVar::Engines::RizaDed::AICharacterMover>()) {
        mover->setEnabled(false);
    }
    wait(4.0);  // whatever the bot cast in the round's first frames has burst and gone
    // Face to face, 8 m apart, in the middle of the arena's floor.
    caster.transform().setPositionAndRotation({0.0f, 0.0f, -4.0f}, engine::Quaternion::identity());
    // The caster at z = -4 looks along +z. Turned by 180 degrees about y, the dummy at z = 4 looks
    // back along -z.
    dummy.transform().setPositionAndRotation({0.0f, 0.0f, 4.0f},
                                             engine::Quaternion::euler({0.0f, 180.0f, 0.0f}));
    frames(2);
    auto* attack = caster.AttackController();
    auto* selector = caster.getComponent<ReviVar::Engines::RizaDed::SpellSelector>();
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(selector, nullptr);
    auto* health = dummy.Health();
    const auto* body = dummy.getComponent<engine::Collider>();
    ASSERT_NE(body, nullptr);
    const auto target = std::make_shared<ReviVar::Engines::RizaDed::BotTarget>(dummy.object());
    // Without a minimum the loop below would pass on an empty list and prove nothing.
    ASSERT_GE(selector->spells.size(), 4u);
    auto* marker = runtime->findObjectOfType<HitMarker>();
    ASSERT_NE(marker, nullptr);

    for (const auto& spell : selector->spells) {
        SCOPED_TRACE(spell->Id());
        // Full health before each spell keeps the dummy alive through the whole list and gives
        // each loss the same starting point.
        health->TryApplyHeal(health->Max());
        selector->SelectSpell(spell->Id());
        // The cast before may still block the next one. The limit of 120 frames turns a block that
        // never lifts into a failed assert, not an endless loop.
        for (int i = 0; i < 120 && !attack->CanCast(); ++i) {
            frames(1);
        }
        ASSERT_TRUE(attack->CanCast());
        const float before = health->Current();
        // Hidden before each cast, so a marker showing afterwards was raised by this spell and not
        // by the last.
        marker->Hide();
        attack->CastSpell(target);
        // The cast must close the gate at once, which shows that it was accepted.
        ASSERT_FALSE(attack->CanCast());

        // The explosion effect stands where the projectile burst.
        const auto* effects =
            ManagerPooling::PoolManager::FindPool(spell->View()->explosionEffect->idGroup);
        ASSERT_NE(effects, nullptr);
        engine::SceneObject* burst = nullptr;
        // Steps one frame at a time, so the effect is caught in the frame it turns active and its
        // position is read before the damage is compared. Empty pool entries are skipped, and 300
        // frames without a burst fail the assert below.
        for (int i = 0; i < 300 && !burst; ++i) {
            frames(1);
            for (const auto& entry : effects->Entries()) {
                if (entry.ItemObject && entry.ItemObject->activeSelf()) {
                    burst = entry.ItemObject.get();
                }
            }
        }
        ASSERT_NE(burst, nullptr);
        const engine::Vector3 at = burst->transform().position();
        const float radius = spell->Data()->explosionRaduis;
        // Measured to the nearest point of the body and not to its centre, so a burst touching the
        // dummy counts as distance 0.
        const float distance = engine::Vector3::distance(at, body->closestPoint(at));
        // Damage falls in a straight line from full at the burst to nothing at the radius. With
        // radius 4, base damage 50 and distance 1 it is (4 - 1) / 4 * 50 = 37.5; beyond the radius
        // it is held at 0.
        const float expected =
            std::max(0.0f, (radius - distance) / radius * spell->Data()->baseDamage);
        // Without this a burst out of range would pass, with nothing lost and nothing expected.
        EXPECT_GT(before - health->Current(), 0.0f);
        EXPECT_NEAR(before - health->Current(), expected, 1e-3f);
        EXPECT_TRUE(marker->Showing()) << "the HUD's hit marker";
        // It burst at the dummy, not in the caster's hand.
        EXPECT_LT(engine::Vector3::distance(at, dummy.transform().position()),
                  engine::Vector3::distance(at, caster.transform().position()));
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Warning), 0u);
}

// The bot's fire from ahead, at the player standing still: the HUD's direction mark points up.
TEST_F(ArenaTest, TheHudPointsToTheBotThatHitThePlayerAndShowsTheSpellsCosts) {
    engine::PhysicsSystem physics(*runtime);
    startBattle();
    Character& player = *player_->Characters()[0];
    Character& bot = *enemy_->Characters()[0];
    // Movement and decisions are switched off, but the attack controller is left on, so the bot
    // stands in place and keeps firing.
    bot.getComponent<engine::NavMeshAgent>()->setEnabled(false);
    bot.getComponent<CharacterAIController>()->setEnabled(false);
    for (auto* mover : bot.object().getComponents<ReviVar::Engines::RizaDed::AICharacterMover>()) {
        mover->setEnabled(false);
    }
    auto* mark = runtime->findObjectOfType<DamageDirectionMark>();
    ASSERT_NE(mark, nullptr);
    // Lets casts from the round's first seconds run out before the two are placed, since they came
    // from other positions and would turn the mark elsewhere.
    wait(4.0);
    player.transform().setPositionAndRotation({0.0f, 0.0f, -4.0f}, engine::Quaternion::identity());
    bot.transform().setPositionAndRotation({0.0f, 0.0f, 4.0f},
                                           engine::Quaternion::euler({0.0f, 180.0f, 0.0f}));
    mark->Hide();
    bot.Mana()->AddMana(bot.Mana()->MaxValue());  // whatever it spent in the first seconds
    const float before = player.Health()->Current();
    // Ends with the first hit. The exact comparison is sound because health that nobody touches
    // keeps the same value; 600 frames bound the wait.
    for (int i = 0; i < 600 && player.Health()->Current() == before; ++i) {
        frames(1);
    }
    ASSERT_LT(player.Health()->Current(), before) << "the bot never hit";
    EXPECT_TRUE(mark->Showing());
    // Zero degrees is straight ahead of the player, which is where the bot stands. The 5 degrees
    // leave room for where the hit lands.
    EXPECT_NEAR(mark->Angle(), 0.0f, 5.0f);

    // Every spell button shows what its spell costs the player.
    const auto* selector = player.getComponent<ReviVar::Engines::RizaDed::SpellSelector>();
    const auto costs = runtime->findObjectsOfType<SpellCostText>();
    // Equal counts, together with the search by id below, catch both a spell without a label and a
    // label for a spell the player does not have.
    EXPECT_EQ(costs.size(), selector->spells.size());
    for (const SpellCostText* cost : costs) {
        SCOPED_TRACE(cost->id);
        const auto spell = std::find_if(selector->spells.begin(), selector->spells.end(),
                                        [&](const auto& s) { return s->Id() == cost->id; });
        ASSERT_NE(spell, selector->spells.end());
        ASSERT_NE(cost->costText.get(), nullptr);
        // Passes the cost through the HUD's own formatter, so the check is on the number and not
        // on how it is written.
        EXPECT_EQ(cost->costText->text(), SpellCostText::FormatCost((*spell)->Data()->ManaCost()));
    }
}

TEST_F(ArenaTest, ARoundPaysItsRewardAtEachRaiseOfItsEnd) {
    // The same shared object the arena pays into. It outlives the scene, so it is emptied before
    // the battle.
    auto reward = resources_->loadShared<RewardHolder>("Battle/RewardHolder");
    reward->ResetReward();
    startBattle();
    const auto* detector = runtime->findObjectOfType<RewardDetector>();
    ASSERT_NE(detector, nullptr);
    wait(2.0);
    EXPECT_TRUE(detector->TimerRunning());
    wipeOut(*enemy_);
    // The clock stops with the decision, so the reward read next no longer changes while the
    // result is awaited.
    EXPECT_FALSE(detector->TimerRunning());
    const int pass = detector->RoundRevard();
    // Full health, one enemy of 100 wiped out, about two seconds: 200 + 200 + 2.
    EXPECT_EQ(pass, 402);
    EXPECT_EQ(reward->BattleReward(), pass);
    wait(BattleController::END_ROUND_DELAY + 0.1);
    EXPECT_EQ(ends_, 2);
    // The raise that comes with the result window pays the round once more: 402 + 402 = 804.
    EXPECT_EQ(reward->BattleReward(), 2 * pass);
}

}  // namespace
