/*
 * Draws without repeats by removing each random pick from a working copy. GetRandomTeams checks
 * every configuration before the first draw, so it returns either the full number of teams or
 * nothing. GenerateAndSet puts that result into the shared holder, from which the arena later
 * takes its teams.
 */
#include "battle/team_generator.hpp"

#include <string>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace {
constexpr const char* TOO_FEW_TEAMS =
    "Команды не заполнены, количиство конфигов команд меньше чем указанное в BattleConfig "
    "количество команд!";

// Builds the label used in the error text: the path with the team id in brackets when both are
// known, otherwise whichever one is set.
std::string nameOf(const engine::AssetRef<const TeamConfig>& config) {
    if (!config) {
        return "<null>";
    }
    if (!config->teamId.empty()) {
        return config.path().empty() ? config->teamId : config.path() + " (" + config->teamId + ")";
    }
    return config.path();
}
}  // namespace

void TeamGenerator::describe(engine::FieldSetBuilder<TeamGenerator>& type) {
    type.field("battleConfig", &TeamGenerator::battleConfig)
        .field("teamHolder", &TeamGenerator::teamHolder)
        .field("teamConfigs", &TeamGenerator::teamConfigs);
}

bool TeamGenerator::GenerateAndSet() {
    if (!teamHolder) {
        return false;
    }
    std::optional<TeamHolder::TeamList> teams = GetRandomTeams();
    if (!teams) {
        // Teams from an earlier draw must not outlive a failed one.
        teamHolder->Clear();
        return false;
    }
    teamHolder->SetTeams(std::move(*teams));
    return true;
}

std::optional<TeamHolder::TeamList> TeamGenerator::GetRandomTeams() const {
    // Supplies the counts when no battle configuration is assigned. It is a named local because
    // config may refer to it until the function returns.
    const BattleConfig defaults;
    const BattleConfig& config = battleConfig ? *battleConfig : defaults;
    const int teamsCount = config.TeamsCount();
    const int teamSize = config.TeamSize();
    // Passing this check guarantees that the pool below cannot run out, since each team removes
    // one entry.
    if (static_cast<int>(teamConfigs.size()) < teamsCount) {
        engine::Log::error(TOO_FEW_TEAMS);
        return std::nullopt;
    }
    // Checked before any draw, so the outcome does not depend on which configurations come up.
    for (const auto& teamConfig : teamConfigs) {
        // A null entry is reported with a count of 0 and rejected whatever the team size. One
        // short configuration stops the whole draw, even if enough others would do.
        const std::size_t count = teamConfig ? teamConfig->Characters().size() : 0;
        if (!teamConfig || static_cast<int>(count) < teamSize) {
            engine::Log::errorf(
                "В конфиге команды {} персонажей меньше ({}), чем teamSize в BattleConfig ({}); "
                "команды не созданы!",
                nameOf(teamConfig), count, teamSize);
            return std::nullopt;
        }
    }

    // Example: from A, B and C with two teams wanted, drawing index 1 takes B, and the second draw
    // chooses between A and C.
    std::vector<engine::AssetRef<const TeamConfig>> pool = teamConfigs;
    TeamHolder::TeamList result;
    while (static_cast<int>(result.size()) < teamsCount) {
        const int drawn = engine::Random::range(0, static_cast<int>(pool.size()));
        const engine::AssetRef<const TeamConfig> teamConfig = pool[static_cast<std::size_t>(drawn)];
        auto team = std::make_shared<Team>(teamConfig->TeamId());
        // Copied so that the picks leave the authored list whole. The size check above ensures it
        // holds at least teamSize entries.
        Team::CharacterList candidates = teamConfig->Characters();
        while (static_cast<int>(team->Characters().size()) < teamSize) {
            const int pick = engine::Random::range(0, static_cast<int>(candidates.size()));
            team->AddCharacter(candidates[static_cast<std::size_t>(pick)]);
            candidates.erase(candidates.begin() + pick);
        }
        result.push_back(std::move(team));
        pool.erase(pool.begin() + drawn);
    }
    return result;
}
