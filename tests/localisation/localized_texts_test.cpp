/*
 * Checks localisation from plain string helpers up to scene components: case changes, numbered
 * placeholders, labels that replace bracketed keys, and formatted keys fed by other components.
 * The first two tests run tables of cases through plain functions. The others share a fixture that
 * registers a small text table, build components on scene objects and run frames before reading
 * what the label shows. Where a component needs settings, its object stays inactive until they are
 * in place and is activated last.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "localisation/ingoing_text.hpp"
#include "localisation/localize_ui_text.hpp"
#include "localisation/text_case.hpp"
#include "localisation/text_format.hpp"
#include "localisation_fixture.hpp"

namespace {

using localisation_testing::LocalisationTest;

// One code point maps to one code point, so 'ß' stays as it is in "STRAßE" instead of growing to
// two letters, and dotless 'ı' rises to plain 'I'. Capitalize raises the first code point and
// lowers the rest, which is why "ÉLAN ça Ñandú" becomes "Élan ça ñandú". Scripts without case and
// the empty string come back unchanged.
TEST(TextCaseTest, ChangesCaseCodePointByCodePoint) {
    const struct {
        const char* text;
        const char* upper;
        const char* capitalized;
    } cases[] = {
        {"привет, мир! ёжик", "ПРИВЕТ, МИР! ЁЖИК", "Привет, мир! ёжик"},
        {"ÉLAN ça Ñandú ŒUVRE straße", "ÉLAN ÇA ÑANDÚ ŒUVRE STRAßE", "Élan ça ñandú œuvre straße"},
        {"ÇOK GÜZEL ıi", "ÇOK GÜZEL II", "Çok güzel ıi"},
        {"ελληνικά", "ΕΛΛΗΝΙΚΆ", "Ελληνικά"},
        {"开始游戏 ゲーム 게임 시작", "开始游戏 ゲーム 게임 시작", "开始游戏 ゲーム 게임 시작"},
        {"a", "A", "A"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCase::ToUpper(c.text), c.upper) << c.text;
        EXPECT_EQ(TextCase::Capitalize(c.text), c.capitalized) << c.text;
    }
    // Dotted capital 'İ' lowers to a plain 'i' without a combining dot, which keeps the mapping
    // one to one.
    EXPECT_EQ(TextCase::ToLower("ПРИВЕТ ÀÉÎ İ"), "привет àéî i");
}

// A fault raises the flag but does not stop the filling: "{x} and {0}" keeps "{x}" and still puts
// in "Anna". With two arguments only 0 and 1 are valid, so {2} stays as written. Doubled braces
// are an escape and no fault, while a lone brace is one. The very long index is too large for a
// 64-bit integer and must be treated like any other index out of range.
TEST(TextFormatTest, FillsNumberedPlaceholdersAndLeavesFaultsAsWritten) {
    const std::vector<std::string> arguments = {"Anna", "3"};
    const struct {
        const char* format;
        const char* result;
        bool faulty;
    } cases[] = {
        {"{0} won {1} rounds", "Anna won 3 rounds", false},
        {"{1}{1}{0}", "33Anna", false},
        {"no placeholders", "no placeholders", false},
        {"{{0}} is literal", "{0} is literal", false},
        {"{2} is beyond", "{2} is beyond", true},
        {"open { brace", "open { brace", true},
        {"{x} and {0}", "{x} and Anna", true},
        {"{", "{", true},
        {"}", "}", true},
        {"{99999999999999999999999}", "{99999999999999999999999}", true},
        {"{0", "{0", true},
    };
    for (const auto& c : cases) {
        // Starts as false for each case, so a flag raised by one format cannot pass for the next
        // one's.
        bool faulty = false;
        EXPECT_EQ(FormatNumbered(c.format, arguments, faulty), c.result) << c.format;
        EXPECT_EQ(faulty, c.faulty) << c.format;
    }
}

class LocalizedTextsTest : public LocalisationTest {
  protected:
    // 'won' needs two values, while 'beyond' names {3}, which the two inputs used below cannot
    // fill.
    LocalizedTextsTest() {
        table("loc", mainTable("<Line text='play'><en>PLAY the Game</en><ru>ИГРАТЬ</ru></Line>"
                               "<Line text='now'><en>NOW</en><ru>СЕЙЧАС</ru></Line>"
                               "<Line text='won'><en>{0} won {1} coins</en></Line>"
                               "<Line text='coins'><en>gold</en></Line>"
                               "<Line text='plain'><en>Just text</en></Line>"
                               "<Line text='beyond'><en>{0} and {3}</en></Line>"));
    }
    // The object is inactive while the component is added, so the text and both flags are set
    // before it can run; activating it at the end lets it start.
    engine::Text& label(const std::string& text, bool upper, bool first) {
        engine::SceneObject& object = main.createObject("Label");
        object.setActive(false);
        auto& made = object.addComponent<engine::Text>();
        made.setText(text);
        auto& localize = object.addComponent<LocalizeUIText>();
        localize.upperText = upper;
        localize.firstToUpper = first;
        object.setActive(true);
        return made;
    }
};

// The flags work on the whole localised string, not on each key: "[play] [now]" first becomes
// "PLAY the Game NOW", and firstToUpper turns that into "Play the game now". With both flags set,
// firstToUpper wins. Text without brackets still has its case changed, and an unknown key shows
// the not-found message, uppercased like other text.
TEST_F(LocalizedTextsTest, LabelsLocaliseOnceWithTheirCaseFlags) {
    const struct {
        const char* text;
        bool upper;
        bool first;
        std::string shown;
    } cases[] = {
        {"[play] [now]", false, true, "Play the game now"},
        {"[play] [now]", true, true, "Play the game now"},
        {"[play] [now]", true, false, "PLAY THE GAME NOW"},
        {"[play] - [now]", false, false, "PLAY the Game - NOW"},
        {"no Brackets", false, false, "no Brackets"},
        {"no Brackets", false, true, "No brackets"},
        {"no Brackets", true, false, "NO BRACKETS"},
        {"[gone]", true, false, "STRING 'GONE' NOT FOUND (DL: TRUE)"},
        {"", false, true, ""},
    };
    // The labels are all made before the single frame, so that one frame has to serve the whole
    // set; results are matched to cases by index.
    std::vector<engine::Text*> labels;
    for (const auto& c : cases) {
        labels.push_back(&label(c.text, c.upper, c.first));
    }
    frames(1);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->text(), cases[i].shown) << cases[i].text;
        EXPECT_EQ(labels[i]->object().getComponent<LocalizeUIText>(), nullptr);
    }
    // Removed after its one run: a later change of the label stays.
    labels[0]->setText("[now]");
    // Two more frames would give a leftover component the chance to translate the label again; the
    // raw "[now]" shows that none did.
    frames(2);
    EXPECT_EQ(labels[0]->text(), "[now]");
}

TEST_F(LocalizedTextsTest, ALabelInRussianUpperCasesCyrillic) {
    // The language must be in force by the time the label localises, since it does so only once.
    engine::Device::setLanguageOverride(engine::SystemLanguage::Russian);
    engine::Text& shown = label("[play]: [now]", true, false);
    frames(1);
    EXPECT_EQ(shown.text(), "ИГРАТЬ: СЕЙЧАС");
}

TEST_F(LocalizedTextsTest, TheFirstLabelLoadsTheTablesAndLaterOnesFindThemLoaded) {
    int inits = 0;
    // Counts loads of the tables: two labels waiting in the same frame must cause one load, not
    // two.
    Localizator::onInitedEvent().subscribe([&] { ++inits; });
    engine::Text& first = label("[play]", false, false);
    engine::Text& second = label("[now]", false, false);
    frames(1);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(first.text(), "PLAY the Game");
    EXPECT_EQ(second.text(), "NOW");
    // Destroyed while still waiting: nothing is left subscribed.
    engine::SceneObject& object = main.createObject("Late");
    object.addComponent<engine::Text>().setText("[play]");
    runtime->destroyImmediate(object.addComponent<LocalizeUIText>());
    // Raises the event a second time. A subscription left by the destroyed component would be
    // called here.
    Localizator::Init();
    EXPECT_EQ(inits, 2);
}

// Inputs fill placeholders by position: {0} is the literal "Anna", {1} is the key "coins" looked
// up as "gold". Uppercasing covers the inserted values too. A placeholder beyond the inputs stays
// in the text and is logged, while an unknown key shows the not-found message without that error.
TEST_F(LocalizedTextsTest, FormattedKeysFillTheirPlaceholdersFromTheInputs) {
    const struct {
        const char* key;
        bool upper;
        std::string shown;
        bool error;
    } cases[] = {
        {"won", false, "Anna won gold coins", false},
        {"won", true, "ANNA WON GOLD COINS", false},
        {"plain", false, "Just text", false},
        {"beyond", false, "Anna and {3}", true},
        {"missing", false, "String 'missing' not found (dl: True)", false},
    };
    for (const auto& c : cases) {
        engine::SceneObject& object = main.createObject("Formatted");
        object.setActive(false);
        auto& shown = object.addComponent<engine::Text>();
        auto& name = object.addComponent<IngoingText>();
        name.text = "Anna";
        auto& coins = object.addComponent<IngoingLocalize>();
        coins.text = "coins";
        auto& formatted = object.addComponent<FormatedLocalizeKey>();
        formatted.key = c.key;
        formatted.isUpper = c.upper;
        formatted.formatInputs = {engine::Ref<AbstractIngoingText>(&name),
                                  engine::Ref<AbstractIngoingText>(&coins)};
        int ended = 0;
        // Added before activation so that the signal cannot be missed. It is expected exactly once
        // per case, for faulty formats and unknown keys as well.
        formatted.onEndInit.addListener([&] { ++ended; });
        // Emptied for each case, so the error count below covers this case alone.
        log().clear();
        object.setActive(true);
        frames(1);
        EXPECT_EQ(shown.text(), c.shown) << c.key;
        EXPECT_EQ(ended, 1);
        const bool named =
            log().contains(engine::LogSeverity::Error,
                           "FormatedLocalizeKey: the text of \"" + std::string(c.key) + "\"");
        EXPECT_EQ(named, c.error) << c.key;
        if (c.error) {
            EXPECT_EQ(log().count(engine::LogSeverity::Error), 1u);
        }
    }
}

}  // namespace
