// A simulation: one runtime with the game's systems, headless. Per battle: the shared random
// source seeded from the seed and the battle's number, teams drawn for the team size, then rounds
// until one team has won: each round loads "Game", applies the skill level, and runs frames of
// 1/60 s while the autopilot steers the player (turn to the nearest living enemy with the right
// stick, close in and circle with the left, fire the right trigger when it is in the crosshair,
// jump and dash now and then; the novice slower, off target and straight in) and the health of
// every fighter is watched for the damage. A round whose result window opens ends; a battle past
// the game-time bound is reported undecided.
#include "game/battle_simulator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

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
#include "combat/spell_config.hpp"
#include "combat/spell_selector.hpp"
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
#include "engine/platform/worker_processes.hpp"
#include "engine/render/render_system.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_input_bridge.hpp"
#include "game/headless_game.hpp"

namespace {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::DamageSource;
using ReviVar::Engines::RizaDed::Player;
using ReviVar::Engines::RizaDed::SpellData;

// Game time advances by this fixed step, whatever the wall clock does: 60 frames make one game
// second.
constexpr float FRAME = 1.0f / 60.0f;
constexpr const char* TEAMS[] = {"Configs/Teams/yellow", "Configs/Teams/green"};

// One combatant of the current round, with two separate health baselines. countDamage moves health
// once a frame, and countBlow moves healthAtLastBlow at each damage event. Sharing one baseline
// would make whichever ran first hide the loss from the other.
struct Fighter {
    engine::Ref<Character> character;
    int side = 0;  // 0: the player's team
    float health = 0.0f;
    float healthAtLastBlow = 0.0f;  // no one heals: a blow took what went since
};

// The novice's own draws, so that the game's shared random source sees the same calls whichever
// autopilot plays.
class NoviceDice {
  public:
    // The same seed gives the same sequence of draws, which keeps a novice battle repeatable.
    void seed(std::uint64_t seed) { state_ = seed; }
    // Uniform in [low, high].
    float range(float low, float high) {
        // splitmix64
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        // The shift keeps the top 24 bits, as many as a float holds exactly, so unit lies in [0,
        // 1). A unit of 0.5 in range(-12, 12) gives 0.
        const float unit = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
        return low + (high - low) * unit;
    }

  private:
    std::uint64_t state_ = 0;
};

// How far the novice is from the steady autopilot.
struct Novice {
    static constexpr float MAX_TURN = 0.3f;      // of the right stick's full turn rate
    static constexpr float AIM_ERROR = 12.0f;    // degrees either side, redrawn now and then
    static constexpr float AIM_HOLD_MIN = 0.8f;  // seconds an aim error lasts
    static constexpr float AIM_HOLD_MAX = 2.0f;
    static constexpr float REACTION = 0.5f;  // seconds on target before it fires
};

// The result goes into the report as a field of its own, and encodeReport writes one field a line,
// so these names must not contain a line break.
const char* endingName(BattleController::RoundEnding ending) {
    switch (ending) {
        case BattleController::RoundEnding::LastTeamStanding:
            return "kills";
        case BattleController::RoundEnding::TimeUp:
            return "time";
        case BattleController::RoundEnding::SuddenDeath:
            return "sudden death";
        case BattleController::RoundEnding::Draw:
            return "draw";
        default:
            return "none";
    }
}

// Plays battles in one headless game. battle() draws the teams and loads the arena, then calls
// playRound until a side has won or the time is up. Within a round, watch() hooks the fighters'
// events, autopilot() sets the pad before a frame, and countDamage() reads the health after it. In
// all the two-element arrays index 0 is the player's side and 1 the other.
class Simulation {
  public:
    explicit Simulation(const SimulationOptions& options)
        : options_(options), game_(options.contentDir, options.dataDir) {
        // These shared objects carry the teams, the round count and the reward from round to round
        // while the arena is reloaded, so they are held here and not looked up in the scene.
        holder_ = resources_.loadShared<TeamHolder>("Battle/TeamHolder");
        counter_ = resources_.loadShared<RoundCounter>("Battle/RoundCounter");
        reward_ = resources_.loadShared<RewardHolder>("Battle/RewardHolder");
    }

