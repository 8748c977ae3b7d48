/*
 * Checks the settings of a battle, the state a team carries, and the random draw that fills the
 * team holder. Out-of-range settings are tested through files on disk, because they are refused
 * while a configuration is loaded. The draw picks distinct team configurations and distinct
 * characters from each, following the counts in the battle configuration; it either delivers
 * complete teams or empties the holder and logs the reason. The cases with random results set the
 * seed before each draw, which makes them repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_config.hpp"
#include "battle/register_battle_types.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "battle_fixture.hpp"
#include "engine/content/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace {

using arena::testing::BattleTest;

// Log entries are compared for equality, so this has to match the logged text letter by letter,
// spelling included.
constexpr const char* TOO_FEW_TEAMS =
    "Команды не заполнены, количиство конфигов команд меньше чем указанное в BattleConfig "
    "количество команд!";

TEST(BattleConfigTest, RoundsToWinIsTheMajorityShown) {
    // The values follow maxRounds / 2 + 1 in whole numbers: 4 gives 3, and so does 5.
    const int expected[] = {1, 2, 2, 3, 3};  // maxRounds 1 to 5
    for (int maxRounds = 1; maxRounds <= 5; ++maxRounds) {
        BattleConfig config;
        config.maxRounds = maxRounds;
        EXPECT_EQ(config.RoundsToWin(), expected[maxRounds - 1]) << "maxRounds " << maxRounds;
    }
}

// Settings outside the ranges the round flow is written for never reach it: the file is refused,
// and the one error names the file and the field.
TEST(BattleConfigTest, SettingsOutOfRangeRefuseTheFile) {
    struct Case {
        const char* field;
        const char* value;
    };
    // Each value stands alone in its file, so the one error expected can only come from that
    // field. Three of the fields are tried both below and above their range, teamsCount only below
    // it.
    const Case cases[] = {
        {"maxRounds", "2147483647"}, {"maxRounds", "0"},   {"roundTime", "-1"},
        {"roundTime", "1e30"},       {"teamSize", "0"},    {"teamSize", "100000"},
        {"teamsCount", "1"},         {"teamsCount", "-5"},
    };
    // The files name their type as a string, so the types have to be registered before the first
    // load.
    registerBattleTypes();
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / "arena-battle-config";
    std::filesystem::create_directories(root / "resources" / "Configs");
    engine::Runtime runtime;
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is read. That this file loads shows that the refusals below come from
        // the values, not from the folder or the type.
        std::ofstream(root / "resources" / "Configs" / "Good.json")
            << R"({"type": "BattleConfig", "maxRounds": 5, "roundTime": 60, "teamSize": 3,
                 "teamsCount": 2})";
        engine::Resources resources(runtime, root);
        EXPECT_NE(resources.loadConfig<BattleConfig>("Configs/Good"), nullptr);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        // Opening the file truncates it, so each case replaces the one before. For maxRounds and 0
        // the text is {"type": "BattleConfig", "maxRounds": 0}.
        std::ofstream(root / "resources" / "Configs" / "Bad.json")
            << R"({"type": "BattleConfig", ")" << c.field << "\": " << c.value << "}";
        // With new Resources for each case, nothing loaded earlier under the same path can be
        // returned.
        engine::Resources resources(runtime, root);
        engine::ScopedLogCapture capture;
        EXPECT_EQ(resources.loadConfig<BattleConfig>("Configs/Bad"), nullptr);
        ASSERT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains("Bad.json"));
        EXPECT_TRUE(capture.sink().contains(std::string("\"") + c.field + "\""));
    }
    std::filesystem::remove_all(root);
}

TEST(TeamTest, ResetsKeepOrClearTheWins) {
    auto first = std::make_shared<Team>("yellow");
    auto second = std::make_shared<Team>("green");
    first->Win();
    first->Win();
    second->Defeat();
    TeamHolder holder;
    holder.SetTeams({first, second});

    // Reset lifts the defeat and leaves the two wins, while FullReset also sets the wins to 0. The
    // second team is defeated again in between because Reset has already cleared it.
    holder.Reset();
    EXPECT_EQ(first->CountWins(), 2);
    EXPECT_FALSE(second->IsDefeated());

    second->Defeat();
    holder.FullReset();
    EXPECT_EQ(first->CountWins(), 0);
    EXPECT_FALSE(second->IsDefeated());

    holder.Clear();
    EXPECT_TRUE(holder.Teams().empty());
}

class TeamGenerationTest : public BattleTest {
  protected:
    TeamGenerationTest() {
        holder_ = std::make_shared<TeamHolder>();
        config_ = std::make_shared<BattleConfig>();
        generator_ = &scene().createObject("Menu").addComponent<TeamGenerator>();
        generator_->teamHolder = engine::AssetRef<TeamHolder>("Battle/TeamHolder", holder_);
        // The reference shares the object with config_, so a case can still change the counts
        // after the wiring and the next draw follows them.
        generator_->battleConfig = engine::AssetRef<const BattleConfig>("Configs/Battle", config_);
    }

    // A team configuration of `count` distinct characters named after it.
    engine::AssetRef<const TeamConfig> team(const std::string& id, int count) {
        std::vector<engine::AssetRef<const CharacterConfig>> characters;
        for (int i = 0; i < count; ++i) {
            characters.push_back(makeCharacterConfig(id + std::to_string(i)));
        }
        return makeTeamConfig(id, std::move(characters));
    }

    std::shared_ptr<TeamHolder> holder_;
    std::shared_ptr<BattleConfig> config_;
    TeamGenerator* generator_ = nullptr;
};

TEST_F(TeamGenerationTest, EveryConfigurationIsUsedOnceInRandomOrder) {
    generator_->teamConfigs = {team("yellow", 2), team("green", 2)};
    std::set<std::string> firstTeams;
    // The same generator is drawn from 20 times, so a draw must not use up teamConfigs.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random::seed(seed);
        ASSERT_TRUE(generator_->GenerateAndSet());
        const auto& teams = holder_->Teams();
        ASSERT_EQ(teams.size(), 2u);
        EXPECT_NE(teams[0]->Id(), teams[1]->Id());
        for (const auto& drawn : teams) {
            EXPECT_EQ(drawn->CountWins(), 0);
            EXPECT_FALSE(drawn->IsDefeated());
            ASSERT_EQ(drawn->Characters().size(), 1u);
            // Each team's character comes from its own configuration.
            EXPECT_EQ(drawn->Characters()[0].path().rfind("Configs/Characters/" + drawn->Id(), 0),
                      0u);
        }
        firstTeams.insert(teams[0]->Id());
    }
    EXPECT_EQ(firstTeams, (std::set<std::string>{"yellow", "green"}));
}

TEST_F(TeamGenerationTest, DrawsDistinctConfigurationsAndCharacters) {
    struct Case {
        int configs;
        int teamsCount;
        int teamSize;
        int charactersPerConfig;
    };
    // The columns are in the order of the fields above. {3, 3, 3, 3} has nothing to spare and must
    // use everything, while {4, 2, 2, 2} has to leave two configurations out.
    const Case cases[] = {{3, 2, 1, 2}, {2, 2, 2, 3}, {3, 3, 3, 3}, {4, 2, 2, 2}};
    const char* ids[] = {"a", "b", "c", "d"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.configs << " configs, " << c.teamsCount << " teams of " << c.teamSize);
        config_->teamsCount = c.teamsCount;
        config_->teamSize = c.teamSize;
        generator_->teamConfigs.clear();
        for (int i = 0; i < c.configs; ++i) {
            generator_->teamConfigs.push_back(team(ids[i], c.charactersPerConfig));
        }
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            engine::Random::seed(seed);
            const auto teams = generator_->GetRandomTeams();
            ASSERT_TRUE(teams.has_value());
            ASSERT_EQ(static_cast<int>(teams->size()), c.teamsCount);
            std::set<std::string> teamIds;
            for (const auto& drawn : *teams) {
                teamIds.insert(drawn->Id());
                std::set<std::string> characters;
                for (const auto& character : drawn->Characters()) {
                    characters.insert(character.path());
                }
                // A repeated path would collapse in the set, so the full size proves that no
                // character was drawn twice; the team ids are tested the same way.
                EXPECT_EQ(static_cast<int>(characters.size()), c.teamSize);
            }
            EXPECT_EQ(static_cast<int>(teamIds.size()), c.teamsCount);
        }
    }
}

TEST_F(TeamGenerationTest, ShortConfigurationsDrawNothingAndSayWhy) {
    struct Case {
        const char* name;
        int configs;
        int charactersPerConfig;
        int teamSize;
        const char* error;
    };
    // One configuration cannot supply the two teams the fixture asks for. In the second case both
    // teams have one character for a size of two, yet the only error names a: the check follows
    // the list and stops at the first short team.
    const Case cases[] = {
        {"too few team configurations", 1, 2, 1, TOO_FEW_TEAMS},
        {"a team with fewer characters than the team size", 2, 1, 2,
         "В конфиге команды Configs/Teams/a (a) персонажей меньше (1), чем teamSize в BattleConfig "
         "(2); "
         "команды не созданы!"},
    };
    const char* ids[] = {"a", "b"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config_->teamSize = c.teamSize;
        generator_->teamConfigs.clear();
        for (int i = 0; i < c.configs; ++i) {
            generator_->teamConfigs.push_back(team(ids[i], c.charactersPerConfig));
        }
        // A team from an earlier draw is put in first, to show that a failed draw empties the
        // holder instead of leaving old teams in it.
        holder_->SetTeams({std::make_shared<Team>("old")});
        engine::ScopedLogCapture capture;
        EXPECT_FALSE(generator_->GenerateAndSet());
        EXPECT_TRUE(holder_->Teams().empty());
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
        EXPECT_THAT(capture.sink().entries(),
                    ::testing::Contains(engine::LogEntry{engine::LogSeverity::Error, c.error}));
    }
}

}  // namespace
