/*
 * Drives the static Localizator through the text tables and the language configuration that the
 * fixture writes, and checks the resolved languages, the strings it returns and the lines it logs.
 * Each test first writes its tables and tokens and sets the device's language, then loads them by
 * an explicit Init or by the first lookup. Localizator and engine::Device hold static state, so a
 * table changed after a load counts only from the next Init. Loops over cases clear the log where
 * a line from an earlier case could pass for the current one.
 */
#include "localisation/localizator.hpp"

#include <gtest/gtest.h>

#include "engine/settings/settings.hpp"
#include "localisation_fixture.hpp"

namespace {

using engine::SystemLanguage;
using localisation_testing::LocalisationTest;

class LocalizatorTest : public LocalisationTest {};

// The device's ChineseTraditional is first folded to Chinese, which is not among the converted
// tokens EN and RU, so the choice falls back to English. The invalid XX is reported and dropped,
// and the valid tokens around it stay in their order.
TEST_F(LocalizatorTest, LogsTheTokenDiagnosticsWordForWord) {
    tokens(R"(["EN", "XX", "RU"])");
    engine::Device::setLanguageOverride(SystemLanguage::ChineseTraditional);
    table("loc", mainTable(""));
    Localizator::Init();
    const std::vector<std::string> expected = {
        "Localizator: available_tokens (app_config.txt): EN; XX; RU; ",
        "Localizator: Language token XX is invalid!",
        "Localizator: Languages converted: English; Russian; ",
        "Localizator: Real SystemLanguage is ChineseTraditional",
        "Localizator: Safe SystemLanguage is Chinese",
        "Localizator: Default Language not loaded;",
        "Localizator: Inconsistent: Can set English",
        "Localizator: Inconsistent: DefaultLanguage is English",
    };
    // Compares the whole log, so an added, missing or reordered line fails as surely as a changed
    // word.
    EXPECT_EQ(messages(), expected);
    // The list above holds only the texts; the severity of the bad token's line has to be asked
    // for separately.
    EXPECT_TRUE(log().contains(engine::LogSeverity::Error, "Language token XX is invalid!"));
    EXPECT_EQ(Localizator::defaultLanguage, SystemLanguage::English);
    EXPECT_EQ(Localizator::DebugLanguage, SystemLanguage::English);
    EXPECT_TRUE(Localizator::DefLangLoaded);
    EXPECT_EQ(Localizator::languages,
              (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::Russian}));
}

// The three cases walk down the choice: a device language in the list is taken as it is,
// ChineseSimplified counts as the Chinese of ZH, and Turkish with only DE and FR finds neither
// itself nor English, so the first token, German, wins.
TEST_F(LocalizatorTest, TheDefaultLanguageFollowsTheDeviceWhenConfigured) {
    const struct {
        const char* tokens;
        SystemLanguage device;
        SystemLanguage chosen;
        const char* line;
    } cases[] = {
        {R"(["EN", "RU"])", SystemLanguage::Russian, SystemLanguage::Russian,
         "Localizator: Default Language is Russian"},
        {R"(["ZH"])", SystemLanguage::ChineseSimplified, SystemLanguage::Chinese,
         "Localizator: Default Language is Chinese"},
        {R"(["DE", "FR"])", SystemLanguage::Turkish, SystemLanguage::German,
         "Localizator: Inconsistent: Can't set English, get first"},
    };
    table("loc", mainTable(""));
    for (const auto& c : cases) {
        tokens(c.tokens);
        engine::Device::setLanguageOverride(c.device);
        // Without this a line logged for an earlier case could satisfy the check of a later one.
        log().clear();
        Localizator::Init();
        EXPECT_EQ(Localizator::defaultLanguage, c.chosen) << c.tokens;
        EXPECT_TRUE(log().contains(c.line)) << c.tokens;
        EXPECT_TRUE(Localizator::DefLangLoaded);
    }
}

// A missing app_config.json costs only the default language. The tables load all the same, and a
// lookup still finds its text while defaultLanguage is Unknown.
TEST_F(LocalizatorTest, WithoutTheConfigurationTheDefaultLanguageIsUnknown) {
    std::filesystem::remove(root / "packaged" / "app_config.json");
    table("loc", mainTable("<Line text='hi'><en>Hello</en></Line>"));
    Localizator::Init();
    EXPECT_EQ(Localizator::defaultLanguage, SystemLanguage::Unknown);
    EXPECT_FALSE(Localizator::DefLangLoaded);
    EXPECT_TRUE(
        log().contains(engine::LogSeverity::Error, "Localizator: Can't load default language!"));
    EXPECT_TRUE(log().contains(engine::LogSeverity::Error, "Localizator: cannot read"))
        << ::testing::PrintToString(messages());
    EXPECT_EQ(Localizator::GetString("hi"), "Hello");
    EXPECT_EQ(Localizator::GetString("bye"), notFound("bye", false));
}

