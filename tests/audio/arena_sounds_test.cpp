// The arena's sounds, headless through the real content: casts, blasts and footsteps of the
// player and of the bots, each where it happens, and none while the arena sets itself up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "audio/custom_audio_source.hpp"
#include "audio/sound_player.hpp"
#include "battle/battle_config.hpp"
#include "battle/battle_controller.hpp"
#include "battle/round_counter.hpp"
#include "battle/team_config.hpp"
#include "battle/team_generator.hpp"
#include "battle/team_holder.hpp"
#include "combat/character.hpp"
#include "combat/spell_config.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/content/object_template.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/data_folders.hpp"
#include "engine/platform/device.hpp"
#include "game/headless_game.hpp"
#include "pooling/pool_manager.hpp"

namespace {

using engine::Vector3;
using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::CharacterAttackController;
using ReviVar::Engines::RizaDed::Player;
using ReviVar::Engines::RizaDed::SpellConfig;

// At 1/60 s a frame, the frame counts below read as time: 60 frames are one second and a limit of
// 600 is ten.
constexpr float FRAME = 1.0f / 60.0f;

// Clears whatever an earlier run left behind and returns the path without creating the folder
// again. The fixture passes the result to the game it builds, so no saved settings carry over from
// run to run.
std::filesystem::path freshFolder() {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "arena-sounds";
    std::filesystem::remove_all(folder);
    return folder;
}

// The music and sound players the start scene makes, then the arena as the menu starts it. Every
// positioned sound is noted in the frame it is made, with where the characters stood then.
class ArenaSoundsTest : public ::testing::Test {
  protected:
    // The clip is empty when the sound had no source or no clip. The frame is the value of frames_
    // after that frame was counted, so the first frame run has number 1.
    struct Heard {
        std::string clip;
        Vector3 at;
        int frame = 0;
    };

    ArenaSoundsTest() {
        engine::DataFolders::setPackagedData(std::filesystem::path(ARENA_CONTENT_DIR) / "packaged");
        engine::Device::setDeviceTypeOverride(engine::DeviceType::Desktop);
    }
    ~ArenaSoundsTest() override { std::filesystem::remove_all(data_); }

    // The order matters: the players come first, then the teams, then the arena scene, which is
    // entered with the teams already generated. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        engine::Resources& resources = game_.resources();
        engine::Scene& start = runtime_.createScene("Start");
        runtime_.setActiveScene(start);
        // As the start scene makes them; the music player reads the sound settings.
        for (const char* player : {"Templates/Audio/MusicPlayer", "Templates/Audio/SoundPlayer"}) {
            ASSERT_NE(resources.loadTemplate(player)->instantiate(), nullptr) << player;
        }
        // The players get one frame before Instance() is asked for. It goes through the fixture's
        // own frame(), so it is counted and listened to like the rest.
        frame();
        ASSERT_NE(SoundPlayer::Instance(), nullptr);
        // The holder that is reset here is the same object the generator gets below, so the teams
        // are generated into an emptied holder.
        auto holder = resources.loadShared<TeamHolder>("Battle/TeamHolder");
        resources.loadShared<RoundCounter>("Battle/RoundCounter")->ResetRounds();
        holder->Reset();
        auto& generator = start.createObject("Menu").addComponent<TeamGenerator>();
        generator.battleConfig = {"Configs/BattleConfig",
                                  resources.loadConfig<BattleConfig>("Configs/BattleConfig")};
        generator.teamHolder = {"Battle/TeamHolder", holder};
        for (const char* path : {"Configs/Teams/yellow", "Configs/Teams/green"}) {
            generator.teamConfigs.emplace_back(path, resources.loadConfig<TeamConfig>(path));
        }
        ASSERT_TRUE(generator.GenerateAndSet());
        // The scene is loaded at once, so the player can be looked up without a frame in between.
        // The arena's first frame is therefore run by the test body and lands in heard_ too.
        ASSERT_TRUE(game_.scenes().loadSceneNow("Game"));
        player_ = runtime_.findObjectOfType<Player>();
        ASSERT_NE(player_, nullptr);
    }

