/*
 * Checks how a spell selector picks its current spell and announces the pick through an event that
 * hands out the spell's view. Selectors are built over small spell lists, and a frame is run so
 * that the start phase makes the first pick. The cases then step to the next spell, pick by
 * identifier or press a button, and compare both the current spell and the collected events. The
 * list of events is cleared after the start phase where a case counts events, because the first
 * pick raises one of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/character.hpp"
#include "combat/character_config.hpp"
#include "combat_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"

namespace {

using arena::testing::CombatTest;
using arena::testing::SpellConfig;
using arena::testing::SpellView;

using SpellSelectionTest = CombatTest;

TEST_F(SpellSelectionTest, TheFirstSpellIsSelectedAtStartAndCyclingWrapsWithOneEventPerStep) {
    const auto a = makeSpell("A");
    const auto b = makeSpell("B");
    const auto c = makeSpell("C");
    std::vector<const SpellView*> selected;
    auto& selector = makeSelector({a, b, c}, &selected);
    EXPECT_EQ(selector.CurrentSpell(), nullptr);  // until the start phase
    frames(1);
    ASSERT_EQ(selector.CurrentSpell(), a.get());
    ASSERT_EQ(selected, std::vector<const SpellView*>{a->View()});

    // From A the steps reach B, then C, then wrap to A. Clearing the list before each step makes
    // the one-element comparison prove that the step raised exactly one event.
    for (const auto& expected : {b, c, a}) {
        selected.clear();
        selector.SelectNextSpell();
        EXPECT_EQ(selector.CurrentSpell(), expected.get());
        EXPECT_EQ(selected, std::vector<const SpellView*>{expected->View()});
    }
}

TEST_F(SpellSelectionTest, ASingleSpellStaysCurrentAndStillRaisesTheEvent) {
    const auto only = makeSpell("Only");
    std::vector<const SpellView*> selected;
    auto& selector = makeSelector({only}, &selected);
    frames(1);
    selected.clear();
    selector.SelectNextSpell();
    EXPECT_EQ(selector.CurrentSpell(), only.get());
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(SpellSelectionTest, SelectingByIdentifier) {
    struct Case {
        const char* id;
        const char* current;
        std::size_t events;
    };
    const Case cases[] = {
        {"B", "B", 1},
        {"Nowhere", "A", 0},
        {"b", "A", 0},        // ordinal comparison
        {"Twin", "Twin", 2},  // each of the two entries in turn; the last stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The twins share one identifier, so they are kept in variables and told apart by pointer.
        // Comparing identifiers alone would pass even if the first twin had stayed current.
        const auto twinFirst = makeSpell("Twin");
        const auto twinLast = makeSpell("Twin");
        std::vector<const SpellView*> selected;
        auto& selector =
            makeSelector({makeSpell("A"), makeSpell("B"), twinFirst, twinLast}, &selected);
        frames(1);
        selected.clear();
        selector.SelectSpell(c.id);
        EXPECT_EQ(selector.CurrentSpell()->Id(), c.current);
        EXPECT_EQ(selected.size(), c.events);
        if (std::string(c.id) == "Twin") {
            EXPECT_EQ(selector.CurrentSpell(), twinLast.get());
            EXPECT_EQ(selected,
                      (std::vector<const SpellView*>{twinFirst->View(), twinLast->View()}));
        }
    }
}

TEST_F(SpellSelectionTest, NoSpellsIsOneErrorNamingTheCharacterAndNothingIsSelected) {
    struct Case {
        const char* name;
        bool madeFromTemplate;
        const char* named;
    };
    for (const Case& c : {Case{"Authored", false, "\"Caster\""},
                          Case{"FromTemplate", true, "\"Templates/Characters/Bot\""}}) {
        SCOPED_TRACE(c.name);
        engine::ScopedLogCapture capture;
        std::vector<const SpellView*> selected;
        auto& selector = makeSelector({}, &selected);
        // The two cases differ in what the error must name: the quoted object name, or the quoted
        // template path once a character configuration with a prefab is set. This has to happen
        // before the frame below, in which the error is raised.
        if (c.madeFromTemplate) {
            auto config = std::make_shared<CharacterConfig>();
            config->characterPrefab = {"Templates/Characters/Bot", nullptr};
            selector.object().addComponent<ReviVar::Engines::RizaDed::Character>().SetCharacter(
                {"Configs/Characters/Bot", config});
        }
        frames(1);
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
        EXPECT_TRUE(capture.sink().contains(engine::LogSeverity::Error, c.named));
        EXPECT_EQ(selector.CurrentSpell(), nullptr);
        EXPECT_TRUE(selected.empty());
        selector.SelectNextSpell();  // nothing to cycle through
        EXPECT_EQ(selector.CurrentSpell(), nullptr);
    }
}

TEST_F(SpellSelectionTest, ASelectionButtonSelectsItsSpell) {
    auto& selector = makeSelector({makeSpell("A"), makeSpell("B")});
    engine::SceneObject& object = scene().createObject("Select B");
    // Inactive while the button and control are added, so that the control first becomes active
    // with its selector and identifier already set.
    object.setActive(false);
    auto& button = object.addComponent<engine::Button>();
    auto& control = object.addComponent<ReviVar::Engines::RizaDed::SelectSpellButton>();
    control.spellSelector = &selector;
    control.id = "B";
    object.setActive(true);
    frames(1);
    button.press();
    EXPECT_EQ(selector.CurrentSpell()->Id(), "B");
}

}  // namespace