TEST_F(LocalizatorTest, ABadLanguageListCountsAsNoConfiguration) {
    // A JSON string in place of an array, an array whose single token is invalid, and an empty
    // array all end alike: no token is usable, so there is not even a first one to fall back to.
    for (const char* list : {R"("EN")", R"(["XX"])", R"([])"}) {
        tokens(list);
        log().clear();
        Localizator::Init();
        EXPECT_EQ(Localizator::defaultLanguage, SystemLanguage::Unknown) << list;
        EXPECT_TRUE(log().contains("Localizator: Can't load default language!")) << list;
    }
}

// There is no Init inside the loop, so GetString has to read the device's language at each lookup
// and not keep the one it was loaded with. A language the key lacks gives the key's English text,
// and ChineseTraditional reads the zh column.
TEST_F(LocalizatorTest, ThePlayerReadsTheDeviceLanguageOrEnglish) {
    table("loc", mainTable("<Line text='play'><en>Play</en><pt>Jogar</pt><zh>开始</zh></Line>"
                           "<Line text='only_en'><en>Only</en></Line>"));
    const struct {
        SystemLanguage device;
        const char* play;
    } cases[] = {
        {SystemLanguage::Portuguese, "Jogar"},
        {SystemLanguage::Turkish, "Play"},
        {SystemLanguage::ChineseTraditional, "开始"},
        {SystemLanguage::German, "Play"},  // German is a language of the game, but not of this key
    };
    for (const auto& c : cases) {
        engine::Device::setLanguageOverride(c.device);
        EXPECT_EQ(Localizator::GetString("play"), c.play);
        EXPECT_EQ(Localizator::GetString("only_en"), "Only");
    }
}

// HasString without a language asks whether the key exists at all, with one whether that column is
// filled. Here the key has only Russian, so a request for German finds neither German nor English
// and gets the not-found text, which is also logged as an error.
TEST_F(LocalizatorTest, AKeyWithoutTheLanguagesLookedUpGivesTheNotFoundText) {
    table("loc", mainTable("<Line text='ru_only'><ru>Только</ru></Line>"));
    EXPECT_TRUE(Localizator::HasString("ru_only"));
    EXPECT_FALSE(Localizator::HasString("ru_only", SystemLanguage::German));
    EXPECT_EQ(Localizator::GetString("ru_only", SystemLanguage::German), notFound("ru_only"));
    EXPECT_EQ(Localizator::GetString("ru_only", SystemLanguage::Russian), "Только");
    EXPECT_TRUE(log().contains(engine::LogSeverity::Error, "Localizator: " + notFound("ru_only")));
}

// Within one table the later entry wins: the second 'dup' line replaces the first, and the second
// en of 'twice' gives "new". Between tables the earlier one wins, language by language: 'shared'
// keeps its English from loc and gains only the German of user_loc, and 'extra' keeps user_loc's
// "added" over the "late" of fake_update_loc.
TEST_F(LocalizatorTest, LinesAreReadAsTheTablesSay) {
    table("loc", mainTable("<Line text='dup'><en>first</en></Line>"
                           "<Line text='empty'><en></en><de/></Line>"
                           "<Line text='amp'><en>Tom &amp; Jerry</en></Line>"
                           "<Line text='space'><en>  two  spaces </en></Line>"
                           "<Line text='twice'><en>old</en><en>new</en><xx>ignored</xx></Line>"
                           "<Line text='dup'><en>second</en></Line>"
                           "<Line text='shared'><en>main</en></Line>"));
    table("user_loc",
          "<body><Text><Line text='shared'><en>user</en><de>Benutzer</de></Line>"
          "<Line text='extra'><en>added</en></Line></Text></body>");
    table("fake_update_loc",
          "<body><Text><Line text='extra'><en>late</en></Line>"
          "<Line text='update'><ru>обновление</ru></Line></Text></body>");
    // An empty element gives the key itself as its text, entities stay escaped as written, and
    // spaces are neither trimmed nor merged. The unknown tag xx is skipped without spoiling its
    // line.
    const struct {
        const char* key;
        SystemLanguage language;
        const char* text;
    } cases[] = {
        {"dup", SystemLanguage::English, "second"},
        {"empty", SystemLanguage::English, "empty"},
        {"empty", SystemLanguage::German, "empty"},
        {"amp", SystemLanguage::English, "Tom &amp; Jerry"},
        {"space", SystemLanguage::English, "  two  spaces "},
        {"twice", SystemLanguage::English, "new"},
        {"shared", SystemLanguage::English, "main"},
        {"shared", SystemLanguage::German, "Benutzer"},
        {"extra", SystemLanguage::English, "added"},
        {"update", SystemLanguage::Russian, "обновление"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Localizator::GetString(c.key, c.language), c.text) << c.key;
    }
}

