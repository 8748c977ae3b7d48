// A simulation: one runtime with the game's systems, headless. Per battle: the shared random
// source seeded from the seed and the battle's number, teams drawn for the team size, then rounds
// until one team has won: each round loads "Game", applies the skill level, and runs frames of
// 1/60 s while the autopilot steers the player (turn to the nearest living enemy with the right
// stick, close in and circle with the left, fire the right trigger when it is in the crosshair,
// jump and dash now and then) and the health of every fighter is watched for the damage. A round
// whose result window opens ends; a battle past the game-time bound is reported undecided.
#include "game/battle_simulator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "ai/ai_character.hpp"
#include "ai/bot_skill.hpp"
#include "ai/relative_positions_math.hpp"
#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/battle_flow.hpp"
#include "battle/lobby.hpp"
#include "battle/reward_holder.hpp"
#include "battle/round_counter.hpp"
#include "battle/team_config.hpp"
#include "battle/team_controller.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "combat/character.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/health.hpp"
#include "engine/animation/animation_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/resources.hpp"
#include "engine/content/scene_manager.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/navigation/navigation_system.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_layers.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/render/render_system.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_input_bridge.hpp"
#include "game/headless_game.hpp"

namespace {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::Player;

constexpr float FRAME = 1.0f / 60.0f;
constexpr const char* TEAMS[] = {"Configs/Teams/yellow", "Configs/Teams/green"};

struct Fighter {
    engine::Ref<Character> character;
    int side = 0;  // 0: the player's team
    float health = 0.0f;
};

class Simulation {
  public:
    explicit Simulation(const SimulationOptions& options)
        : options_(options), game_(options.contentDir, options.dataDir) {
        holder_ = resources_.loadShared<TeamHolder>("Battle/TeamHolder");
        counter_ = resources_.loadShared<RoundCounter>("Battle/RoundCounter");
        reward_ = resources_.loadShared<RewardHolder>("Battle/RewardHolder");
    }

    engine::Result<BattleReport> battle(int index) {
        engine::Random::seed(options_.seed * 1000003ull + static_cast<std::uint64_t>(index));
        counter_->ResetRounds();
        reward_->ResetReward();
        holder_->Clear();
        if (auto drawn = drawTeams(); !drawn) {
            return drawn.failure();
        }
        BattleReport report;
        const double startedAt = engine::Time::time();
        if (!scenes_.loadSceneNow(BattleFlow::ARENA_SCENE)) {
            return engine::Error{"the arena does not load"};
        }
        while (true) {
            RoundReport round;
            const double left = options_.maxBattleSeconds - (engine::Time::time() - startedAt);
            const bool decided = playRound(round, left);
            report.rounds.push_back(round);
            if (!decided) {
                report.timedOut = true;
                break;
            }
            TeamController* winner = nullptr;
            BattleController* battle = runtime_.findObjectOfType<BattleController>();
            if (battle->CheckWinBattle(winner)) {
                report.winner = winner->Team()->Id();
                break;
            }
            BattleFlow::ContinueBattle(*counter_, *holder_);
            frame();  // the arena loads again at the end of the frame
        }
        report.winner = report.timedOut ? "none" : report.winner;
        if (BattleController* battle = runtime_.findObjectOfType<BattleController>()) {
            report.playerScore = battle->PlayerScore();
            report.enemyScore = battle->EnemyScore();
        }
        for (const auto& team : runtime_.findObjectsOfType<TeamController>()) {
            if (team->Team()) {
                report.teams[team->HasPlayer() ? 0 : 1] = team->Team()->Id();
            }
        }
        report.coins = reward_->BattleReward();
        report.gameSeconds = engine::Time::time() - startedAt;
        return report;
    }

  private:
    engine::Result<void> drawTeams() {
        auto settings = std::make_shared<BattleConfig>();
        settings->teamSize = options_.teamSize;
        settings->botSkill = options_.skill;
        if (auto valid = settings->validate(); !valid) {
            return valid.failure();
        }
        engine::SceneObject& menu = runtime_.activeScene()
                                        ? runtime_.activeScene()->createObject("Simulator")
                                        : runtime_.createScene("Simulator", -1).createObject("S");
        auto& generator = menu.addComponent<TeamGenerator>();
        generator.battleConfig = {"Simulator", settings};
        generator.teamHolder = {"Battle/TeamHolder", holder_};
        for (const char* path : TEAMS) {
            generator.teamConfigs.emplace_back(path, resources_.loadConfig<TeamConfig>(path));
        }
        const bool drawn = generator.GenerateAndSet();
        runtime_.destroyImmediate(menu);
        if (!drawn) {
            return engine::Error{fmt::format("no teams of {} can be drawn", options_.teamSize)};
        }
        return {};
    }

