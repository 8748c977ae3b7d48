/*
 * Checks how a spell selector picks, steps through and announces the current spell. A test makes
 * spells, hands them to makeSelector, usually with a vector, and runs one frame so that the start
 * phase makes the first selection. Selection events fill the vector with the views of the selected
 * spells, which the tests compare with CurrentSpell or CurrentIndex. The start selection lands
 * there too, so a test that counts events for a later step clears the vector first.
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

    // Starting from a, three steps should give b, c and then a again, so the last pass covers the
    // wrap from the end of the list.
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
    // The step goes from place 0 back to place 0, so an event here means the selector doesn't skip
    // a step that leaves the spell unchanged.
    selector.SelectNextSpell();
    EXPECT_EQ(selector.CurrentSpell(), only.get());
    EXPECT_EQ(selected.size(), 1u);
}

// Stepping goes by place in the list, so a spell listed twice ([A, A, B]) is passed like any
// other; number keys pick a place, and one past the list does nothing.
TEST_F(SpellSelectionTest, StepsAndPicksGoByPlaceEvenWhenASpellIsListedTwice) {
    enum class Step { Next, Previous, At0, At1, At2, At5 };
    struct Case {
        const char* what;
        std::vector<int> list;  // indices into the spells A, B, C
        std::vector<Step> steps;
        std::vector<std::size_t> places;  // the current place after each step
    };
    // Places follow from the start at 0 and the list's length. For [A, A, B], three Next steps
    // give 1, 2, 0, while a search for the current spell would find the first A again and never
    // get to B. In [C, C] the spell never changes, so only the place shows the step. In [A, B],
    // At2 and At5 lie past the end and leave the place at 1.
    const Case cases[] = {
        {"repeated first", {0, 0, 1}, {Step::Next, Step::Next, Step::Next}, {1, 2, 0}},
        {"repeated last", {1, 0, 0}, {Step::Next, Step::Next, Step::Next}, {1, 2, 0}},
        {"back through a repeat",
         {0, 0, 1},
         {Step::Previous, Step::Previous, Step::Previous},
         {2, 1, 0}},
        {"the same spell all along", {2, 2}, {Step::Next, Step::Next}, {1, 0}},
        {"picked by place",
         {0, 0, 1},
         {Step::At1, Step::Next, Step::At0, Step::Previous},
         {1, 2, 0, 2}},
        {"past the list", {0, 1}, {Step::At1, Step::At2, Step::At5}, {1, 1, 1}},
    };
    // Made once, so an index listed twice puts the same spell object in the list twice; the
    // pointer can't tell the two places apart and CurrentIndex has to.
    const std::vector<engine::AssetRef<const SpellConfig>> spells{makeSpell("A"), makeSpell("B"),
                                                                  makeSpell("C")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::AssetRef<const SpellConfig>> list;
        for (int i : c.list) {
            list.push_back(spells[i]);
        }
        std::vector<const SpellView*> selected;
        auto& selector = makeSelector(list, &selected);
        frames(1);
        ASSERT_EQ(selector.CurrentIndex(), 0u);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            selected.clear();
            const Step step = c.steps[i];
            switch (step) {
                case Step::Next:
                    selector.SelectNextSpell();
                    break;
                case Step::Previous:
                    selector.SelectPreviousSpell();
                    break;
                default:
                    selector.SelectSpellAt(step == Step::At0   ? 0
                                           : step == Step::At1 ? 1
                                           : step == Step::At2 ? 2
                                                               : 5);
                    break;
            }
            EXPECT_EQ(selector.CurrentIndex(), c.places[i]);
            EXPECT_EQ(selector.CurrentSpell(), list[c.places[i]].get());
            // At2 is past the end only of a two-entry list, At5 of each list in the table. Such a
            // pick raises no event, any other step exactly one.
            const bool pastTheList = (step == Step::At2 && list.size() <= 2) || step == Step::At5;
            EXPECT_EQ(selected.size(), pastTheList ? 0u : 1u);
        }
    }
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
        // Two separate spells with one id, so comparing pointers shows which of them ended up
        // current.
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
        // Set up before the selector exists, so an error logged at any point up to the end of the
        // frame is counted.
        engine::ScopedLogCapture capture;
        std::vector<const SpellView*> selected;
        auto& selector = makeSelector({}, &selected);
        if (c.madeFromTemplate) {
            auto config = std::make_shared<CharacterConfig>();
            // The prefab has a path but no loaded asset, so the path is all there is to name it
            // by. The error has to give this path, not the config's.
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
    // Inactive while it is put together, so the control becomes active only once its selector and
    // id are set.
    object.setActive(false);
    auto& button = object.addComponent<engine::Button>();
    auto& control = object.addComponent<ReviVar::Engines::RizaDed::SelectSpellButton>();
    control.spellSelector = &selector;
    control.id = "B";
    object.setActive(true);
    // The start phase selects A here; the press has to come after it to show that B replaces A.
    frames(1);
    button.press();
    EXPECT_EQ(selector.CurrentSpell()->Id(), "B");
}

}  // namespace