// Loading is all or nothing. In the last two cases the main table is sound and only user_loc is
// broken, yet GetStrings is empty and 'a' from the main table is not found either. The message
// names the table at fault; the first case checks only its beginning.
TEST_F(LocalizatorTest, ABrokenTableLoadsNothing) {
    const struct {
        const char* main;
        const char* extra;
        const char* says;
    } cases[] = {
        {"<body><Languages><English tag='en'/></Languages><Text><Line text='a'><en>A</en>"
         "</Text></body>",
         nullptr, "Localizator: Can't load loc file! (loc: "},
        {"<body><Text><Line text='a'><en>A</en></Line></Text></body>", nullptr,
         "Localizator: Can't load loc file! (loc: <body> has no <Languages>)"},
        {"<body><Languages><Klingon tag='tlh'/></Languages><Text/></body>", nullptr,
         "Localizator: Can't load loc file! (loc: <Klingon> in <Languages> is not a language)"},
        {"<body><Languages><English tag='en'/></Languages><Text><Line text='a'><en>A</en></Line>"
         "</Text></body>",
         "<body><Line/></body>",
         "Localizator: Can't load loc file! (user_loc: <body> has no <Text>)"},
        {"<body><Languages><English tag='en'/></Languages><Text><Line text='a'><en>A</en></Line>"
         "</Text></body>",
         "<body><Text><Line><en>x</en></Line></Text></body>",
         "Localizator: Can't load loc file! (user_loc: a <Line> has no text attribute)"},
    };
    for (const auto& c : cases) {
        table("loc", c.main);
        // The file outlives a pass of the loop, so it is removed to keep a case without an extra
        // table from reading the one of another case.
        std::filesystem::remove(root / "content" / "resources" / "user_loc.xml");
        if (c.extra) {
            table("user_loc", c.extra);
        }
        log().clear();
        Localizator::Init();
        EXPECT_TRUE(Localizator::GetStrings().empty()) << c.says;
        EXPECT_TRUE(log().contains(engine::LogSeverity::Error, c.says))
            << ::testing::PrintToString(messages());
        EXPECT_EQ(Localizator::GetString("a"), notFound("a"));
    }
}

// A wrong root element is milder than a broken table: it is reported for each table by name, but
// it does not end the load with the "Can't load loc file!" error that the cases above expect.
TEST_F(LocalizatorTest, ATableWithoutBodySaysSoAndTheRestStillLoads) {
    table("loc", "<root/>");
    table("user_loc", "<nobody/>");
    Localizator::Init();
    EXPECT_TRUE(log().contains(engine::LogSeverity::Error,
                               "Localizator: <body> tag in loc file could not found!"));
    EXPECT_TRUE(log().contains(engine::LogSeverity::Error,
                               "Localizator: <body> tag in user_loc file could not found!"));
    EXPECT_FALSE(log().contains("Can't load loc file!"));
}

TEST_F(LocalizatorTest, AMissingMainTableLeavesTheNotFoundTexts) {
    resources();
    Localizator::Init();
    EXPECT_TRUE(
        log().contains(engine::LogSeverity::Error,
                       "Localizator: Can't load loc file! (the text resource loc is missing)"));
    // With nothing loaded a lookup still returns a text to show, which names the key, in place of
    // failing.
    EXPECT_EQ(Localizator::GetString("menu_play"), notFound("menu_play"));
}

