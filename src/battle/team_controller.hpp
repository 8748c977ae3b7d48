#pragma once

#include <memory>
#include <vector>

#include "battle/lobby.hpp"
#include "battle/spawn_area.hpp"
#include "battle/team.hpp"
#include "combat/character.hpp"
#include "engine/content/field_set_fwd.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"

// Plays one team in the arena: configures and places its characters, and declares the team
// defeated when the last of them dies.
class TeamController : public engine::Component {
  public:
    using Character = ReviVar::Engines::RizaDed::Character;

    // Fires each time a watched character dies and no character of the team is left alive.
    engine::Event<> OnTeamDefeated;

    std::vector<engine::Ref<Character>> characters;
    engine::Ref<Lobby> lobby;
    std::vector<engine::Ref<engine::SceneObject>> spawnPositons;

    const std::vector<engine::Ref<Character>>& Characters() const { return characters; }
    const std::shared_ptr<::Team>& Team() const { return team_; }
    void SetTeam(std::shared_ptr<::Team> team) { team_ = std::move(team); }

    void SetSpawns(const SpawnArea& spawn);
    // Adopts the team, creates the characters the arena lacks from their templates, dresses each
    // in its drawn configuration and puts it on its own random spawn point of the area.
    void SetConfigs(std::shared_ptr<::Team> team);
    bool HasPlayer() const;
    // The team's health left over its total, 0..1: the dead count with none, a team without
    // health with 0.
    float HealthShare() const;
    void SetWin();
    void CheckTeamDefeated(Character* deadCharacter);

    static void describe(engine::FieldSetBuilder<TeamController>& type);

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    struct Watch {
        engine::Ref<Character> character;
        engine::Subscription subscription = 0;
    };

    // Every character is watched once, whether it was authored (watched when the controller is
    // created) or made by SetConfigs before or after that.
    void watch(Character& character);

    std::shared_ptr<::Team> team_;
    // A copy watches nothing until it is created.
    std::vector<Watch> watched_;
    bool watching_ = false;
};