    void frame() { runtime_.frame(FRAME); }

    // Frames until the round's result window opens; false when the time runs out first.
    bool playRound(RoundReport& round, double secondsLeft) {
        frame();
        for (AICharacter* bot : runtime_.findObjectsOfType<AICharacter>()) {
            if (BotSkill* skill = bot->getComponent<BotSkill>()) {
                skill->Apply(options_.skill);
            }
        }
        BattleController* battle = runtime_.findObjectOfType<BattleController>();
        watch();
        const double startedAt = engine::Time::time();
        double decidedAt = -1.0;
        while (battle->State() != BattleController::RoundState::ShowingResult) {
            if (engine::Time::time() - startedAt > secondsLeft) {
                round.winner = "none";
                round.seconds = engine::Time::time() - startedAt;
                countDamage(round);
                return false;
            }
            autopilot();
            frame();
            countDamage(round);
            if (decidedAt < 0.0 && battle->State() == BattleController::RoundState::Decided) {
                decidedAt = engine::Time::time();
            }
        }
        round.seconds = (decidedAt >= 0.0 ? decidedAt : engine::Time::time()) - startedAt;
        round.winner = "none";
        for (const auto& team : runtime_.findObjectsOfType<TeamController>()) {
            if (team->Team() && !team->Team()->IsDefeated()) {
                round.winner = team->Team()->Id();
            }
        }
        for (std::size_t side = 0; side < 2; ++side) {
            round.casts[side] = casts_[side];
        }
        return true;
    }

    void watch() {
        fighters_.clear();
        casts_[0] = casts_[1] = 0;
        for (auto& subscription : attacks_) {
            if (auto* attack = subscription.first.get()) {
                attack->OnAttack.unsubscribe(subscription.second);
            }
        }
        attacks_.clear();
        for (const auto& team : runtime_.findObjectsOfType<TeamController>()) {
            const int side = team->HasPlayer() ? 0 : 1;
            for (const auto& character : team->Characters()) {
                if (!character) {
                    continue;
                }
                const auto* health = character->Health();
                fighters_.push_back({character, side, health ? health->Current() : 0.0f});
                if (auto* attack = character->AttackController()) {
                    attacks_.emplace_back(
                        attack,
                        attack->OnAttack.subscribe([this, side](const auto&) { ++casts_[side]; }));
                }
            }
        }
    }

    void countDamage(RoundReport& round) {
        for (Fighter& fighter : fighters_) {
            const Character* character = fighter.character.get();
            const auto* health = character ? character->Health() : nullptr;
            if (!health) {
                continue;
            }
            const float lost = fighter.health - health->Current();
            if (lost > 0.0f) {
                round.damage[1 - fighter.side] += lost;
            }
            fighter.health = health->Current();
        }
        round.casts[0] = casts_[0];
        round.casts[1] = casts_[1];
    }

    // What a player would do with a pad: face the nearest living enemy, walk in to about 9 m and
    // circle, fire when it is in the crosshair and in plain view, jump and dash from time to time.
    void autopilot() {
        // Found once a round: the reference empties when the round's scene goes.
        Player* player = player_.get();
        if (!player) {
            player = runtime_.findObjectOfType<Player>();
            player_ = engine::Ref<Player>(player);
        }
        engine::InputScript script;
        engine::Vector2 move{0.0f, 0.0f};
        engine::Vector2 look{0.0f, 0.0f};
        bool fire = false;
        if (player && !player->IsDead()) {
            const Character* enemy = nearestEnemy(*player);
            if (enemy) {
                const engine::Vector3 me = player->transform().position();
                const engine::Vector3 to = enemy->transform().position() - me;
                const float turn = ReviVar::Extensions::RelativePositionsMath::GetSignedAngle(
                    player->transform().forward(), to);
                look.x = std::clamp(turn / 30.0f, -1.0f, 1.0f);
                const float distance = std::hypot(to.x, to.z);
                move.y = distance > 9.0f ? 1.0f : (distance < 5.0f ? -0.5f : 0.0f);
                move.x = std::sin(static_cast<float>(engine::Time::time()) * 0.7f) * 0.8f;
                const engine::Vector3 eyes = me + engine::Vector3{0.0f, 1.6f, 0.0f};
                const engine::Vector3 chest =
                    enemy->transform().position() + engine::Vector3{0.0f, 1.0f, 0.0f};
                const bool inView = !engine::Physics::raycast(
                    eyes, chest - eyes, engine::Vector3::distance(eyes, chest) - 0.5f,
                    engine::PhysicsLayers::maskOf(engine::PhysicsLayers::DEFAULT),
                    engine::QueryTriggerInteraction::Ignore);
                fire = std::abs(turn) < 6.0f && inView;
            }
        }
        script.stick(engine::GamepadStick::Left, move).stick(engine::GamepadStick::Right, look);
        if (fire != firing_) {
            firing_ = fire;
            if (fire) {
                script.gamepadButtonDown(engine::GamepadButton::RightTrigger);
            } else {
                script.gamepadButtonUp(engine::GamepadButton::RightTrigger);
            }
        }
        const int tick = static_cast<int>(engine::Time::frameCount() % 240);
        if (tick == 0) {
            script.gamepadButtonDown(engine::GamepadButton::South);
        } else if (tick == 2) {
            script.gamepadButtonUp(engine::GamepadButton::South);
        } else if (tick == 120) {
            script.gamepadButtonDown(engine::GamepadButton::East);
        } else if (tick == 122) {
            script.gamepadButtonUp(engine::GamepadButton::East);
        }
        scripted_->play(std::move(script));
    }

