/*
 * Checks how a lobby picks out the opponents of a layer. The fixture gives a character its layer
 * and registers it in one step, so the order of the add calls is the order of registration. The
 * cases then query by layer, or by point and layer, and compare the addresses of the characters
 * returned.
 */
#include "battle/lobby.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "battle_fixture.hpp"
#include "combat/game_config.hpp"

namespace {

using arena::testing::BattleTest;
using arena::testing::Character;

class LobbyTest : public BattleTest {
  protected:
    Character& add(const char* name, int layer, engine::Vector3 position) {
        Character& character = makeCharacter(name, position);
        character.object().setLayer(layer);
        lobby_.AddCharacter(character);
        return character;
    }

    Lobby& lobby_ = scene().createObject("Lobby").addComponent<Lobby>();
};

TEST_F(LobbyTest, EnemiesAreTheOtherLayersDeadOrAlive) {
    Character& first = add("Yellow 1", GameConfig::YELLOW_LAYER, {});
    add("Yellow 2", GameConfig::YELLOW_LAYER, {});
    Character& green = add("Green", GameConfig::GREEN_LAYER, {});
    frames(1);
    kill(green);
    EXPECT_EQ(lobby_.GetEnemies(GameConfig::YELLOW_LAYER), std::vector<Character*>{&green});
    EXPECT_EQ(lobby_.GetEnemies(GameConfig::GREEN_LAYER).size(), 2u);
    EXPECT_EQ(lobby_.GetEnemies(GameConfig::GREEN_LAYER).front(), &first);
}

TEST_F(LobbyTest, NearestEnemyTakesTheEarlierOnATie) {
    add("Self", GameConfig::YELLOW_LAYER, {});
    add("Far", GameConfig::GREEN_LAYER, {7.0f, 0.0f, 0.0f});
    // This enemy and the next are both 3 units from the origin, one along z and one along -x; the
    // one added first must win, so an equal distance may not replace it.
    Character& firstNear = add("Near", GameConfig::GREEN_LAYER, {0.0f, 0.0f, 3.0f});
    add("Also near", GameConfig::GREEN_LAYER, {-3.0f, 0.0f, 0.0f});
    EXPECT_EQ(lobby_.GetNearestEnemy({}, GameConfig::YELLOW_LAYER), &firstNear);
}

TEST_F(LobbyTest, DeadEnemiesCountAndFriendsDoNot) {
    add("Self", GameConfig::YELLOW_LAYER, {});
    Character& friendly = add("Friend", GameConfig::YELLOW_LAYER, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(lobby_.GetNearestEnemy({}, GameConfig::YELLOW_LAYER), nullptr);
    Character& dead = add("Dead enemy", GameConfig::GREEN_LAYER, {2.0f, 0.0f, 0.0f});
    add("Living enemy", GameConfig::GREEN_LAYER, {5.0f, 0.0f, 0.0f});
    frames(1);
    kill(dead);
    // The dead enemy at x = 2 still beats the living one at x = 5.
    EXPECT_EQ(lobby_.GetNearestEnemy({}, GameConfig::YELLOW_LAYER), &dead);
    EXPECT_EQ(lobby_.GetNearestEnemy({2.0f, 0.0f, 0.0f}, GameConfig::GREEN_LAYER), &friendly);
}

}  // namespace
