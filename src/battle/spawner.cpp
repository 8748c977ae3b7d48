#include "battle/spawner.hpp"

#include <algorithm>

#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"

void Spawner::describe(engine::FieldSetBuilder<Spawner>& type) {
    type.field("teams", &Spawner::teams)
        .field("spawns", &Spawner::spawns)
        .field("teamHolder", &Spawner::teamHolder)
        .field("roundCounter", &Spawner::roundCounter)
        .field("teamGenerator", &Spawner::teamGenerator);
}

// The arena's objects are all created in one pass, and the team controllers take their teams
// here, before any start phase: the round controller's start then finds them ready.
void Spawner::onCreated() {
    if (roundCounter && roundCounter->CurrentRound() % 2 == 1) {
        SwapSpawns();
    }
    if (!teamHolder) {
        return;
    }
    if (teamHolder->Teams().empty() && teamGenerator) {
        // The generator logs why when nothing can be drawn; the round then does not start.
        teamGenerator->GenerateAndSet();
    }
    const TeamHolder::TeamList& holderTeams = teamHolder->Teams();
    if (holderTeams.size() > teams.size()) {
        engine::Log::error("Команд в инспекторе прокинуто меньше, чем забито в конфиг");
        return;
    }
    for (std::size_t i = 0; i < holderTeams.size(); ++i) {
        TeamController* controller = teams[i].get();
        if (!controller) {
            continue;
        }
        if (i < spawns.size() && spawns[i]) {
            controller->SetSpawns(*spawns[i]);
        }
        controller->SetConfigs(holderTeams[i]);
    }
}

void Spawner::SwapSpawns() {
    if (spawns.empty()) {
        engine::Log::error("Спавны не прокинуты в инспекторе");
        return;
    }
    std::rotate(spawns.begin(), spawns.begin() + 1, spawns.end());
}