    // Fails when the teams cannot be drawn or the arena does not load. Running out of time is not
    // a failure: it returns a report with timedOut set and the rounds played so far.
    engine::Result<BattleReport> battle(int index) {
        // The seed depends on the battle's number alone, not on which battles ran before it, so a
        // battle gives the same draws in whichever process it runs. Seed 2 and battle 3 give 2 *
        // 1000003 + 3 = 2000009.
        engine::Random::seed(options_.seed * 1000003ull + static_cast<std::uint64_t>(index));
        // A different multiplier from the one above: seed 2 and battle 3 give 15841 here. These
        // draws do not touch engine::Random.
        dice_.seed(options_.seed * 7919ull + static_cast<std::uint64_t>(index));
        // The shared objects must be cleared before drawTeams, which fills the holder for the new
        // battle.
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
            // The bound is for the whole battle, so a round gets what earlier ones left: with a
            // bound of 300 s and 120 s gone, 180 s remain.
            const double left = options_.maxBattleSeconds - (engine::Time::time() - startedAt);
            const bool decided = playRound(round, left);
            // Added before the check, so an undecided round still appears in the report with the
            // damage dealt so far.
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
        // The loop has two exits, one with timedOut set and one with the winner's id, so the
        // winner is "none" exactly when the battle timed out.
        report.winner = report.timedOut ? "none" : report.winner;
        // The arena of the last round is still loaded here, since the loop leaves before another
        // reload; scores and team ids come from its objects.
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
    // Builds a short-lived object with a TeamGenerator on it, hands it the options and holder_,
    // and lets it draw. The arena is loaded only after this, so the teams have to outlast that
    // object, which holder_ sees to.
    engine::Result<void> drawTeams() {
        auto settings = std::make_shared<BattleConfig>();
        settings->teamSize = options_.teamSize;
        settings->botSkill = options_.skill;
        // Checked before the object is made, so bad options return with nothing to clean up.
        if (auto valid = settings->validate(); !valid) {
            return valid.failure();
        }
        // The generator needs a scene object to live on. Before any scene is loaded there is no
        // active scene, and one is created for it.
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
        // The outcome is kept in a variable so that the object goes away on success and failure
        // alike. The references menu and generator must not be used past this line.
        runtime_.destroyImmediate(menu);
        if (!drawn) {
            return engine::Error{fmt::format("no teams of {} can be drawn", options_.teamSize)};
        }
        return {};
    }

    void frame() { runtime_.frame(FRAME); }

    // Frames until the round's result window opens; false when the time runs out first.
    bool playRound(RoundReport& round, double secondsLeft) {
        // Runs once before anything is looked up, so the bots, the controller and the teams found
        // below are those of the newly loaded arena.
        frame();
        for (AICharacter* bot : runtime_.findObjectsOfType<AICharacter>()) {
            if (BotSkill* skill = bot->getComponent<BotSkill>()) {
                skill->Apply(options_.skill);
            }
        }
        BattleController* battle = runtime_.findObjectOfType<BattleController>();
        // Must come before the loop, so that the first shot is already counted in this round.
        watch(round);
        // Two clocks: the time bound runs from here, set-up and countdown included, while the
        // seconds reported run from foughtFrom. A negative foughtFrom or decidedAt means the
        // moment has not come yet.
        const double startedAt = engine::Time::time();
        double foughtFrom = -1.0;
        double decidedAt = -1.0;
        // A fight begun at 4.0 s and decided at 34.5 s lasts 30.5 s; a round stopped during the
        // countdown reports 0.
        const auto fightSeconds = [&](double until) {
            return foughtFrom >= 0.0 ? until - foughtFrom : 0.0;
        };
        // Goes on past Decided until the result shows. Damage in those last frames still counts,
        // but the reported seconds stop at decidedAt.
        while (battle->State() != BattleController::RoundState::ShowingResult) {
            // Tested before a frame is run. With exactly 0 s left the first test is 0 > 0, so one
            // frame still runs; with less than 0 none does.
            if (engine::Time::time() - startedAt > secondsLeft) {
                round.winner = "none";
                round.ending = "none";
                round.seconds = fightSeconds(engine::Time::time());
                countDamage(round);
                // The report is a local variable of battle(), while the event subscriptions live
                // on until the next watch(). Clearing the pointer on both ways out keeps a late
                // event from writing into a report that is gone.
                watched_ = nullptr;
                return false;
            }
            // Input first, then the frame that consumes it, then the health it changed; another
            // order would put the readings a frame out of step.
            autopilot();
            frame();
            countDamage(round);
            // Stamped once, at the end of the first frame in which the round has left SetUp and
            // the countdown has run out.
            if (foughtFrom < 0.0 && battle->State() != BattleController::RoundState::SetUp &&
                battle->CountdownLeft() <= 0.0f) {
                foughtFrom = engine::Time::time();
            }
            if (decidedAt < 0.0 && battle->State() == BattleController::RoundState::Decided) {
                decidedAt = engine::Time::time();
            }
        }
        // If a single frame goes through Decided straight to ShowingResult, decidedAt was never
        // stamped, and the present time stands in for it.
        round.seconds = fightSeconds(decidedAt >= 0.0 ? decidedAt : engine::Time::time());
        round.ending = endingName(battle->Ending());
        // Stays "none" when both teams are defeated, as a draw can leave them.
        round.winner = "none";
        for (const auto& team : runtime_.findObjectsOfType<TeamController>()) {
            if (team->Team() && !team->Team()->IsDefeated()) {
                round.winner = team->Team()->Id();
            }
        }
        for (std::size_t side = 0; side < 2; ++side) {
            round.casts[side] = casts_[side];
        }
        watched_ = nullptr;
        return true;
    }

    // Until the round is over, its report counts the casts and blows by spell.
    void watch(RoundReport& round) {
        watched_ = &round;
        // Zeroes the novice's timers, so its first aim in the round draws a new error at once.
        novice_ = {};
        fighters_.clear();
        casts_[0] = casts_[1] = 0;
        // Controllers destroyed with the last arena leave an empty reference and need no
        // unsubscribing. One that is still alive must be released, or it would report to two
        // handlers and count double.
        for (auto& subscription : attacks_) {
            if (auto* attack = subscription.first.get()) {
                attack->OnAttack.unsubscribe(subscription.second);
            }
        }
        attacks_.clear();
        for (auto& subscription : blows_) {
            if (auto* health = subscription.first.get()) {
                health->OnDamageTaken.unsubscribe(subscription.second);
            }
        }
        blows_.clear();
        std::vector<std::pair<Character*, int>> sides;
        for (const auto& team : runtime_.findObjectsOfType<TeamController>()) {
            const int side = team->HasPlayer() ? 0 : 1;
            for (const auto& character : team->Characters()) {
                if (character) {
                    sides.emplace_back(character.get(), side);
                }
            }
        }
        fighters_.reserve(sides.size());
        // Both baselines start at the present health, so what was lost before the watch is not
        // charged to this round. A fighter without health starts at 0 and is skipped by the
        // counters.
        for (const auto& [character, side] : sides) {
            const auto* health = character->Health();
            const float current = health ? health->Current() : 0.0f;
            fighters_.push_back({character, side, current, current});
            if (auto* attack = character->AttackController()) {
                attacks_.emplace_back(
                    attack, attack->OnAttack.subscribe([this, side, attack](const SpellData& data) {
                        // Counted before the spell is identified: a cast whose spell is not found
                        // still adds to the side's total, which can therefore exceed the sum over
                        // the spells.
                        ++casts_[side];
                        const std::string* id = spellOf(*attack, data);
                        if (watched_ && id) {
                            ++watched_->spells[*id].casts[side];
                        }
                    }));
            }
            if (auto* controller = character->healthController.get()) {
                // The handler keeps an index rather than a pointer into fighters_. It stays right
                // until the next watch(), which empties the list and drops these handlers before
                // any frame runs.
                const std::size_t index = fighters_.size() - 1;
                blows_.emplace_back(
                    controller,
                    controller->OnDamageTaken.subscribe([this, index](const DamageSource& source) {
                        if (watched_) {
                            countBlow(*watched_, fighters_[index], source);
                        }
                    }));
            }
        }
    }

    // The id of the caster's spell whose numbers these are.
    static const std::string* spellOf(
        const ReviVar::Engines::RizaDed::CharacterAttackController& attack, const SpellData& data) {
        // Without a selector there is no spell list to search, so the cast goes unnamed.
        const auto* selector = attack.spellSelector.get();
        if (!selector) {
            return nullptr;
        }
        for (const auto& spell : selector->spells) {
            // Compares addresses, not contents: two spells with equal numbers stay apart, but a
            // copy of the data would match neither.
            if (spell && spell->Data() == &data) {
                return &spell->Id();
            }
        }
        return nullptr;
    }

    // Credits the health lost since the target's previous blow to the caster's side, under the
    // spell's name. The amount comes from the health itself, not from the event.
    void countBlow(RoundReport& round, Fighter& target, const DamageSource& source) {
        const Character* character = target.character.get();
        const auto* health = character ? character->Health() : nullptr;
        if (!health) {
            return;
        }
        const float lost = target.healthAtLastBlow - health->Current();
        // Moved before the early return below, so a blow that cannot be credited is not charged to
        // the next one. From 100 to 80 by an unnamed source and then to 65 by a spell, the spell
        // gets 15, not 35.
        target.healthAtLastBlow = health->Current();
        const engine::SceneObject* attacker = source.attacker.get();
        if (lost <= 0.0f || source.spell.empty() || !attacker) {
            return;
        }
        for (const Fighter& fighter : fighters_) {
            const Character* caster = fighter.character.get();
            if (caster && &caster->object() == attacker) {
                // Goes to the side of whoever cast it, even if the target is on the same side.
                // countDamage instead credits the side opposite the target, so the two figures can
                // differ.
                round.spells[std::string(source.spell)].damage[fighter.side] += lost;
                return;
            }
        }
    }

    // Adds up what the fighters lost since the previous call, whatever the cause. It is meant to
    // run after each frame; a second call with no frame between adds nothing, because the
    // baselines have already moved.
    void countDamage(RoundReport& round) {
        for (Fighter& fighter : fighters_) {
            const Character* character = fighter.character.get();
            const auto* health = character ? character->Health() : nullptr;
            if (!health) {
                continue;
            }
            const float lost = fighter.health - health->Current();
            if (lost > 0.0f) {
                // A loss on one side is damage by the other: side 1 falling from 80 to 65 adds 15
                // to damage[0].
                round.damage[1 - fighter.side] += lost;
            }
            fighter.health = health->Current();
        }
        // Assigned, not added: casts_ holds the running totals of the round.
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
        const bool novice = options_.autopilot == Autopilot::Novice;
        // With the player missing or dead, or no enemy left, the sticks stay at zero and fire
        // stays false, which releases a held trigger below.
        if (player && !player->IsDead()) {
            const Character* enemy = nearestEnemy(*player);
            if (enemy) {
                const engine::Vector3 me = player->transform().position();
                const engine::Vector3 to = enemy->transform().position() - me;
                float turn = ReviVar::Extensions::RelativePositionsMath::GetSignedAngle(
                    player->transform().forward(), to);
                if (novice) {
                    // Added before both the steering and the firing test, so the novice believes
                    // itself on target when its crosshair is really off by the error.
                    turn += noviceAimError();
                    // Turning saturates at 0.3 of the stick, reached 13.5 degrees off target (13.5
                    // / 45 = 0.3).
                    look.x = std::clamp(turn / 45.0f, -Novice::MAX_TURN, Novice::MAX_TURN);
                } else {
                    // Proportional up to 30 degrees: 15 degrees off gives half the stick, and the
                    // turn eases out as the target nears the centre.
                    look.x = std::clamp(turn / 30.0f, -1.0f, 1.0f);
                }
                const float distance = std::hypot(to.x, to.z);
                // The band from 5 to 9 m keeps the player from swinging between approach and
                // retreat. At 12 m it walks in at full stick, at 7 m it holds its distance, and at
                // 3 m it backs off at half.
                move.y = distance > 9.0f ? 1.0f : (distance < 5.0f ? -0.5f : 0.0f);
                // Only the steady player circles. The sine takes about 9 s (2 pi / 0.7), so the
                // sideways direction changes about every 4.5 s.
                move.x = novice ? 0.0f
                                : std::sin(static_cast<float>(engine::Time::time()) * 0.7f) * 0.8f;
                const engine::Vector3 eyes = me + engine::Vector3{0.0f, 1.6f, 0.0f};
                const engine::Vector3 chest =
                    enemy->transform().position() + engine::Vector3{0.0f, 1.0f, 0.0f};
                // In view means that nothing on the default layer lies between eyes and chest. The
                // ray stops half a metre short, so that what the enemy touches or leans on does
                // not count as cover.
                const bool inView = !engine::Physics::raycast(
                    eyes, chest - eyes, engine::Vector3::distance(eyes, chest) - 0.5f,
                    engine::PhysicsLayers::maskOf(engine::PhysicsLayers::DEFAULT),
                    engine::QueryTriggerInteraction::Ignore);
                // Six degrees to either side. The angle is turn, with the novice's error already
                // in it.
                fire = std::abs(turn) < 6.0f && inView;
            }
        }
        if (novice) {
            // On target for a moment before the trigger goes.
            novice_.onTarget = fire ? novice_.onTarget + FRAME : 0.0f;
            // One frame off target sets the count back to zero, so it takes about 30 frames in a
            // row, half a second, before the novice fires.
            fire = novice_.onTarget >= Novice::REACTION;
        }
        // Both sticks are set on every call, zero included, so a direction from an earlier frame
        // does not linger.
        script.stick(engine::GamepadStick::Left, move).stick(engine::GamepadStick::Right, look);
        // The button script holds changes only: a press or release is sent when the wish to fire
        // differs from what was sent last.
        if (fire != firing_) {
            firing_ = fire;
            if (fire) {
                script.gamepadButtonDown(engine::GamepadButton::RightTrigger);
            } else {
                script.gamepadButtonUp(engine::GamepadButton::RightTrigger);
            }
        }
        // A cycle of 240 frames, 4 s of game time. South is pressed at frame 0 and East at frame
        // 120, each released two frames later, so that both the press and the release fall in
        // frames of their own.
        const int tick = static_cast<int>(engine::Time::frameCount() % 240);
        if (novice) {
            // Neither jumps nor dashes.
        } else if (tick == 0) {
            script.gamepadButtonDown(engine::GamepadButton::South);
        } else if (tick == 2) {
            script.gamepadButtonUp(engine::GamepadButton::South);
        } else if (tick == 120) {
            script.gamepadButtonDown(engine::GamepadButton::East);
        } else if (tick == 122) {
            script.gamepadButtonUp(engine::GamepadButton::East);
        }
        // Queued here and played by the frame that playRound runs next.
        scripted_->play(std::move(script));
    }

    // Degrees the novice's crosshair sits beside the enemy; it wanders from time to time.
    float noviceAimError() {
        // Counts down by one frame a call, so it measures game time only while autopilot() has an
        // enemy to aim at.
        novice_.errorFor -= FRAME;
        if (novice_.errorFor <= 0.0f) {
            // The order of these two draws is part of what a seed yields; swapping them changes
            // the novice's battles. An error lasts from 0.8 to 2 s, about 48 to 120 frames.
            novice_.error = dice_.range(-Novice::AIM_ERROR, Novice::AIM_ERROR);
            novice_.errorFor = dice_.range(Novice::AIM_HOLD_MIN, Novice::AIM_HOLD_MAX);
        }
        return novice_.error;
    }

    // Searches the fighters noted by watch() on the other side and returns null when none is
    // alive. On equal distances the one noted first stays.
    const Character* nearestEnemy(const Player& player) const {
        const Character* best = nullptr;
        float nearest = 1e30f;
        for (const Fighter& fighter : fighters_) {
            const Character* character = fighter.character.get();
            if (!character || fighter.side == 0 || character->IsDead()) {
                continue;
            }
            // Full distance, height included, whereas the autopilot's approach uses the horizontal
            // distance only.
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
    // Must stay above the references below: members are initialised in the order declared, and
    // those are taken from the game. It is also destroyed after everything declared below it, so
    // the references to scene objects go first.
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
    std::vector<
        std::pair<engine::Ref<ReviVar::Engines::RizaDed::HealthController>, engine::Subscription>>
        blows_;
    // Not owned. Set by watch() and null outside a round, in which case the event handlers leave
    // the report alone.
    RoundReport* watched_ = nullptr;
    int casts_[2] = {};
    // The trigger's state as last sent to the pad. It is not reset between rounds, because the
    // scripted pad lasts as long as the game and may still hold the trigger.
    bool firing_ = false;
    NoviceDice dice_;
    // Reset as a whole by watch(). errorFor is the time the present aim error has left, and
    // onTarget how long the novice has been on target without a break.
    struct {
        float error = 0.0f;
        float errorFor = 0.0f;
        float onTarget = 0.0f;
    } novice_;
};

// A report as a worker process hands it back: a field a line, numbers in their shortest exact
// form, so that the line printed is the one the worker measured, to the last bit.
template <class Number>
void put(std::string& into, Number value) {
    // Ample room: the shortest exact form of a double takes at most 24 characters. to_chars
    // ignores the locale, so the decimal sign is a point everywhere.
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    into.append(digits, written.ptr);
    into += '\n';
}

// Preferred to the template for strings, since a plain function wins when both match equally. The
// text must not contain a line break, or the reader would take the rest for the next field.
void put(std::string& into, const std::string& text) {
    into += text;
    into += '\n';
}

// Writes the fields in the exact order in which decodeReport takes them. Nothing in the bytes
// names a field, so a change to one function needs the same change in the other.
std::string encodeReport(const BattleReport& report) {
    std::string bytes;
    put(bytes, report.winner);
    // Sent as 1 or 0, because to_chars does not accept a bool.
    put(bytes, report.timedOut ? 1 : 0);
    put(bytes, report.playerScore);
    put(bytes, report.enemyScore);
    put(bytes, report.coins);
    put(bytes, report.teams[0]);
    put(bytes, report.teams[1]);
    put(bytes, report.gameSeconds);
    // The count comes before the items, so the reader knows how many rounds to take; the spells of
    // a round are written the same way.
    put(bytes, static_cast<int>(report.rounds.size()));
    for (const RoundReport& round : report.rounds) {
        put(bytes, round.winner);
        put(bytes, round.ending);
        put(bytes, round.seconds);
        put(bytes, round.damage[0]);
        put(bytes, round.damage[1]);
        put(bytes, round.casts[0]);
        put(bytes, round.casts[1]);
        put(bytes, static_cast<int>(round.spells.size()));
        for (const auto& [id, tally] : round.spells) {
            put(bytes, id);
            put(bytes, tally.casts[0]);
            put(bytes, tally.casts[1]);
            put(bytes, tally.damage[0]);
            put(bytes, tally.damage[1]);
        }
    }
    return bytes;
}

// Takes one field a line. The first failure sticks: later calls read nothing more, so the caller
// can take many fields and test good() once.
class ReportReader {
  public:
    explicit ReportReader(const std::string& bytes) : in_(bytes) {}
    bool good() const { return good_; }

    void take(std::string& text) { good_ = good_ && static_cast<bool>(std::getline(in_, text)); }
    template <class Number>
    void take(Number& value) {
        // Left empty once reading has failed. from_chars then finds no number and leaves value as
        // it was.
        std::string line;
        take(line);
        const auto read = std::from_chars(line.data(), line.data() + line.size(), value);
        // The number must fill the line: "12" passes, while "12x" is read as 12 but stops before
        // the end and so fails.
        good_ = good_ && read.ec == std::errc{} && read.ptr == line.data() + line.size();
    }

  private:
    std::istringstream in_;
    bool good_ = true;
};

// The counterpart of encodeReport. It returns an error rather than a half-filled report if a line
// is absent or a number does not parse.
engine::Result<BattleReport> decodeReport(const std::string& bytes) {
    ReportReader in(bytes);
    BattleReport report;
    int timedOut = 0;
    int rounds = 0;
    in.take(report.winner);
    in.take(timedOut);
    in.take(report.playerScore);
    in.take(report.enemyScore);
    in.take(report.coins);
    in.take(report.teams[0]);
    in.take(report.teams[1]);
    in.take(report.gameSeconds);
    in.take(rounds);
    // good() in the condition ends the loop at the first failed read, so a wrong count cannot add
    // empty rounds without end.
    for (int i = 0; in.good() && i < rounds; ++i) {
        RoundReport& round = report.rounds.emplace_back();
        in.take(round.winner);
        in.take(round.ending);
        in.take(round.seconds);
        in.take(round.damage[0]);
        in.take(round.damage[1]);
        in.take(round.casts[0]);
        in.take(round.casts[1]);
        int spells = 0;
        in.take(spells);
        for (int k = 0; in.good() && k < spells; ++k) {
            std::string id;
            in.take(id);
            // Creates the tally on first use; the four reads below then fill it in place.
            SpellTally& tally = round.spells[id];
            in.take(tally.casts[0]);
            in.take(tally.casts[1]);
            in.take(tally.damage[0]);
            in.take(tally.damage[1]);
        }
    }
    if (!in.good()) {
        return engine::Error{"a worker process gave a report that does not read"};
    }
    report.timedOut = timedOut != 0;
    return report;
}

}  // namespace

// Matches the exact lower-case names. Another spelling gives no value, and the caller decides what
// to do about it.
std::optional<Autopilot> parseAutopilot(std::string_view name) {
    if (name == "steady") {
        return Autopilot::Steady;
    }
    if (name == "novice") {
        return Autopilot::Novice;
    }
    return std::nullopt;
}

// Formats one battle on a single line, without the final line break, either as a JSON object or as
// a sentence. This is where numbers are rounded; the report itself keeps them exact.
std::string describeBattle(int index, const BattleReport& report, bool json) {
    std::string rounds;
    for (std::size_t i = 0; i < report.rounds.size(); ++i) {
        const RoundReport& r = report.rounds[i];
        if (json) {
            std::string spells;
            for (const auto& [id, tally] : r.spells) {
                // Doubled braces print as single ones. A spell "x" cast 3 times and once, for 40
                // and 12.5 damage, gives "x":{"casts":[3,1],"damage":[40.0,12.5]}, with a comma in
                // front unless it comes first.
                spells += fmt::format("{}\"{}\":{{\"casts\":[{},{}],\"damage\":[{:.1f},{:.1f}]}}",
                                      spells.empty() ? "" : ",", id, tally.casts[0], tally.casts[1],
                                      tally.damage[0], tally.damage[1]);
            }
            rounds += fmt::format(
                "{}{{\"winner\":\"{}\",\"ending\":\"{}\",\"seconds\":{:.2f},"
                "\"damage\":[{:.1f},{:.1f}],\"casts\":[{},{}],\"spells\":{{{}}}}}",
                i ? "," : "", r.winner, r.ending, r.seconds, r.damage[0], r.damage[1], r.casts[0],
                r.casts[1], spells);
        } else {
            // The text form leaves out the tallies by spell, which appear in the JSON alone.
            rounds += fmt::format("{}{} by {} in {:.2f} s, damage {:.1f}/{:.1f}, casts {}/{}",
                                  i ? "; " : "", r.winner, r.ending, r.seconds, r.damage[0],
                                  r.damage[1], r.casts[0], r.casts[1]);
        }
    }
    if (json) {
        // "decided" is the opposite of timedOut, written as the bare words true and false so that
        // JSON reads it as a boolean.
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

// Shares the battles out through WorkerProcesses::run: work plays one and returns its report as
// bytes, and done decodes the bytes, prints the battle and adds it to the summary. Lines already
// printed stay in the output even if a later battle fails.
engine::Result<SimulationSummary> simulateBattles(const SimulationOptions& options,
                                                  std::ostream& out) {
    if (options.battles < 1) {
        return engine::Error{"--battles needs at least 1"};
    }
    const auto began = std::chrono::steady_clock::now();
    SimulationSummary summary;
    // done returns nothing, so a decoding error is kept here until the run is over. If several
    // reports do not read, the last one is returned.
    std::optional<engine::Error> unreadable;
    const auto work = [&options](int index) -> engine::Result<std::string> {
        // A runtime per battle: no battle sees what an earlier one left behind.
        Simulation simulation(options);
        // A failure here is passed on as the result of work, without a report to encode.
        engine::Result<BattleReport> report = simulation.battle(index);
        if (!report) {
            return report.failure();
        }
        return encodeReport(*report);
    };
    const auto done = [&](int index, std::string bytes) {
        engine::Result<BattleReport> report = decodeReport(bytes);
        if (!report) {
            unreadable = engine::Error{fmt::format("battle {}: {}", index, report.error())};
            // An unreadable battle is neither printed nor added to the totals.
            return;
        }
        out << describeBattle(index, *report, options.json) << "\n";
        summary.gameSeconds += report->gameSeconds;
        summary.undecided += report->timedOut ? 1 : 0;
        summary.battles.push_back(std::move(*report));
    };
    // A failure of the run itself is returned ahead of any report that did not read.
    if (auto ran = engine::WorkerProcesses::run(options.jobs, options.battles, work, done); !ran) {
        return ran.failure();
    }
    if (unreadable) {
        return *unreadable;
    }
    // Real time for the whole run. gameSeconds is summed over the battles, so it is no measure of
    // how long the run took.
    summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return summary;
}