// The keys are shorter and longer than their texts, so the rest of the string moves both ways:
// "[a]" grows from 3 characters to 18, and "[long_key_name]" shrinks from 15 to 1. A scanner that
// went on from the old offsets would break the first case.
TEST_F(LocalizatorTest, LocalizeReplacesEveryBracketedKeyInPlace) {
    table("loc", mainTable("<Line text='a'><en>a much longer text</en></Line>"
                           "<Line text='long_key_name'><en>x</en></Line>"
                           "<Line text='nested'><en>[a]</en></Line>"
                           "<Line text=' spaced key '><en>spaced</en></Line>"));
    // Inserted text is not scanned again, so "[nested]" stops at "[a]". In "[[a]]" only the inner
    // pair encloses a key, and the outer brackets stay. Spaces belong to the key and are not
    // trimmed, and "[]" counts as a lookup of the empty key.
    const struct {
        const char* source;
        std::string result;
    } cases[] = {
        {"[a] and [long_key_name]!", "a much longer text and x!"},
        {"no brackets at all", "no brackets at all"},
        {"[missing] here", notFound("missing") + " here"},
        {"[a-b] stays", "[a-b] stays"},
        {"[[a]]", "[a much longer text]"},
        {"[nested]", "[a]"},
        {"[ spaced key ]", "spaced"},
        {"[a", "[a"},
        {"a]", "a]"},
        {"[]", notFound("")},
        {"Привет [a]", "Привет a much longer text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Localizator::Localize(c.source), c.result) << c.source;
    }
}

// Keys are words of any script: letters, digits, nonspacing marks and underscores. What is not a
// word (punctuation, ill-formed UTF-8) leaves the brackets as written, bytes unchanged.
TEST_F(LocalizatorTest, KeysAreWordsInAnyScript) {
    // The two spellings of café, one with a single code point and one with e and U+0301, are
    // separate keys with separate texts: keys are compared by their bytes, without Unicode
    // normalisation.
    table("loc", mainTable("<Line text='ключ'><en>Cyrillic</en></Line>"
                           "<Line text='café'><en>precomposed</en></Line>"
                           "<Line text='cafe\xCC\x81'><en>decomposed</en></Line>"
                           "<Line text='開始_2'><en>CJK</en></Line>"
                           "<Line text='キー'><en>kana</en></Line>"
                           "<Line text='열쇠'><en>hangul</en></Line>"
                           "<Line text='٣٤'><en>Arabic digits</en></Line>"
                           "<Line text='Größe 12'><en>spaced</en></Line>"
                           "<Line text='_x_'><en>underscored</en></Line>"
                           "<Line text='a\xE3\x80\x80' ><en>ideographic space</en></Line>"));
    // Ill-formed input spoils only its own bracket: after the stray byte in "[кл\x80юч]" the
    // following "[ключ]" is still replaced, and a lone \xF0 must not swallow the bracket behind
    // it. That last result is written as two literals because the C of Cyrillic is a hex digit and
    // would otherwise be read into the escape.
    const struct {
        const char* what;
        std::string source;
        std::string result;
    } cases[] = {
        {"Cyrillic", "[ключ]!", "Cyrillic!"},
        {"accented Latin, one code point", "[café]", "precomposed"},
        {"accented Latin, a combining accent", "[cafe\xCC\x81]", "decomposed"},
        {"CJK with an underscore and a digit", "<[開始_2]>", "<CJK>"},
        {"kana", "[キー]", "kana"},
        {"hangul", "[열쇠]", "hangul"},
        {"digits of another script", "[٣٤]", "Arabic digits"},
        {"letters, a space and digits", "[Größe 12]", "spaced"},
        {"underscores", "[_x_]", "underscored"},
        {"a wide space", "[a\xE3\x80\x80]", "ideographic space"},
        {"a key not loaded", "[ничего]", notFound("ничего")},
        {"punctuation inside", "[клю-ч] [café!]", "[клю-ч] [café!]"},
        {"CJK punctuation inside", "[開始。]", "[開始。]"},
        {"a symbol inside", "[€]", "[€]"},
        {"an unclosed bracket", "[ключ", "[ключ"},
        {"an unclosed bracket, then a key", "[ключ [café]", "[ключ precomposed"},
        {"a stray continuation byte", "[кл\x80юч] [ключ]", "[кл\x80юч] Cyrillic"},
        {"a cut sequence at the end", "[ключ\xD0", "[ключ\xD0"},
        {"a cut sequence before the bracket", "[\xE5\x9C]", "[\xE5\x9C]"},
        {"an overlong slash", "[\xC0\xAF]", "[\xC0\xAF]"},
        {"a surrogate", "[\xED\xA0\x80]", "[\xED\xA0\x80]"},
        {"past U+10FFFF", "[\xF4\x90\x80\x80]", "[\xF4\x90\x80\x80]"},
        {"a lone lead byte", "\xF0[ключ]",
         "\xF0"
         "Cyrillic"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Localizator::Localize(c.source), c.result) << c.what;
    }
}

TEST_F(LocalizatorTest, AnUnclosedBracketBeforeALongWordReturnsAtOnce) {
    table("loc", mainTable(""));
    // Nested quantifiers over such a text backtrack exponentially; the scanner reads it once.
    std::string source = "[";
    // Builds 160,000 bytes of words, digits and spaces that could all belong to a key; only the
    // "-" at the very end shows that they do not. No time is measured here: a scanner that
    // backtracked would show as a test that does not finish.
    for (int i = 0; i < 20000; ++i) {
        source += "word 42 ";
    }
    source += "-";
    EXPECT_EQ(Localizator::Localize(source), source);
    std::string cyrillic = "[";
    for (int i = 0; i < 20000; ++i) {
        cyrillic += "слово 語 42 ";
    }
    // The same with multi-byte letters, ended by a stray continuation byte, so the decoder and not
    // a punctuation mark makes the attempt fail.
    cyrillic += "\x80";
    EXPECT_EQ(Localizator::Localize(cyrillic), cyrillic);
    // Every bracket here could open a key, and each is cut short by the next one, so this covers
    // many failed starts where the texts above cover one long one.
    const std::string brackets(100000, '[');
    EXPECT_EQ(Localizator::Localize(brackets), brackets);
}

TEST_F(LocalizatorTest, EveryInitReloadsAndRaisesTheEvent) {
    table("loc", mainTable("<Line text='k'><en>one</en></Line>"));
    int raised = 0;
    // Subscribed before the first lookup, because that lookup runs the first Init and raises the
    // event.
    Localizator::onInitedEvent().subscribe([&] { ++raised; });
    EXPECT_EQ(Localizator::GetString("k"), "one");
    EXPECT_TRUE(Localizator::isInited);
    EXPECT_EQ(raised, 1);
    table("loc", mainTable("<Line text='k'><en>two</en></Line>"));
    // The new table is on disk, but a lookup does not load again once isInited is set; only the
    // explicit Init below brings "two".
    EXPECT_EQ(Localizator::GetString("k"), "one");
    Localizator::Init();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(Localizator::GetString("k"), "two");
}

TEST_F(LocalizatorTest, TheDevelopmentSetUpForcesTheDebugLanguage) {
    table("loc", mainTable("<Line text='k'><en>Hello</en><de>Hallo</de><ru>Привет</ru></Line>"));
    engine::SettingsStore& store = engine::Settings::instance();

    // Shipped: the debug settings are never read.
    store.setString(Localizator::DebugLanguageEntry, "German");
    EXPECT_EQ(Localizator::GetString("k"), "Hello");
    EXPECT_FALSE(log().contains("DebugLanguage"));

    // The stored setting is still "German"; only the development flag and a new Init make it
    // count, and it then overrides the device's language.
    engine::Device::setDevelopmentEnvironment(true);
    Localizator::Init();
    EXPECT_TRUE(log().contains("Localizator: DebugLanguage is German"));
    EXPECT_EQ(Localizator::GetString("k"), "Hallo");

    store.setString(Localizator::DebugLanguageEntry, "Deutsch");
    // Clears the German left by the previous Init, so that it cannot answer for the name that
    // fails to parse. With no debug language the lookup goes back to the device's language and
    // gives "Hello".
    Localizator::DebugLanguage.reset();
    Localizator::Init();
    EXPECT_TRUE(log().contains(engine::LogSeverity::Error, "Localizator: Cant set debug language"));
    EXPECT_EQ(Localizator::GetString("k"), "Hello");

    // Emptied so that the list below can be compared whole: switching the editor debug state logs
    // exactly one line.
    log().clear();
    Localizator::SetEditorDebug(false);
    EXPECT_EQ(messages(), std::vector<std::string>{"Editor Debug Set State: False"});
    EXPECT_EQ(store.getInt(Localizator::EditorDebugEntry), 0);
    EXPECT_FALSE(Localizator::IsEditorDebug());
    // "Russian" is a valid name, so if its line is missing after Init, the cause is the
    // switched-off editor debug state and not a parse error.
    store.setString(Localizator::DebugLanguageEntry, "Russian");
    Localizator::Init();
    EXPECT_FALSE(log().contains("DebugLanguage is Russian"));
    Localizator::SetEditorDebug(true);
    EXPECT_TRUE(Localizator::IsEditorDebug());
}

TEST_F(LocalizatorTest, WithDebugModeOffNothingIsLogged) {
    table("loc", "<broken");
    // Set before Init, since the unparseable table would log its error there. The switch silences
    // the messages only; the lookup still returns the not-found text.
    Localizator::DebugMode = false;
    Localizator::Init();
    EXPECT_EQ(Localizator::GetString("k"), notFound("k"));
    EXPECT_TRUE(messages().empty());
}

}  // namespace
