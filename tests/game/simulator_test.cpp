#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "game/battle_simulator.hpp"

namespace {

// The battle settings' roundTime and sudden death's bound, with a frame to spare.
constexpr double ROUND_BOUND = 90.0 + 30.0 + 1.0 / 60.0;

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

// Three seeded battles played to a decision give the same bytes on a second run, also when the
// second spreads them over worker processes (each battle then runs after others than before).
TEST(BattleSimulator, SeededBattlesAreDecidedAndReplayByteForByte) {
    const SimulationOptions options = seeded(4, 3);
    SimulationOptions spread = options;
    spread.jobs = 2;
    std::ostringstream first;
    std::ostringstream second;
    const auto a = simulateBattles(options, first);
    const auto b = simulateBattles(spread, second);
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(first.str(), second.str());
    ASSERT_EQ(a->battles.size(), 3u);
    for (const BattleReport& battle : a->battles) {
        EXPECT_FALSE(battle.timedOut);
        EXPECT_NE(battle.winner, "none");
        EXPECT_EQ(std::max(battle.playerScore, battle.enemyScore), 2);
        ASSERT_GE(battle.rounds.size(), 2u);
        for (const RoundReport& round : battle.rounds) {
            EXPECT_GT(round.seconds, 0.0);
            // The clock, then at most the bound of sudden death.
            EXPECT_LE(round.seconds, ROUND_BOUND);
            if (round.ending == "kills") {
                // The loser's fighters lost all their health: 100 each.
                EXPECT_GE(std::max(round.damage[0], round.damage[1]), 99.0f);
            } else {
                EXPECT_TRUE(round.ending == "time" || round.ending == "sudden death" ||
                            round.ending == "draw")
                    << round.ending;
                EXPECT_GE(round.seconds, 90.0 - 0.05);
            }
            EXPECT_GT(round.casts[0] + round.casts[1], 0);
            // Every cast is of a spell, and every blow too: the spells of both sides dealt all
            // the health both sides lost.
            int casts[2] = {};
            float dealt = 0.0f;
            for (const auto& [id, tally] : round.spells) {
                for (int side = 0; side < 2; ++side) {
                    casts[side] += tally.casts[side];
                    dealt += tally.damage[side];
                }
            }
            EXPECT_EQ(casts[0], round.casts[0]);
            EXPECT_EQ(casts[1], round.casts[1]);
            EXPECT_NEAR(dealt, round.damage[0] + round.damage[1], 0.05f);
        }
    }
    const std::string text = first.str();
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

// Three a side, twenty seeded battles come to an end: one may run out of time at most.
TEST(BattleSimulator, TeamBattlesAreDecided) {
    SimulationOptions options = seeded(1, 20);
    options.teamSize = 3;
    options.jobs = 2;
    std::ostringstream out;
    const auto summary = simulateBattles(options, out);
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_LE(summary->undecided, 1) << out.str();
    std::filesystem::remove_all(options.dataDir);
}

TEST(BattleSimulator, TheAutopilotsAreNamedAsTheCommandLineGivesThem) {
    EXPECT_EQ(parseAutopilot("steady"), Autopilot::Steady);
    EXPECT_EQ(parseAutopilot("novice"), Autopilot::Novice);
    for (const char* bad : {"", "Novice", "expert", "novice "}) {
        EXPECT_FALSE(parseAutopilot(bad).has_value()) << bad;
    }
}

// The novice autopilot wins about half its battles against easy bots and few against hard ones;
// no round of them outlasts the clock and sudden death. Seeded, so the counts are the same on
// every run.
TEST(BattleSimulator, ANoviceWinsOftenAgainstEasyBotsAndRarelyAgainstHardOnes) {
    struct Case {
        int skill;
        double atLeast;
        double atMost;
    };
    for (const Case c : {Case{0, 0.4, 1.0}, Case{2, 0.0, 0.2}}) {
        SimulationOptions options = seeded(11, 20);
        options.skill = c.skill;
        options.autopilot = Autopilot::Novice;
        std::ostringstream out;
        const auto summary = simulateBattles(options, out);
        ASSERT_TRUE(summary) << summary.error();
        int wins = 0;
        for (const BattleReport& battle : summary->battles) {
            EXPECT_FALSE(battle.timedOut);
            wins += battle.winner == battle.teams[0] ? 1 : 0;
            for (const RoundReport& round : battle.rounds) {
                EXPECT_LE(round.seconds, ROUND_BOUND);
            }
        }
        const double share = static_cast<double>(wins) / options.battles;
        EXPECT_GE(share, c.atLeast) << "skill " << c.skill;
        EXPECT_LE(share, c.atMost) << "skill " << c.skill;
        std::filesystem::remove_all(options.dataDir);
    }
}

}  // namespace
