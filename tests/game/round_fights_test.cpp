// Rounds of the real arena, headless: the countdown that holds every fighter, how long a player
// who stands still lives against each difficulty, and the round's clock on the HUD.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_character.hpp"
#include "ai/bot_skill.hpp"
#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/round_counter.hpp"
#include "battle/team_config.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "combat/character.hpp"
#include "combat/character_attack_controller.hpp"
#include "combat/health.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/text.hpp"
#include "game/headless_game.hpp"
#include "hud/round_clock_view.hpp"

namespace {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::Player;

// Game seconds per frame. Tests give their bounds in frames, so 60 * 20 means 20 s of game time.
constexpr float FRAME = 1.0f / 60.0f;

// The process id keeps test processes running at once apart. A folder left by an earlier process
// with the same id is removed, and only the path is returned: nothing is created here.
std::filesystem::path freshFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("arena-round-fights-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder;
}

class RoundFightsTest : public ::testing::Test {
  protected:
    // The checks on HUD words such as "Get ready" expect English. The body runs after the member
    // initialisers, so `game_` already exists when the overrides are set, but no scene has been
    // loaded yet.
    RoundFightsTest() {
        engine::Device::setLanguageOverride(engine::SystemLanguage::English);
        engine::Device::setDeviceTypeOverride(engine::DeviceType::Desktop);
    }
    ~RoundFightsTest() override { std::filesystem::remove_all(data_); }

    // A battle of the settings drawn from `seed`, the bots at the player's chosen level, and the
    // arena's first frame.
    void start(std::uint64_t seed, int level, const char* settings = "Configs/BattleConfig") {
        // Seeding comes first, so the draws made later in `start` follow from `seed`.
        engine::Random::seed(seed);
        BattleConfig::ChooseBotSkill(level);
        auto& resources = game_.resources();
        auto holder = resources.loadShared<TeamHolder>("Battle/TeamHolder");
        // One test may call `start` many times on the same `game_`, so the round count and the
        // teams of the previous battle are cleared before new teams are generated.
        resources.loadShared<RoundCounter>("Battle/RoundCounter")->ResetRounds();
        holder->Clear();
        // The generator needs a scene to live in. The first call makes "Menu"; later calls use
        // whichever scene the previous battle left active.
        engine::Scene& menu =
            runtime_.activeScene() ? *runtime_.activeScene() : runtime_.createScene("Menu", -1);
        engine::SceneObject& object = menu.createObject("Teams");
        auto& generator = object.addComponent<TeamGenerator>();
        generator.battleConfig = {settings, resources.loadConfig<BattleConfig>(settings)};
        generator.teamHolder = {"Battle/TeamHolder", holder};
        for (const char* path : {"Configs/Teams/yellow", "Configs/Teams/green"}) {
            generator.teamConfigs.emplace_back(path, resources.loadConfig<TeamConfig>(path));
        }
        // The teams go into `holder`, which outlives the generator's object, so that object can be
        // destroyed before the arena loads. ASSERT macros return from the enclosing function,
        // which is why `start` must stay void.
        ASSERT_TRUE(generator.GenerateAndSet());
        runtime_.destroyImmediate(object);
        ASSERT_TRUE(game_.scenes().loadSceneNow("Game"));
        frame();
        // Looked up anew on each call, since the pointers from an earlier battle belong to the
        // arena loaded then.
        battle_ = runtime_.findObjectOfType<BattleController>();
        player_ = runtime_.findObjectOfType<Player>();
        ASSERT_NE(battle_, nullptr);
        ASSERT_NE(player_, nullptr);
    }

    void frame() { runtime_.frame(FRAME); }
    // Tests `done` before each frame and once more at the end, so `done` must bear repeated calls.
    // With a bound of 600 it runs at most 600 frames, 10 s, and returns false if the condition
    // still doesn't hold.
    bool until(const std::function<bool()>& done, int bound) {
        for (int i = 0; i < bound && !done(); ++i) {
            frame();
        }
        return done();
    }

    // Declaration order matters: `game_` is built from `data_`, and `runtime_` refers into
    // `game_`.
    const std::filesystem::path data_ = freshFolder();
    HeadlessGame game_{ARENA_CONTENT_DIR, data_};
    engine::Runtime& runtime_ = game_.runtime();
    BattleController* battle_ = nullptr;
    Player* player_ = nullptr;
};

// Easy bots leave a player who never moves at least 12 s after the countdown, hard ones at
// least 5 s; neither holds off for the whole round.
TEST_F(RoundFightsTest, APlayerStandingStillLivesLongerTheEasierTheBots) {
    struct Case {
        int level;
        double atLeast;
    };
    for (const Case c : {Case{0, 12.0}, Case{2, 5.0}}) {
        // Larger than any possible life, so the first seed's result replaces it.
        double shortest = 1e9;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("level " + std::to_string(c.level) + ", seed " + std::to_string(seed));
            start(seed, c.level);
            ASSERT_TRUE(until([&] { return battle_->CountdownLeft() <= 0.0f; }, 600));
            // Full health here shows that nothing hurt the player during the countdown, so the
            // life measured next starts from the maximum.
            EXPECT_EQ(player_->Health()->Current(), player_->Health()->Max());
            const double from = engine::Time::time();
            until([&] { return player_->IsDead(); }, 60 * 90);
            const double lived = engine::Time::time() - from;
            EXPECT_GE(lived, c.atLeast);
            shortest = std::min(shortest, lived);
        }
        // Puts the shortest of the eight lives into the test report, as a figure to consult when
        // tuning the bots.
        RecordProperty("shortest_life_level_" + std::to_string(c.level), std::to_string(shortest));
    }
}

