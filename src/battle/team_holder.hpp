#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "battle/team.hpp"

// The battle's teams, carried across the scene loads of its rounds (a shared data asset). The
// arena gives the team at index i to its i-th team controller and spawn area.
class TeamHolder {
  public:
    using TeamList = std::vector<std::shared_ptr<Team>>;

    const TeamList& Teams() const { return teams_; }
    void SetTeams(TeamList teams) { teams_ = std::move(teams); }
    void Clear() { teams_.clear(); }
    void Reset() {
        for (const auto& team : teams_) {
            team->Reset();
        }
    }
    void FullReset() {
        for (const auto& team : teams_) {
            team->FullReset();
        }
    }

  private:
    TeamList teams_;
};
