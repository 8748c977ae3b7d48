/*
 * Plays whole battles through simulateBattles and checks both the returned summary and the text
 * written to the stream. One test compares two runs with the same options, the other cuts a battle
 * short. Both take their options from seeded and remove the data folder when done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "game/battle_simulator.hpp"

namespace {

// The process id in the data folder's name keeps test processes running at the same time apart;
// tests within one process use the same folder.
SimulationOptions seeded(std::uint64_t seed, int battles) {
    SimulationOptions options;
    options.seed = seed;
    options.battles = battles;
    options.json = true;
    options.contentDir = ARENA_CONTENT_DIR;
    options.dataDir =
        std::filesystem::temp_directory_path() / ("arena-simulator-" + std::to_string(::getpid()));
    return options;
}

// Three seeded battles played to a decision give the same bytes on a second run.
TEST(BattleSimulator, SeededBattlesAreDecidedAndReplayByteForByte) {
    const SimulationOptions options = seeded(4, 3);
    std::ostringstream first;
    std::ostringstream second;
    const auto a = simulateBattles(options, first);
    const auto b = simulateBattles(options, second);
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(first.str(), second.str());
    ASSERT_EQ(a->battles.size(), 3u);
    for (const BattleReport& battle : a->battles) {
        EXPECT_FALSE(battle.timedOut);
        EXPECT_NE(battle.winner, "none");
        // The winning side ends on exactly 2 points, so a battle needs at least two rounds.
        EXPECT_EQ(std::max(battle.playerScore, battle.enemyScore), 2);
        ASSERT_GE(battle.rounds.size(), 2u);
        for (const RoundReport& round : battle.rounds) {
            EXPECT_GT(round.seconds, 0.0);
            // The loser's fighters lost all their health: 100 each.
            EXPECT_GE(std::max(round.damage[0], round.damage[1]), 99.0f);
            EXPECT_GT(round.casts[0] + round.casts[1], 0);
        }
    }
    const std::string text = first.str();
    // The JSON form writes one line for each battle, so three battles give three line breaks.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    std::filesystem::remove_all(options.dataDir);
}

// A battle that cannot end in time is reported as such rather than hanging.
TEST(BattleSimulator, ABattlePastTheBoundIsReportedUndecided) {
    SimulationOptions options = seeded(4, 1);
    options.maxBattleSeconds = 20.0;
    options.json = false;
    std::ostringstream out;
    const auto summary = simulateBattles(options, out);
    // Running out of time is still a successful result; the undecided count and the timedOut flag
    // carry the outcome.
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->undecided, 1);
    EXPECT_TRUE(summary->battles[0].timedOut);
    EXPECT_NE(out.str().find("the game-time bound reached"), std::string::npos);
    // The battle may run past its bound of 20 seconds, but by less than one second of game time.
    EXPECT_LT(summary->gameSeconds, 21.0);
    std::filesystem::remove_all(options.dataDir);
}

}  // namespace
