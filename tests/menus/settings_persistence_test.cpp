/*
 * Checks that player settings survive a restart, and that changing one reaches what is running.
 * The fixture gives each test a settings folder of its own, and its reopen() stands in for a
 * restart by dropping the Localizator's state and opening the same folder again. The tests go
 * through the selectors and sliders the menus use, then look at the reopened store, the labels,
 * the camera or the log. The settings store, the Localizator, the interface scale and the
 * renderer's default are reached through static calls, so the order of resets and reads inside a
 * test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <variant>

#include "../motion/motion_fixture.hpp"
#include "battle/battle_config.hpp"
#include "engine/content/object_template.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/settings/settings.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_screen.hpp"
#include "game/game_setup.hpp"
#include "localisation/ingoing_text.hpp"
#include "localisation/localizator.hpp"
#include "localisation/localize_ui_text.hpp"
#include "localisation/localized_labels.hpp"
#include "menus/settings/difficulty_selector.hpp"
#include "menus/settings/language_selector.hpp"
#include "menus/settings/quality_selector.hpp"
#include "menus/settings/setting_slider.hpp"

namespace arena::testing {
namespace {

using engine::SystemLanguage;
using Setting = SettingSlider::Setting;

// The settings as a player leaves them: saved in a user folder, read back by a fresh process.
class SettingsPersistenceTest : public MotionTest {
  protected:
    // The folder is emptied before it is opened, so files left by a run that stopped early cannot
    // pass for a player's choices. The test's name is available here because GoogleTest builds the
    // fixture while that test is current.
    SettingsPersistenceTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("arena-menus-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        engine::Settings::open(folder);
    }
    ~SettingsPersistenceTest() override { std::filesystem::remove_all(folder); }
    // What a new process finds: class-level state gone, the store read from its file.
    void reopen() {
        // Must come before any language is asked for again: otherwise the language held in memory
        // could answer, and the file would not be put to the test.
        Localizator::reset();
        engine::Settings::open(folder);
    }
    // Makes a label as a scene would hold it. The text is set before LocalizeUIText is added, so
    // the bracketed key is already there when that component first looks at it. The scene object
    // owns the text; the caller only borrows it.
    engine::Text& label(const std::string& text) {
        engine::SceneObject& object = scene().createObject("Label");
        auto& made = object.addComponent<engine::Text>();
        made.setText(text);
        object.addComponent<LocalizeUIText>();
        return made;
    }

    std::filesystem::path folder;
    // Built before the constructor's body runs, so errors logged while the store is first opened
    // are counted too.
    engine::ScopedLogCapture capture;
};

TEST_F(SettingsPersistenceTest, EachNumberComesBackAfterARestart) {
    const struct {
        Setting setting;
        float stored;
    } cases[] = {
        {Setting::InterfaceScale, 1.25f},
        {Setting::MouseSensitivity, 2.5f},
        {Setting::PadSensitivity, 0.4f},
        {Setting::FieldOfView, 95.0f},
    };
    for (const auto& c : cases) {
        // Read before anything is stored, to show that a missing key gives the range's fallback.
        EXPECT_EQ(SettingSlider::Stored(c.setting), SettingSlider::RangeOf(c.setting).fallback)
            << SettingSlider::RangeOf(c.setting).key << " on a fresh install";
        SettingSlider::Store(c.setting, c.stored);
    }
    // The test makes no save of its own: storing through the slider has to be enough for the
    // values to be found again.
    reopen();
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(SettingSlider::Stored(c.setting), c.stored)
            << SettingSlider::RangeOf(c.setting).key;
    }
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 0u);
}

TEST_F(SettingsPersistenceTest, ABadStoredNumberGivesTheDefaultOrTheNearestEnd) {
    using Raw = std::variant<float, std::string>;
    // A number out of range goes to the nearest end: 40 reads as 1.5 and -2 as 0.75 for the
    // interface scale. What has no usable nearest end gives the default instead: NaN, text, and
    // infinity too, which reads as 1.0 and not as the upper end 1.5.
    const struct {
        Setting setting;
        Raw raw;
        float read;
    } cases[] = {
        {Setting::InterfaceScale, std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {Setting::InterfaceScale, std::numeric_limits<float>::infinity(), 1.0f},
        {Setting::InterfaceScale, 40.0f, 1.5f},
        {Setting::InterfaceScale, -2.0f, 0.75f},
        {Setting::FieldOfView, std::string("wide"), 70.0f},
        {Setting::FieldOfView, 1000.0f, 110.0f},
        {Setting::MouseSensitivity, 0.0f, 0.1f},
        {Setting::PadSensitivity, std::string(""), 1.0f},
    };
    for (const auto& c : cases) {
        const char* key = SettingSlider::RangeOf(c.setting).key;
        // Fetched afresh for each case, since reopen() at the end of the previous one replaced the
        // store.
        engine::SettingsStore& store = engine::Settings::instance();
        if (const float* number = std::get_if<float>(&c.raw)) {
            store.setFloat(key, *number);
        } else {
            store.setString(key, std::get<std::string>(c.raw));
        }
        // The raw value bypasses SettingSlider, so the test saves it itself before reopening.
        store.save();
        reopen();  // the store is another one from here
        EXPECT_FLOAT_EQ(SettingSlider::Stored(c.setting), c.read) << key;
        engine::Settings::instance().deleteKey(key);
    }
    // Storing keeps to the range too, so the game never reads its own value as bad.
    SettingSlider::Store(Setting::FieldOfView, 500.0f);
    // Read straight from the store: Stored() would bring 500 down to 110 on reading and hide a
    // value written out of range.
    EXPECT_FLOAT_EQ(engine::Settings::instance().getFloat("field_of_view", 0.0f), 110.0f);
}

TEST_F(SettingsPersistenceTest, TheInterfaceScaleReachesTheScreenAtOnceAndAtTheNextStart) {
    SettingSlider::Store(Setting::InterfaceScale, 1.4f);
    EXPECT_FLOAT_EQ(engine::UiScreen::userScale(), 1.4f);
    // Clears the scale that Store() applied a moment ago, so the 1.4 seen below can only come from
    // setUpGame() reading the reopened store.
    engine::UiScreen::reset();
    reopen();
    setUpGame();
    EXPECT_FLOAT_EQ(engine::UiScreen::userScale(), 1.4f);
}

TEST_F(SettingsPersistenceTest, TheLookAndTheFieldOfViewReachTheRunningPlayer) {
    makeFloor();
    Body body = makeBody();
    auto& look = body.object->addComponent<RigidbodyFirstPersonController>();
    look.characterInputController = body.input;
    look.groundChecker = body.ground;
    look.cam = body.pivot;
    look.viewCamera = body.camera;
    settle();
    std::vector<engine::Vector2> turns;
    // Subscribed once the body has settled, so the first turn recorded belongs to the scripted
    // mouse move.
    body.input->InputController()->OnCameraMove.subscribe(
        [&turns](engine::Vector2 turn) { turns.push_back(turn); });

    SettingSlider::Store(Setting::FieldOfView, 90.0f);
    // No frame runs between storing and checking: the camera has to follow at once.
    EXPECT_FLOAT_EQ(body.camera->fieldOfView(), 90.0f);
    SettingSlider::Store(Setting::MouseSensitivity, 2.0f);
    play(engine::InputScript().mouseMoveBy({10.0f, 0.0f}), 2);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(turns.empty());
    // The keyboard-and-mouse controller's own 0.2, times the player's 2.
    EXPECT_FLOAT_EQ(turns.front().x, 4.0f);
}

TEST_F(SettingsPersistenceTest, TheLanguageComesBackAfterARestartAndABadOneIsForgotten) {
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::English);
    Localizator::SetPlayerLanguage(SystemLanguage::French);
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::French);
    reopen();
    EXPECT_EQ(Localizator::GetString("settings_title"), "Paramètres");

    // The command line's --language still wins over the stored choice.
    engine::Device::setLanguageOverride(SystemLanguage::Korean);
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::Korean);
    // Lifts the override, which would otherwise win over the stored words tried next.
    engine::Device::setLanguageOverride(std::nullopt);

    // One word names no language; the other is a SystemLanguage value the game still refuses. Both
    // must end the same way.
    for (const char* stored : {"Klingon", "Turkish"}) {
        engine::Settings::instance().setString(Localizator::PLAYER_LANGUAGE_KEY, stored);
        engine::Settings::instance().save();
        reopen();
        // Cleared after reopening, so the single error counted is the one raised by asking for the
        // language.
        capture.sink().clear();
        EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::English) << stored;
        EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u) << stored;
    }
    capture.sink().clear();
    Localizator::SetPlayerLanguage(SystemLanguage::Turkish);
    EXPECT_EQ(capture.sink().count(engine::LogSeverity::Error), 1u);
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::English);
}

TEST_F(SettingsPersistenceTest, ANewLanguageRelabelsWhatIsShownButNotWhatAViewRewrote) {
    engine::Text& title = label("[settings_title]!");
    engine::Text& rewritten = label("[settings_back]");
    engine::Text& plain = label("Arena");
    frames(1);
    EXPECT_EQ(title.text(), "Settings!");
    // Changed after the first localisation, as a view showing a live value would do. The language
    // change must notice the text is no longer its own and leave it.
    rewritten.setText("3 coins");
    LanguageSelector::Choices();  // the tables are loaded
    int raised = 0;
    Localizator::onLanguageChanged().subscribe([&raised] { ++raised; });
    Localizator::SetPlayerLanguage(SystemLanguage::German);
    EXPECT_EQ(title.text(), "Einstellungen!");
    EXPECT_EQ(rewritten.text(), "3 coins");
    EXPECT_EQ(plain.text(), "Arena");
    EXPECT_EQ(raised, 1);
    // Formatted labels follow too.
    engine::SceneObject& round = scene().createObject("Round");
    auto& roundLabel = round.addComponent<engine::Text>();
    auto& number = round.addComponent<IngoingText>();
    number.text = "3";
    auto& format = round.addComponent<FormatedLocalizeKey>();
    format.key = "round_title";
    format.formatInputs.emplace_back(&number);
    frames(1);
    EXPECT_EQ(roundLabel.text(), "Runde 3");
    Localizator::SetPlayerLanguage(SystemLanguage::English);
    // Checked without running a frame, so the formatted label is rebuilt by the language change
    // itself.
    EXPECT_EQ(roundLabel.text(), "Round 3");
    EXPECT_EQ(title.text(), "Settings!");

    // Labels that are gone are swept, so a long run of scenes keeps the list short.
    runtime->destroyImmediate(title.object());
    Localizator::SetPlayerLanguage(SystemLanguage::Russian);
    // The rewritten and plain labels still exist but are no longer listed, and neither is the
    // formatted one, which is also alive.
    EXPECT_EQ(LocalizedLabels::size(), 0u);
}

TEST_F(SettingsPersistenceTest, TheSelectorStepsRoundTheConfiguredLanguages) {
    const std::vector<SystemLanguage> choices = LanguageSelector::Choices();
    ASSERT_EQ(choices.size(), 10u);
    EXPECT_EQ(choices.front(), SystemLanguage::English);
    // English is current and first, so one step back wraps to the last of the ten.
    EXPECT_EQ(LanguageSelector::Neighbour(-1), choices.back());
    EXPECT_EQ(LanguageSelector::Neighbour(1), choices[1]);
    EXPECT_EQ(LanguageSelector::NameOf(SystemLanguage::Japanese), "日本語");
    EXPECT_EQ(LanguageSelector::NameOf(SystemLanguage::Russian), "Русский");
    Localizator::SetPlayerLanguage(choices.back());
    EXPECT_EQ(LanguageSelector::Neighbour(1), choices.front());
}

// The graphics row starts from what the window picked for its renderer, stores each step under the
// window's own setting and names the level in the player's language.
TEST_F(SettingsPersistenceTest, TheGraphicsRowStepsFromTheRenderersDefaultAndIsSaved) {
    using engine::QualityLevel;
    using engine::RenderQuality;
    RenderQuality::setMachineDefault(QualityLevel::Low);  // as on a software renderer
    engine::SceneObject& row = scene().createObject("GraphicsRow");
    auto& name = scene().createObject("Name", &row).addComponent<engine::Text>();
    auto& selector = row.addComponent<QualitySelector>();
    selector.nameLabel = &name;
    frames(1);
    EXPECT_EQ(name.text(), "Low");
    selector.Next();
    EXPECT_EQ(engine::Settings::instance().getString(RenderQuality::SETTING_KEY, ""), "medium");
    EXPECT_EQ(name.text(), "Medium");
    selector.Next();
    selector.Next();  // round to the start
    EXPECT_EQ(name.text(), "Low");
    // From Low one step back wraps to High, which is the "Hoch" expected below.
    selector.Previous();
    LanguageSelector::Choices();  // the tables are loaded
    Localizator::SetPlayerLanguage(SystemLanguage::German);
    EXPECT_EQ(name.text(), "Hoch");
    reopen();
    EXPECT_EQ(RenderQuality::chosen(), QualityLevel::High);

    // A stored word the game does not know counts as the renderer's default.
    engine::Settings::instance().setString(RenderQuality::SETTING_KEY, "ultra");
    EXPECT_EQ(RenderQuality::chosen(), QualityLevel::Low);
    EXPECT_EQ(QualitySelector::Neighbour(1), QualityLevel::Medium);
    // This default is static and the fixture does not restore it, so it is set here for the tests
    // that follow. The checks above are non-fatal, so a failed one does not skip this line.
    RenderQuality::setMachineDefault(QualityLevel::High);
}

// The menu's difficulty row: before any choice the battle settings' level, easy for a first
// battle; each step stored at once under the bots' skill, which the arena's bots then play; the
// level named in the player's language.
TEST_F(SettingsPersistenceTest, TheDifficultyRowStartsEasyAndStoresEachStep) {
    auto settings = resources->loadConfig<BattleConfig>("Configs/BattleConfig");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->BotSkill(), 0);
    const auto menu = resources->loadTemplate("Templates/Windows/MainMenu");
    ASSERT_NE(menu, nullptr);
    engine::SceneObject* window = menu->instantiateInto(scene());
    ASSERT_NE(window, nullptr);
    auto* selector = window->getComponentInChildren<DifficultySelector>();
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(selector->previousButton.get(), nullptr);
    ASSERT_NE(selector->nextButton.get(), nullptr);
    ASSERT_NE(selector->nameLabel.get(), nullptr);
    EXPECT_EQ(selector->battleConfig.path(), "Configs/BattleConfig");
    frames(1);
    const engine::Text& name = *selector->nameLabel;
    EXPECT_EQ(name.text(), "Easy");
    // Showing the default must not store it: the key appears only once the player steps.
    EXPECT_FALSE(engine::Settings::instance().hasKey(BattleConfig::BOT_SKILL_KEY));

    selector->nextButton->press();
    EXPECT_EQ(name.text(), "Normal");
    EXPECT_EQ(engine::Settings::instance().getInt(BattleConfig::BOT_SKILL_KEY, -1), 1);
    // Normal to Easy, then round to Hard, which is stored as 2.
    selector->Previous();
    selector->Previous();  // round to the end
    EXPECT_EQ(name.text(), "Hard");
    LanguageSelector::Choices();  // the tables are loaded
    Localizator::SetPlayerLanguage(SystemLanguage::German);
    EXPECT_EQ(name.text(), "Schwer");
    reopen();
    // ChosenBotSkill() takes the player's stored level, while BotSkill() remains the configured 0,
    // so the two differ here.
    EXPECT_EQ(settings->ChosenBotSkill(), 2);

    // A stored level the game does not have counts as none chosen.
    for (const int bad : {3, -1}) {
        // The levels run from 0 to 2, so these are the first values past either end.
        engine::Settings::instance().setInt(BattleConfig::BOT_SKILL_KEY, bad);
        EXPECT_EQ(settings->ChosenBotSkill(), settings->BotSkill()) << bad;
    }
    engine::Settings::instance().setString(BattleConfig::BOT_SKILL_KEY, "hard");
    EXPECT_EQ(settings->ChosenBotSkill(), settings->BotSkill());
    BattleConfig::ChooseBotSkill(5);  // refused
    // The earlier text is still there, which shows the refused 5 wrote nothing.
    EXPECT_EQ(engine::Settings::instance().getString(BattleConfig::BOT_SKILL_KEY, ""), "hard");
}

}  // namespace
}  // namespace arena::testing