    const Character* nearestEnemy(const Player& player) const {
        const Character* best = nullptr;
        float nearest = 1e30f;
        for (const Fighter& fighter : fighters_) {
            const Character* character = fighter.character.get();
            if (!character || fighter.side == 0 || character->IsDead()) {
                continue;
            }
            const float d = engine::Vector3::distance(character->transform().position(),
                                                      player.transform().position());
            if (d < nearest) {
                nearest = d;
                best = character;
            }
        }
        return best;
    }

    SimulationOptions options_;
    HeadlessGame game_;
    engine::Runtime& runtime_ = game_.runtime();
    engine::Resources& resources_ = game_.resources();
    engine::SceneManager& scenes_ = game_.scenes();
    engine::ScriptedInput* scripted_ = &game_.scripted();
    std::shared_ptr<TeamHolder> holder_;
    std::shared_ptr<RoundCounter> counter_;
    std::shared_ptr<RewardHolder> reward_;
    std::vector<Fighter> fighters_;
    engine::Ref<Player> player_;
    std::vector<std::pair<engine::Ref<ReviVar::Engines::RizaDed::CharacterAttackController>,
                          engine::Subscription>>
        attacks_;
    int casts_[2] = {};
    bool firing_ = false;
};

}  // namespace

std::string describeBattle(int index, const BattleReport& report, bool json) {
    std::string rounds;
    for (std::size_t i = 0; i < report.rounds.size(); ++i) {
        const RoundReport& r = report.rounds[i];
        if (json) {
            rounds += fmt::format(
                "{}{{\"winner\":\"{}\",\"seconds\":{:.2f},\"damage\":[{:.1f},{:.1f}],"
                "\"casts\":[{},{}]}}",
                i ? "," : "", r.winner, r.seconds, r.damage[0], r.damage[1], r.casts[0],
                r.casts[1]);
        } else {
            rounds +=
                fmt::format("{}{} in {:.2f} s, damage {:.1f}/{:.1f}, casts {}/{}", i ? "; " : "",
                            r.winner, r.seconds, r.damage[0], r.damage[1], r.casts[0], r.casts[1]);
        }
    }
    if (json) {
        return fmt::format(
            "{{\"battle\":{},\"winner\":\"{}\",\"decided\":{},\"teams\":[\"{}\",\"{}\"],"
            "\"score\":[{},{}],\"coins\":{},\"seconds\":{:.2f},\"rounds\":[{}]}}",
            index, report.winner, report.timedOut ? "false" : "true", report.teams[0],
            report.teams[1], report.playerScore, report.enemyScore, report.coins,
            report.gameSeconds, rounds);
    }
    return fmt::format(
        "battle {}: {} ({}:{} for the player's {} against {}), {} coins, {:.2f} s{}: {}", index,
        report.timedOut ? "undecided" : report.winner + " wins", report.playerScore,
        report.enemyScore, report.teams[0], report.teams[1], report.coins, report.gameSeconds,
        report.timedOut ? ", the game-time bound reached" : "", rounds);
}

engine::Result<SimulationSummary> simulateBattles(const SimulationOptions& options,
                                                  std::ostream& out) {
    if (options.battles < 1) {
        return engine::Error{"--battles needs at least 1"};
    }
    const auto began = std::chrono::steady_clock::now();
    SimulationSummary summary;
    Simulation simulation(options);
    for (int i = 0; i < options.battles; ++i) {
        engine::Result<BattleReport> report = simulation.battle(i);
        if (!report) {
            return report.failure();
        }
        out << describeBattle(i, *report, options.json) << "\n";
        summary.gameSeconds += report->gameSeconds;
        summary.undecided += report->timedOut ? 1 : 0;
        summary.battles.push_back(std::move(*report));
    }
    summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return summary;
}