    // Runs one frame, counts it, then notes each source that was not there before. Positions are
    // read after the frame has run, so they compare directly with character positions read right
    // after this call. A sound made and destroyed within the same frame leaves no entry.
    void frame() {
        runtime_.frame(FRAME);
        ++frames_;
        // References whose source is gone are dropped first, so the search below compares against
        // live sources alone and the list does not grow with the length of the test.
        std::erase_if(seen_, [](const engine::Ref<CustomAudioSource>& s) { return !s; });
        for (CustomAudioSource* sound : runtime_.findObjectsOfType<CustomAudioSource>()) {
            const bool known = std::any_of(seen_.begin(), seen_.end(),
                                           [&](const auto& s) { return s.get() == sound; });
            if (known) {
                continue;
            }
            seen_.emplace_back(sound);
            const auto* source = sound->getComponent<engine::AudioSource>();
            heard_.push_back({source && source->clip() ? source->clip()->name : std::string(),
                              sound->transform().position(), frames_});
        }
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // Hands over the script and runs exactly count frames; it does not wait for the script to
    // finish, so the count must cover the steps the caller relies on.
    void play(engine::InputScript script, int count) {
        game_.scripted().play(std::move(script));
        frames(count);
    }
    // The bound is exclusive. Passing frames_ before running anything leaves out all that was
    // heard so far, and passing frames_ - 1 yields just the latest frame. The bound is tested
    // before the filter, so a filter may rely on heard.frame being greater than since.
    std::vector<Heard> heardSince(int since, const std::function<bool(const Heard&)>& which) {
        std::vector<Heard> found;
        for (const Heard& heard : heard_) {
            if (heard.frame > since && which(heard)) {
                found.push_back(heard);
            }
        }
        return found;
    }
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test.
    static bool isStep(const Heard& heard) { return heard.clip.rfind("step_", 0) == 0; }

    // Members are initialised in the order declared: the cleared folder must come before the game
    // that takes it, and the game before the reference to its runtime.
    const std::filesystem::path data_ = freshFolder();
    HeadlessGame game_{ARENA_CONTENT_DIR, data_};
    engine::Runtime& runtime_ = game_.runtime();
    Player* player_ = nullptr;
    std::vector<engine::Ref<CustomAudioSource>> seen_;
    std::vector<Heard> heard_;
    int frames_ = 0;
};

TEST_F(ArenaSoundsTest, ThePlayersStepsCastAndBlastSoundWhereTheyHappen) {
    frames(30);
    // The pools make their blasts and put them away unheard.
    for (const Heard& heard : heard_) {
        EXPECT_EQ(heard.clip.find("_explosion"), std::string::npos) << heard.clip;
    }
    // The round's countdown holds everyone still.
    const auto* battle = runtime_.findObjectOfType<BattleController>();
    ASSERT_NE(battle, nullptr);
    // Ends as soon as the fighters are released; the limit of 600 frames keeps the test from
    // hanging if they never are.
    for (int i = 0; i < 600 && battle->FightersHeld(); ++i) {
        frame();
    }

    // Walking: a step sound at the feet every step's length.
    int since = frames_;
    std::vector<Vector3> walked;
    game_.scripted().play(engine::InputScript().keyDown(engine::Key::W));
    for (int i = 0; i < 60; ++i) {
        frame();
        walked.push_back(player_->transform().position());
    }
    play(engine::InputScript().keyUp(engine::Key::W), 30);
    // The bots' steps sound where they walk; the player's at its feet.
    const auto steps = heardSince(since, [&](const Heard& heard) {
        // Turns a frame number into an index into walked. With since at 100, a step in frame 101
        // gives 0 and one in frame 160 gives 59. Steps in the 30 frames after the key is released
        // give 60 or more and are turned away by the size check.
        const auto frame = static_cast<std::size_t>(heard.frame - since - 1);
        return isStep(heard) && frame < walked.size() &&
               Vector3::distance(heard.at, walked[frame]) < 0.05f;
    });
    EXPECT_GE(steps.size(), 2u);

    // A cast: the spell's sound at the caster, then its blast's where it went off.
    const SpellConfig* spell = player_->AttackController()->spellSelector->CurrentSpell();
    ASSERT_NE(spell, nullptr);
    const std::string name = spell->Data()->spellSound;
    // Marked before the click, so a cast that sounds during the two scripted frames is still found
    // by the search that follows.
    since = frames_;
    play(engine::InputScript()
             .mouseButtonDown(engine::MouseButton::Left)
             .atFrame(2)
             .mouseButtonUp(engine::MouseButton::Left),
         2);
    std::vector<Heard> cast;
    for (int i = 0; i < 60 && cast.empty(); ++i) {
        frame();
        cast = heardSince(since, [&](const Heard& h) { return h.clip == name; });
    }
    // The search stops at its first match, so a size of 1 also says that no second sound of this
    // name came along with it.
    ASSERT_EQ(cast.size(), 1u) << name;
    EXPECT_LT(Vector3::distance(cast[0].at, player_->transform().position()), 0.05f);

    const std::string blastName = name + "_explosion";
    // The pool may be null, which is why the loop checks it before reading entries; blastAt then
    // keeps its default.
    const auto* blasts =
        ManagerPooling::PoolManager::FindPool(spell->View()->explosionEffect->idGroup);
    std::vector<Heard> blast;
    Vector3 blastAt;
    for (int i = 0; i < 600 && blast.empty(); ++i) {
        frame();
        blast = heardSince(since, [&](const Heard& h) { return h.clip == blastName; });
        // The effects are read after the sound was searched for but in the same pass, so when the
        // blast is heard blastAt has been updated in that very frame. If several effects are
        // active, the last one in the pool wins.
        if (blasts) {
            for (const auto& entry : blasts->Entries()) {
                if (entry.ItemObject && entry.ItemObject->activeSelf()) {
                    blastAt = entry.ItemObject->transform().position();
                }
            }
        }
    }
    ASSERT_EQ(blast.size(), 1u) << blastName;
    EXPECT_LT(Vector3::distance(blast[0].at, blastAt), 1e-3f);
    // Guards against a blast that sounds at the caster: the two places must lie more than one unit
    // apart.
    EXPECT_GT(Vector3::distance(blast[0].at, cast[0].at), 1.0f);
}

TEST_F(ArenaSoundsTest, TheBotsCastsAndStepsSoundWhereTheBotsAre) {
    std::vector<Character*> bots;
    for (Character* character : runtime_.findObjectsOfType<Character>()) {
        if (character != player_) {
            bots.push_back(character);
        }
    }
    ASSERT_FALSE(bots.empty());
    // The cast sounds of all the bots' spells in one set, so a cast is recognised whichever bot
    // made it. Blast names carry a suffix and are not added.
    std::set<std::string> spellSounds;
    for (Character* bot : bots) {
        for (const auto& spell :
             bot->getComponent<CharacterAttackController>()->spellSelector->spells) {
            spellSounds.insert(spell->Data()->spellSound);
        }
    }
    int casts = 0;
    int steps = 0;
    // Up to 1200 frames, which is 20 s, but it ends as soon as one cast and one step have been
    // heard.
    for (int i = 0; i < 60 * 20 && (casts == 0 || steps == 0); ++i) {
        frame();
        std::vector<Vector3> now;
        for (Character* bot : bots) {
            now.push_back(bot->transform().position());
        }
        // With frames_ - 1 as the bound just this frame's sounds come back, so they are measured
        // against where the bots stand now.
        for (const Heard& heard : heardSince(frames_ - 1, [](const Heard&) { return true; })) {
            const bool step = isStep(heard);
            if (!step && !spellSounds.count(heard.clip)) {
                continue;
            }
            bool atABot = false;
            for (const Vector3& at : now) {
                // Being near any one of the bots is enough; the test does not ask which of them
                // made the sound.
                atABot = atABot || Vector3::distance(heard.at, at) < 0.05f;
            }
            if (!atABot) {
                continue;  // the player's own
            }
            (step ? steps : casts) += 1;
        }
    }
    EXPECT_GT(casts, 0) << "no bot cast was heard in 20 s";
    EXPECT_GT(steps, 0) << "no bot step was heard in 20 s";
}

}  // namespace