// Until the countdown ends nobody moves or casts, while the HUD counts 3, 2, 1 in the player's
// language; then the bots go, the closing word shows a moment and the clock runs down.
TEST_F(RoundFightsTest, TheCountdownHoldsEveryFighterThenTheClockRuns) {
    start(2, 2);
    auto* view = runtime_.findObjectOfType<ReviVar::Engines::RizaDed::RoundClockView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->clockText.get(), nullptr);
    // The clock already shows the full round while the countdown runs.
    EXPECT_EQ(view->clockText->text(), "1:30");
    std::vector<AICharacter*> bots = runtime_.findObjectsOfType<AICharacter>();
    ASSERT_FALSE(bots.empty());
    std::map<AICharacter*, engine::Vector3> at;
    for (AICharacter* bot : bots) {
        at[bot] = bot->transform().position();
    }
    // Counts the casts of every character, the player included. The handlers hold it by reference.
    int casts = 0;
    for (Character* character : runtime_.findObjectsOfType<Character>()) {
        character->AttackController()->OnAttack.subscribe([&](const auto&) { ++casts; });
    }
    std::vector<std::string> counted;
    while (battle_->FightersHeld()) {
        // Ends the test if the fighters are never released, where the loop would otherwise run
        // forever.
        ASSERT_LT(engine::Time::time(), 10.0);
        ASSERT_TRUE(view->countdown->activeInHierarchy());
        const std::string shown = view->countdownText->text();
        // Keeps a text only when it differs from the last one, so many frames of "3", then "2",
        // then "1" leave just three entries.
        if (counted.empty() || counted.back() != shown) {
            counted.push_back(shown);
        }
        frame();
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(
        view->countdown->transform().find("Ready")->object().getComponent<engine::Text>()->text(),
        "Get ready");
    for (AICharacter* bot : bots) {
        EXPECT_LT(engine::Vector3::distance(bot->transform().position(), at[bot]), 1e-3f)
            << bot->object().name();
    }
    EXPECT_EQ(casts, 0);
    EXPECT_EQ(player_->Health()->Current(), player_->Health()->Max());

    frame();
    EXPECT_FALSE(view->countdown->activeInHierarchy());
    EXPECT_TRUE(view->fightLabel->activeInHierarchy());
    EXPECT_EQ(view->fightLabel->getComponent<engine::Text>()->text(), "Fight!");
    // 90 frames are 1.5 s. Of the 90 s round about 88.5 s remain, which the clock shows as 1:29, a
    // part second counting as a whole one.
    for (int i = 0; i < 90; ++i) {
        frame();
    }
    EXPECT_FALSE(view->fightLabel->activeInHierarchy());
    EXPECT_EQ(view->clockText->text(), "1:29");
    until([&] { return casts > 0; }, 60 * 20);
    EXPECT_GT(casts, 0);
    // The farthest any bot has got from its starting place; one bot moving more than a unit is
    // enough.
    float moved = 0.0f;
    for (AICharacter* bot : bots) {
        moved = std::max(moved, engine::Vector3::distance(bot->transform().position(), at[bot]));
    }
    EXPECT_GT(moved, 1.0f);
}

// A bot's casts leave its hand off the line to the player's body by its skill's spread at most,
// and by some of it on average.
TEST_F(RoundFightsTest, BotsCastWideByTheirSkill) {
    for (const int level : {0, 2}) {
        SCOPED_TRACE(level);
        start(3, level);
        std::vector<float> offs;
        // Ends up with the last bot's value and serves as the limit for all casts, so bots of one
        // level must share the same `aimSpread`.
        float spread = 0.0f;
        for (AICharacter* bot : runtime_.findObjectsOfType<AICharacter>()) {
            auto* attack = bot->BotAttack();
            spread = attack->aimSpread;
            // Runs at the moment of the cast, so hand, body and target are measured as they stand
            // then. `attack` is captured by value because it changes with each turn of the loop.
            attack->OnAttack.subscribe([this, attack, &offs](const auto&) {
                const auto* target = attack->Spread();
                ASSERT_NE(target, nullptr);
                const engine::Vector3 hand = attack->castPosotion->transform().position();
                const engine::Vector3 body =
                    player_->transform().position() + engine::Vector3{0.0f, 1.0f, 0.0f};
                // The angle at the hand between the line to the body, one unit above the player's
                // origin, and the line to the aimed point; zero is a dead-on cast.
                offs.push_back(engine::Vector3::angle(body - hand, target->GetTarget() - hand));
            });
        }
        ASSERT_GT(spread, 0.0f);
        // Stops at six casts, at the player's death or after 3600 frames; fewer than six samples
        // fail the next check.
        until([&] { return offs.size() >= 6 || player_->IsDead(); }, 60 * 60);
        ASSERT_GE(offs.size(), 6u);
        float sum = 0.0f;
        for (const float off : offs) {
            EXPECT_LE(off, spread + 0.05f);
            sum += off;
        }
        // With a spread of 8, no cast may be off by more than 8.05 and the mean must exceed 2, so
        // bots that always aimed straight would fail.
        EXPECT_GT(sum / static_cast<float>(offs.size()), spread * 0.25f);
    }
}

}  // namespace
