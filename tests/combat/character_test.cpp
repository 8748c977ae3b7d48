/*
 * Runs a character component inside the test engine and checks how it spawns on a team, dies,
 * finds its health and mana, takes over a mesh and bones, wears a configured skin and survives
 * being copied. Most cases get their character from one fixture helper, which adds the components,
 * sets the references between them and then activates the object. A new character stays in its
 * placed state until a frame has run, so cases that need it alive or subscribed to its health
 * advance one frame first. The skin case keeps its prototypes in a separate scene, so they never
 * mix with the characters under test.
 */
#include "combat/character.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/engine_fixture.hpp"
#include "combat/game_config.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/log.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "game/game_setup.hpp"

namespace {

using ReviVar::Engines::RizaDed::Character;
using ReviVar::Engines::RizaDed::HealthConfig;
using ReviVar::Engines::RizaDed::HealthController;
using ReviVar::Engines::RizaDed::ManaController;
using ReviVar::Engines::RizaDed::Player;

class CharacterTest : public engine::testing::EngineTest {
  protected:
    // The template parameter lets a case ask for a derived type such as Player and still get the
    // same wiring. Both references point at components on the same object and are set before
    // activation, so whatever activation starts already finds them in place.
    template <class C = Character>
    C& makeCharacter(const std::string& name, float maxHealth = 5.0f) {
        // Configured while inactive, as a loaded object is before its components are created.
        engine::SceneObject& object = main.createObject(name);
        object.setActive(false);
        auto& health = object.addComponent<HealthController>();
        // A fresh config for each character keeps the maximum chosen by one case from reaching
        // another.
        health.healthConfig = engine::AssetRef<const HealthConfig>(
            "health", std::make_shared<HealthConfig>(HealthConfig{maxHealth}));
        auto& character = object.addComponent<C>();
        character.healthController = &health;
        character.manaController = &object.addComponent<ManaController>();
        object.setActive(true);
        return character;
    }
};

// The table pairs the two known teams, which must change layer, id and band colour, with ids that
// must change none of them and log one error.
TEST_F(CharacterTest, SpawnJoinsTheTeamLayerAndColourOrReportsAnUnknownTeam) {
    struct Case {
        const char* team;
        int layer;
        const char* teamId;
        engine::Color band;
        bool error;
    };
    // This grey, layer 3 and the id "before" are set ahead of each spawn. A row that expects them
    // back proves the spawn left the old values alone.
    const engine::Color before{0.5f, 0.5f, 0.5f};
    const Case cases[] = {
        {GameConfig::YELLOW_ID, GameConfig::YELLOW_LAYER, "yellow", GameConfig::YELLOW_COLOR,
         false},
        {GameConfig::GREEN_ID, GameConfig::GREEN_LAYER, "green", GameConfig::GREEN_COLOR, false},
        {"blue", 3, "before", before, true},
        {"", 3, "before", before, true},
    };
    engine::SceneObject& point = main.createObject("Spawn point");
    point.transform().setPosition({4.0f, 0.5f, -2.0f});
    point.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        Character& character = makeCharacter(std::string("Fighter ") + c.team);
        character.object().setLayer(3);
        character.SetTeamId("before");
        auto& band = main.createObject("TeamBand", &character.object())
                         .addComponent<engine::SkinnedMeshRenderer>();
        band.setColor(before);
        character.teamBand = &band;
        // Capturing starts right before the spawn, so nothing logged while the character was being
        // built is counted.
        engine::ScopedLogCapture capture;
        character.Spawn(point.transform(), c.team);
        EXPECT_EQ(character.object().layer(), c.layer);
        EXPECT_EQ(character.TeamId(), c.teamId);
        EXPECT_EQ(band.color(), c.band);
        // The whole log is compared, not just searched: a good team fails on any entry at all, and
        // an unknown one fails on a second entry or on different wording.
        const std::vector<engine::LogEntry> expected =
            c.error ? std::vector<engine::LogEntry>{{engine::LogSeverity::Error,
                                                     "Для указанного ID команды не найден слой"}}
                    : std::vector<engine::LogEntry>{};
        EXPECT_EQ(capture.sink().entries(), expected);
        // Moved whatever the team.
        EXPECT_TRUE(
            engine::approxEqual(character.transform().position(), point.transform().position()));
        // The point is turned 90 degrees about Y, so a spawn that copied only the position would
        // fail here.
        EXPECT_TRUE(
            engine::approxEqual(character.transform().rotation(), point.transform().rotation()));
    }
}

