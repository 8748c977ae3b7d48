/*
 * Fields one team: fills its characters from the team's configs, places them, and reports when
 * none is left alive. SetSpawns has to come before SetConfigs, which draws from the points stored
 * by then. Characters can be added before or after onCreated, so both onCreated and SetConfigs
 * subscribe to deaths, with watching_ telling which of them must do it. Wins and defeats are
 * written to the shared Team.
 */
#include "battle/team_controller.hpp"

#include <algorithm>

#include "combat/health.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"

using ReviVar::Engines::RizaDed::Player;

void TeamController::describe(engine::FieldSetBuilder<TeamController>& type) {
    type.field("characters", &TeamController::characters)
        .field("lobby", &TeamController::lobby)
        .field("spawnPositons", &TeamController::spawnPositons);
}

void TeamController::onCreated() {
    watching_ = true;
    for (const auto& character : characters) {
        if (character) {
            watch(*character);
        }
    }
}

void TeamController::onDestroyed() {
    for (const Watch& entry : watched_) {
        if (Character* character = entry.character.get()) {
            character->OnDead.unsubscribe(entry.subscription);
        }
    }
    watched_.clear();
    watching_ = false;
}

void TeamController::watch(Character& character) {
    // A character listed twice is subscribed once, so one death runs one check.
    for (const Watch& entry : watched_) {
        if (entry.character.get() == &character) {
            return;
        }
    }
    watched_.push_back(
        {&character, character.OnDead.subscribe(this, &TeamController::CheckTeamDefeated)});
}

void TeamController::SetSpawns(const SpawnArea& spawn) {
    spawnPositons = spawn.Spawns();
}

void TeamController::SetConfigs(std::shared_ptr<::Team> team) {
    team_ = std::move(team);
    if (!team_) {
        return;
    }
    const Team::CharacterList& configs = team_->Characters();
    // Characters already listed fill the first places and only the shortfall is made: with 2
    // listed and 5 configs, configs 2 to 4 are instantiated.
    for (std::size_t i = characters.size(); i < configs.size(); ++i) {
        const engine::AssetRef<const CharacterConfig>& config = configs[i];
        if (!config || !config->Prefab()) {
            continue;
        }
        engine::SceneObject* made = config->Prefab()->instantiateInto(*object().scene());
        Character* character = made ? made->getComponentInChildren<Character>(true) : nullptr;
        if (!character) {
            continue;
        }
        characters.emplace_back(character);
        if (lobby) {
            lobby->AddCharacter(*character);
        }
        // Made after this controller was created, it would otherwise go unwatched.
        if (watching_) {
            watch(*character);
        }
    }

    // A copy, because used points are erased from it while spawnPositons must stay whole.
    std::vector<engine::Ref<engine::SceneObject>> freeSpawns = spawnPositons;
    const std::size_t count = std::min(configs.size(), characters.size());
    for (std::size_t i = 0; i < count; ++i) {
        Character* character = characters[i].get();
        if (!character) {
            continue;
        }
        character->SetCharacter(configs[i]);
        // With more characters than points, the rest get their config but are not placed.
        if (freeSpawns.empty()) {
            continue;
        }
        // Each point is removed once drawn, so no entry is used twice. The result is an index,
        // which relies on the upper bound being excluded: 3 points give 0 to 2.
        const int drawn = engine::Random::range(0, static_cast<int>(freeSpawns.size()));
        if (engine::SceneObject* point = freeSpawns[static_cast<std::size_t>(drawn)].get()) {
            character->Spawn(point->transform(), team_->Id());
        }
        freeSpawns.erase(freeSpawns.begin() + drawn);
    }
}

bool TeamController::HasPlayer() const {
    for (const auto& character : characters) {
        if (dynamic_cast<const Player*>(character.get())) {
            return true;
        }
    }
    return false;
}

float TeamController::HealthShare() const {
    // Sums health over the team before dividing, so large characters weigh more: 50 of 100 and 0
    // of 60 give 50 / 160 = 0.3125. A team without health counts as 0.
    double left = 0.0;
    double total = 0.0;
    for (const auto& character : characters) {
        const auto* health = character ? character->Health() : nullptr;
        if (!health) {
            continue;
        }
        left += std::max(0.0f, health->Current());
        total += std::max(0.0f, health->Max());
    }
    return total > 0.0 ? static_cast<float>(std::min(1.0, left / total)) : 0.0f;
}

void TeamController::SetWin() {
    if (team_) {
        team_->Win();
    }
}

void TeamController::CheckTeamDefeated(Character* deadCharacter) {
    (void)deadCharacter;
    // Looks at the whole team, not at the character passed in, so IsDead must already be true when
    // OnDead is raised. Empty references do not keep a team standing.
    for (const auto& character : characters) {
        if (character && !character->IsDead()) {
            return;
        }
    }
    // Marked before the event, so that listeners already find the team defeated.
    if (team_) {
        team_->Defeat();
    }
    OnTeamDefeated.raise();
}