TEST_F(CharacterTest, HealthReachingZeroKillsTheCharacterOnce) {
    Character& character = makeCharacter("Fighter", 5.0f);
    EXPECT_EQ(character.State(), Character::CharacterState::Placed);
    // The first frame takes the character from Placed to Alive; the damage below must hit a living
    // character.
    frames(1);
    EXPECT_EQ(character.State(), Character::CharacterState::Alive);
    std::vector<Character*> first;
    std::vector<Character*> second;
    character.OnDead.subscribe([&](Character* dead) { first.push_back(dead); });
    character.OnDead.subscribe([&](Character* dead) { second.push_back(dead); });
    // Starting from false means the check below also fails if the damage event is never raised.
    bool deadWhenDamageRaised = false;
    // The state is read inside the handler because the order matters: by the time listeners hear
    // of the damage, the zero-health reaction must already have marked the character dead.
    character.Health()->OnTakeDamage.subscribe([&] { deadWhenDamageRaised = character.IsDead(); });

    // Five points against a maximum of five land exactly on zero, the boundary that has to count
    // as death.
    character.healthController->TakeDamage(5.0f);
    EXPECT_TRUE(character.IsDead());
    EXPECT_TRUE(deadWhenDamageRaised);
    // A second hit on a dead character must not announce the death again. A repeat would leave two
    // entries in each list below.
    character.healthController->TakeDamage(5.0f);
    EXPECT_EQ(character.State(), Character::CharacterState::Dead);
    // Comparing with a one-element list checks the number of calls and the pointer passed, for
    // both subscribers.
    EXPECT_EQ(first, std::vector<Character*>{&character});
    EXPECT_EQ(second, std::vector<Character*>{&character});
}

TEST_F(CharacterTest, ADestroyedCharacterNoLongerWatchesItsHealth) {
    engine::SceneObject& object = main.createObject("Fighter");
    auto& health = object.addComponent<HealthController>();
    auto& character = object.addComponent<Character>();
    frames(1);
    // Without one subscriber here, the zero after the destruction would prove nothing.
    ASSERT_EQ(health.Health()->OnZeroHealth.size(), 1u);
    // Only the character component is destroyed; the health component stays on the object and is
    // used again below.
    runtime->destroyImmediate(character);
    EXPECT_EQ(health.Health()->OnZeroHealth.size(), 0u);
    health.TakeDamage(1000.0f);  // nothing left to call
}

TEST_F(CharacterTest, CharacterFindsItsOwnPoolsWhenTheyAreNotAuthored) {
    engine::SceneObject& object = main.createObject("Fighter");
    auto& health = object.addComponent<HealthController>();
    auto& mana = object.addComponent<ManaController>();
    auto& character = object.addComponent<Character>();
    // No references were set on this character, so it has to look up the components on its own
    // object by the end of this frame.
    frames(1);
    EXPECT_EQ(character.Health(), health.Health());
    EXPECT_EQ(character.Mana(), mana.Mana());
}

// A skeleton of named bones under `root`, returned in creation order.
std::vector<engine::SceneObject*> buildSkeleton(engine::Scene& scene, engine::SceneObject& root,
                                                const std::vector<std::string>& names) {
    std::vector<engine::SceneObject*> bones;
    engine::SceneObject* parent = &root;
    for (const std::string& name : names) {
        bones.push_back(&scene.createObject(name, parent));
        // Each bone becomes the parent of the next, so the names form one chain: Hips, Spine, Head
        // gives Head under Spine under Hips.
        parent = bones.back();
    }
    return bones;
}

TEST_F(CharacterTest, BakeMeshRebindsTheSourceBonesByName) {
    Character& character = makeCharacter("Fighter");
    auto& renderer =
        main.createObject("Body", &character.object()).addComponent<engine::SkinnedMeshRenderer>();
    character.skinnedMeshRenderer = &renderer;
    const auto own = buildSkeleton(main, character.object(), {"Hips", "Spine", "Head"});
    own[1]->setActive(false);  // inactive bones still match

    engine::SceneObject& sourceRoot = main.createObject("Skin");
    // The order differs from the character's own, and it has no Tail, so matching by index instead
    // of by name would give wrong bones.
    const auto sourceBones = buildSkeleton(main, sourceRoot, {"Head", "Spine", "Tail", "Hips"});
    auto& source = sourceRoot.addComponent<engine::SkinnedMeshRenderer>();
    auto mesh = std::make_shared<engine::Mesh>();
    source.setSharedMesh(mesh);
    source.setBones({sourceBones[0], sourceBones[1], sourceBones[2], sourceBones[3]});

    character.BakeMesh(&source);
    EXPECT_EQ(renderer.sharedMesh().get(), mesh.get());
    // The result keeps the source's order because skin weights refer to bones by index. Head maps
    // to own[2], Spine to own[1], Tail to null and Hips to own[0]. Dropping the unmatched Tail
    // would move Hips from slot 3 to slot 2 and bend the wrong vertices.
    const std::vector<engine::Ref<engine::SceneObject>> expected = {own[2], own[1], nullptr,
                                                                    own[0]};
    // Stops the test on a size mismatch, before the loop could index past the end.
    ASSERT_EQ(renderer.bones().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(renderer.bones()[i].get(), expected[i].get()) << "bone " << i;
    }
}

TEST_F(CharacterTest, ThePlayerWearsTheHandsAndTheirBandAndOthersOnlyKeepTheConfiguration) {
    // The configuration's skins are templates whose prototypes live in a scene that never runs.
    engine::Scene& prototypes = runtime->createScene("Prototypes", -1, false);
    // A skin: its look's mesh on the root, its team band on a child after it.
    auto makeSkin = [&](const std::string& name, const std::shared_ptr<engine::Mesh>& mesh,
                        const std::shared_ptr<engine::Mesh>& bandMesh) {
        engine::SceneObject& root = prototypes.createObject(name);
        engine::SceneObject& head = prototypes.createObject("Head", &root);
        auto& skin = root.addComponent<engine::SkinnedMeshRenderer>();
        skin.setSharedMesh(mesh);
        // Look and band are both bound to the prototype's Head, which lets the end of the test
        // tell whether they were moved to the wearer's.
        skin.setBones({&head});
        auto& band = prototypes.createObject(CharacterConfig::TEAM_BAND, &root)
                         .addComponent<engine::SkinnedMeshRenderer>();
        band.setSharedMesh(bandMesh);
        band.setBones({&head});
        return engine::TemplateRef(name, std::make_shared<engine::ObjectTemplate>(name, root));
    };
    const auto bodyMesh = std::make_shared<engine::Mesh>();
    const auto handsMesh = std::make_shared<engine::Mesh>();
    const auto bodyBand = std::make_shared<engine::Mesh>();
    const auto handsBand = std::make_shared<engine::Mesh>();
    auto config = std::make_shared<CharacterConfig>();
    config->skin = makeSkin("Body", bodyMesh, bodyBand);
    config->skinHands = makeSkin("Hands", handsMesh, handsBand);
    const engine::AssetRef<const CharacterConfig> configRef("Configs/Mage", config);
    // Four separate meshes make any mix-up between body and hands, or between look and band, show
    // as a wrong pointer.
    EXPECT_EQ(config->Skin()->sharedMesh(), bodyMesh);
    EXPECT_EQ(config->SkinBand()->sharedMesh(), bodyBand);
    EXPECT_EQ(config->Hands()->sharedMesh(), handsMesh);
    EXPECT_EQ(config->HandsBand()->sharedMesh(), handsBand);

    struct Case {
        bool player;
        const engine::Mesh* worn;
        const engine::Mesh* band;
    };
    for (const Case c :
         {Case{true, handsMesh.get(), handsBand.get()}, Case{false, nullptr, nullptr}}) {
        SCOPED_TRACE(c.player);
        // Player converts to its base here, so both branches give one Character reference and the
        // rest of the loop treats them alike.
        Character& character = c.player ? makeCharacter<Player>("Player") : makeCharacter("Bot");
        auto& renderer = character.object().addComponent<engine::SkinnedMeshRenderer>();
        character.skinnedMeshRenderer = &renderer;
        auto& band = main.createObject("Band", &character.object())
                         .addComponent<engine::SkinnedMeshRenderer>();
        character.teamBand = &band;
        // This bone shares its name with the skin's and has to exist before SetCharacter, which
        // rebinds by name.
        engine::SceneObject& head = main.createObject("Head", &character.object());
        character.SetCharacter(configRef);
        EXPECT_EQ(character.config().get(), config.get());
        // The bot's renderers were given no mesh and must still have none, though it has stored
        // the same configuration.
        EXPECT_EQ(renderer.sharedMesh().get(), c.worn);
        EXPECT_EQ(band.sharedMesh().get(), c.band);
        if (c.player) {
            ASSERT_EQ(renderer.bones().size(), 1u);
            EXPECT_EQ(renderer.bones()[0].get(), &head);
            ASSERT_EQ(band.bones().size(), 1u);
            EXPECT_EQ(band.bones()[0].get(), &head);
        }
    }
}

TEST_F(CharacterTest, ACopiedCharacterPointsAtItsOwnParts) {
    setUpGame();
    Character& original = makeCharacter("Fighter");
    frames(1);
    engine::SceneObject* copy = runtime->instantiate(original.object());
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->getComponent<Character>();
    ASSERT_NE(copied, nullptr);
    // The references must be redirected to the copy's own components instead of still pointing
    // into the original.
    EXPECT_EQ(copied->healthController.get(), copy->getComponent<HealthController>());
    EXPECT_EQ(copied->manaController.get(), copy->getComponent<ManaController>());
    frames(1);
    // A hundred points far exceed the helper's default maximum of five. If the copy still shared
    // the original's health, the hit would land there and the last check would fail.
    copied->healthController->TakeDamage(100.0f);
    EXPECT_TRUE(copied->IsDead());
    EXPECT_FALSE(original.IsDead());
}

}  // namespace
