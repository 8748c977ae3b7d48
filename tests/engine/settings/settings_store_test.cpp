/*
 * Checks how a SettingsStore keeps typed values in memory and how they survive saving, reloading,
 * crashes, failed system calls, damaged files and other instances on the same folder. The fixture
 * gives each test an empty folder and a log capture. A typical test puts a file or a saved store
 * in the folder, builds another store on it, then compares values, the folder listing and the
 * logged errors. Building a store is what loads the file, so a second store shows what really
 * reached the disk. Table loops share one folder and one log, so a round must clear away whatever
 * would disturb the next.
 */
#include "engine/settings/settings_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "../hostile_files.hpp"
#include "engine/core/class_state.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/file_io.hpp"
#include "engine/settings/settings.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    // Binary mode and stream-buffer iterators keep every byte, whitespace included. A file that
    // cannot be opened reads as an empty string, so a comparison with saved contents fails without
    // an exception.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The explicit length lets NUL bytes through; the "binary" entry of kCorrupt starts with one.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Without the folder's lock file, which saving makes and leaves.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != FolderLock::FILE_NAME) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration has no fixed order, so the names are sorted. Lists to compare with must
    // be written sorted too, such as "settings.json" before "settings.json.tmpl".
    std::sort(names.begin(), names.end());
    return names;
}

// Each case gets its own folder and catches the log.
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Names of parameterised tests contain slashes, which would turn the one folder name into
        // a nested path.
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps two runs of the test binary at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() /
                  ("arena-settings-" + name + "-" + std::to_string(::getpid()));
        // A killed run may have left a folder under the same name, and its files would be loaded
        // by the first store of this test.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        // ReadOnlyFolderKeepsItsFiles can end early, by a skip or a failed assertion, with the
        // folder still read-only. The owner's rights must come back before the files in it can be
        // deleted. Errors go to a code, so cleaning up does not throw.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
    }

    fs::path file() const { return folder_ / "settings.json"; }
    // The name earlier versions gave every temporary file.
    fs::path temporary() const { return folder_ / "settings.json.tmp"; }
    std::vector<fs::path> temporaries() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            // The prefix takes both the plain name and names with a suffix, such as
            // settings.json.tmp-k2v9xq7rmw0a, because a save picks a name the test does not know
            // in advance.
            if (entry.path().filename().string().starts_with("settings.json.tmp")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    // Both counts run from the start of the test or from the last clear() of the sink, so a loop
    // that expects an exact number per round has to clear first.
    std::size_t warnings() { return log_.sink().count(LogSeverity::Warning); }
    std::size_t errors() { return log_.sink().count(LogSeverity::Error); }

    // A folder holding a saved file with Coins = 1.
    std::string saveOld() {
        SettingsStore store(folder_);
        store.setInt("Coins", 1);
        store.setString("uniqueID", "old");
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a string.
        EXPECT_TRUE(store.save());
        // The exact bytes go back to the caller, who can then prove that a failed save left the
        // old file untouched, not merely loadable.
        return readFile(file());
    }

    // Built with the fixture object, so it already captures when SetUp runs and still does during
    // TearDown.
    ScopedLogCapture log_;
    fs::path folder_;
};

using Value = std::variant<int, float, std::string>;

struct RoundTripCase {
    std::string key;
    Value value;
};

// Keys must be distinct: the round-trip test expects as many keys after loading as there are
// entries here. The "nul inside" text gives its length, 6 + 1 + 5 = 12, because a plain literal
// would end at the NUL.
const RoundTripCase kRoundTrips[] = {
    {"Coins", 120},
    {"zero", 0},
    {"lowest", INT_MIN},
    {"highest", INT_MAX},
    {"sound_vol", 0.5f},
    {"tenth", 0.1f},
    {"whole float", 100.0f},
    {"negative zero", -0.0f},
    {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
    {"largest", FLT_MAX},
    {"above 2^24", 16777218.0f},
    // The one float whose shortest text, read as a double, rounds to a neighbour.
    {"double rounding", 7.038531e-26f},
    {"infinity", std::numeric_limits<float>::infinity()},
    {"minus infinity", -std::numeric_limits<float>::infinity()},
    {"empty", std::string()},
    {"debug_language", std::string("Русский: Настройки звука и музыки")},
    {"cjk", std::string("音量设置 / 日本語のテキスト / 한국어")},
    {"emoji", std::string("\xF0\x9F\x8E\xAE")},
    {"escapes", std::string("quote \" backslash \\ tab \t newline \n cr \r bell \x07")},
    {"nul inside", std::string("before\0after", 12)},
    {"looks like JSON", std::string("{\"format\": 1, \"ints\": {}}")},
    {"Saved Music Volume", 0.0f},
    {"ключ 音", std::string("a key in two scripts")},
    {"", std::string("the empty key")},
};

void put(SettingsStore& store, const RoundTripCase& c) {
    // get_if yields null when the variant holds another type, so the chain finds the one setter
    // that fits and the final get cannot throw.
    if (const int* i = std::get_if<int>(&c.value)) {
        store.setInt(c.key, *i);
    } else if (const float* f = std::get_if<float>(&c.value)) {
        store.setFloat(c.key, *f);
    } else {
        store.setString(c.key, std::get<std::string>(c.value));
    }
}

void expectHolds(const SettingsStore& store, const RoundTripCase& c) {
    SCOPED_TRACE("key \"" + c.key + "\"");
    // A missing key ends only this function, so the caller's loop goes on to the other entries.
    // The defaults passed below (7, 7.0f and "default") occur nowhere in kRoundTrips, so a getter
    // that falls back to its default cannot pass by chance.
    ASSERT_TRUE(store.hasKey(c.key));
    if (const int* i = std::get_if<int>(&c.value)) {
        EXPECT_EQ(store.kindOf(c.key), SettingKind::Int);
        EXPECT_EQ(store.getInt(c.key, 7), *i);
    } else if (const float* f = std::get_if<float>(&c.value)) {
        EXPECT_EQ(store.kindOf(c.key), SettingKind::Float);
        // Bit for bit, so -0 and subnormals count.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store.getFloat(c.key, 7.0f)),
                  std::bit_cast<std::uint32_t>(*f));
    } else {
        EXPECT_EQ(store.kindOf(c.key), SettingKind::String);
        EXPECT_EQ(store.getString(c.key, "default"), std::get<std::string>(c.value));
    }
}

TEST_F(SettingsStoreTest, EveryKindRoundTripsThroughTheFile) {
    {
        SettingsStore store(folder_);
        for (const auto& c : kRoundTrips) {
            put(store, c);
        }
        ASSERT_TRUE(store.save());
    }
    SettingsStore reloaded(folder_);
    // Checked besides the single entries, so that two keys merged into one, or an extra key, would
    // show.
    EXPECT_EQ(reloaded.keys().size(), std::size(kRoundTrips));
    for (const auto& c : kRoundTrips) {
        expectHolds(reloaded, c);
    }
    EXPECT_EQ(errors(), 0u);
    // Also shows that a successful save leaves no temporary file.
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsStoreTest, NotANumberStaysNotANumber) {
    {
        SettingsStore store(folder_);
        // NaN has its own test because it compares unequal to itself. Only its being NaN is
        // required here, not its exact bits.
        store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.save());
    }
    SettingsStore reloaded(folder_);
    EXPECT_TRUE(std::isnan(reloaded.getFloat("nan", 1.0f)));
    EXPECT_EQ(errors(), 0u);
}

// Floats go out as short decimal text and come back through double: each must be the same float.
TEST_F(SettingsStoreTest, SampledFloatBitPatternsRoundTripExactly) {
    // The fixed seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937 random(20240611u);
    std::vector<float> values;
    for (int i = 0; i < 4000; ++i) {
        // Reinterpreting random bits, not drawing from a numeric range, spreads the samples over
        // all exponents and both signs, with subnormals among them.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isnan(value)) {
            values.push_back(value);
        }
    }
    {
        SettingsStore store(folder_);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Keys count positions in the filtered list, not draws, so the same index finds the
            // value again after loading.
            store.setFloat("f" + std::to_string(i), values[i]);
        }
        ASSERT_TRUE(store.save());
    }
    SettingsStore reloaded(folder_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Compared as bits, since == would take -0 for 0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reloaded.getFloat("f" + std::to_string(i))),
                  std::bit_cast<std::uint32_t>(values[i]))
            << "written as " << values[i];
    }
}

// The expected value is either what was stored or the default that the test passes for that kind:
// -1, -1.5f or "default". Changing a default in the test means changing the table as well.
struct ReadCase {
    const char* what;
    SettingKind asked;
    std::string key;
    Value expected;
};

// "i" holds an int, "f" a float, "s" a string; asking for another kind gives the default.
const ReadCase kReads[] = {
    {"int as int", SettingKind::Int, "i", 7},
    {"float as int", SettingKind::Int, "f", -1},
    {"string as int", SettingKind::Int, "s", -1},
    {"missing int", SettingKind::Int, "missing", -1},
    {"float as float", SettingKind::Float, "f", 2.5f},
    {"int as float", SettingKind::Float, "i", -1.5f},
    {"string as float", SettingKind::Float, "s", -1.5f},
    {"missing float", SettingKind::Float, "missing", -1.5f},
    {"string as string", SettingKind::String, "s", std::string("seven")},
    {"int as string", SettingKind::String, "i", std::string("default")},
    {"float as string", SettingKind::String, "f", std::string("default")},
    {"missing string", SettingKind::String, "missing", std::string("default")},
};

TEST_F(SettingsStoreTest, GettersGiveTheDefaultForMissingKeysAndOtherKinds) {
    SettingsStore store(folder_);
    store.setInt("i", 7);
    store.setFloat("f", 2.5f);
    store.setString("s", "seven");
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.what);
        switch (c.asked) {
            case SettingKind::Int:
                EXPECT_EQ(store.getInt(c.key, -1), std::get<int>(c.expected));
                break;
            case SettingKind::Float:
                EXPECT_EQ(store.getFloat(c.key, -1.5f), std::get<float>(c.expected));
                break;
            case SettingKind::String:
                EXPECT_EQ(store.getString(c.key, "default"), std::get<std::string>(c.expected));
                break;
        }
    }
    // Without a default argument the getters fall back to 0, 0.0f and the empty string.
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getFloat("missing"), 0.0f);
    EXPECT_EQ(store.getString("missing"), "");
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_EQ(store.kindOf("missing"), std::nullopt);
}

TEST_F(SettingsStoreTest, SettingAnotherKindReplacesTheKey) {
    {
        SettingsStore store(folder_);
        store.setInt("k", 3);
        store.setString("k", "three");
        // 1.0f and 1 are the same number, so only the recorded kind can tell whether the second
        // call replaced the first. After the reload, asking for "m" as a float must give the
        // default, -1, and not a converted 1.
        store.setFloat("m", 1.0f);
        store.setInt("m", 1);
        EXPECT_EQ(store.getInt("k", -1), -1);
        ASSERT_TRUE(store.save());
    }
    SettingsStore reloaded(folder_);
    EXPECT_EQ(reloaded.kindOf("k"), SettingKind::String);
    EXPECT_EQ(reloaded.getString("k"), "three");
    EXPECT_EQ(reloaded.kindOf("m"), SettingKind::Int);
    EXPECT_EQ(reloaded.getFloat("m", -1.0f), -1.0f);
    EXPECT_EQ(reloaded.keys(), (std::vector<std::string>{"k", "m"}));
}

TEST_F(SettingsStoreTest, DeletionsLastOnceSaved) {
    {
        SettingsStore store(folder_);
        store.setInt("InterstitialStatus1", 1);
        store.setInt("InterstitialStatus2", 1);
        store.setFloat("music_vol", 0.25f);
        ASSERT_TRUE(store.save());
    }
    {
        SettingsStore store(folder_);
        store.deleteKey("InterstitialStatus1");
        // Deleting an unknown key must do nothing, and must not disturb the save below.
        store.deleteKey("never there");
        EXPECT_FALSE(store.hasKey("InterstitialStatus1"));
        EXPECT_EQ(store.getInt("InterstitialStatus1", 5), 5);
        ASSERT_TRUE(store.save());
    }
    {
        SettingsStore store(folder_);
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"InterstitialStatus2", "music_vol"}));
        store.deleteAll();
        EXPECT_TRUE(store.keys().empty());
        ASSERT_TRUE(store.save());
    }
    // An emptied store has to write its emptiness: if save() skipped the file when there are no
    // keys, the two keys left from the round before would come back here.
    EXPECT_TRUE(SettingsStore(folder_).keys().empty());
}

TEST_F(SettingsStoreTest, MissingFileOrFolderStartsEmptyWithoutAnError) {
    // Two levels are missing, so the save has to create the whole path and not just the last
    // folder.
    const fs::path nested = folder_ / "not" / "yet";
    SettingsStore store(nested);
    EXPECT_TRUE(store.keys().empty());
    EXPECT_EQ(errors(), 0u);
    store.setInt("Session", 1);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(SettingsStore(nested).getInt("Session"), 1);
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFilesAreIgnoredAndRemoved) {
    saveOld();
    writeFile(temporary(), "{\"format\": 1, \"ints\": {\"Coi");
    writeFile(folder_ / "settings.json.tmp-k2v9xq7rmw0a",
              "{\"format\": 1, \"ints\": {\"Coins\": 7");
    // This name shares the prefix but is neither the plain temporary name nor that name with a
    // dash and suffix. It must survive, so the clean-up cannot simply delete whatever starts with
    // "settings.json.tmp".
    writeFile(folder_ / "settings.json.tmpl", "not ours");
    SettingsStore store(folder_);
    EXPECT_EQ(store.getInt("Coins"), 1);
    EXPECT_EQ(errors(), 0u);
    EXPECT_EQ(filesIn(folder_), (std::vector<std::string>{"settings.json", "settings.json.tmpl"}));
}

TEST_F(SettingsStoreTest, MemoryOnlyStoreSavesNothing) {
    SettingsStore store;
    EXPECT_FALSE(store.persistent());
    store.setInt("Coins", 3);
    // With no folder to write to, saving counts as success, so callers need no special case for a
    // memory-only store.
    EXPECT_TRUE(store.save());
    EXPECT_EQ(store.getInt("Coins"), 3);
    EXPECT_TRUE(store.filePath().empty());
}

// newFileInPlace tells whether settings.json already holds the new contents when the save stops at
// this step. From it the tests derive the value to expect: Coins is 2 if so, 1 if not.
struct InterruptCase {
    SaveStep step;
    const char* name;
    bool newFileInPlace;
};

// Listed in the order a save goes through them. The rename is the turning point: only a stop after
// it, at SyncFolder, leaves the new file in place.
const InterruptCase kInterrupts[] = {
    {SaveStep::OpenTemporary, "before the temporary file is made", false},
    {SaveStep::WriteTemporary, "half way through writing", false},
    {SaveStep::SyncTemporary, "before the flush", false},
    {SaveStep::Rename, "between the write and the rename", false},
    {SaveStep::SyncFolder, "after the rename", true},
};

// A crash at any point leaves one whole file that loads, the old one until the rename.
TEST_F(SettingsStoreTest, CrashDuringASaveLeavesOneWholeFile) {
    for (const InterruptCase& c : kInterrupts) {
        SCOPED_TRACE(c.name);
        const std::string old = saveOld();
        {
            SettingsStore store(folder_);
            store.setInt("Coins", 2);
            store.setString("uniqueID", "new");
            // The hook is asked before each step and stops the save at the chosen one. A simulated
            // crash skips the clean-up, so what was written so far stays in the folder as it would
            // after a real one.
            store.setFaultHook(
                [&](SaveStep step) { return step == c.step ? SaveFault::Crash : SaveFault::None; });
            EXPECT_FALSE(store.save());
        }
        if (c.step == SaveStep::Rename) {
            // Everything was written; only the rename was missing.
            const std::vector<fs::path> left = temporaries();
            // This must be looked at before the next store opens the folder, because loading
            // removes leftover temporary files.
            ASSERT_EQ(left.size(), 1u);
            fs::create_directories(folder_ / "copy");
            // Under the real name in a folder of its own, the leftover can be loaded like any
            // save, which proves that it was complete before the rename.
            fs::copy_file(left.front(), folder_ / "copy" / "settings.json");
            EXPECT_EQ(SettingsStore(folder_ / "copy").getInt("Coins"), 2);
            fs::remove_all(folder_ / "copy");
        }
        if (!c.newFileInPlace) {
            EXPECT_EQ(readFile(file()), old);
        }
        // This load stands for the next start of the game. It picks the whole file and also clears
        // the leftovers, which the folder listing below confirms.
        SettingsStore reloaded(folder_);
        EXPECT_EQ(reloaded.getInt("Coins"), c.newFileInPlace ? 2 : 1);
        EXPECT_EQ(reloaded.getString("uniqueID"), c.newFileInPlace ? "new" : "old");
        EXPECT_EQ(errors(), 0u);
        EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"settings.json"});
        fs::remove(file());
    }
}

// A failing system call: the save reports it once and leaves no temporary file behind.
TEST_F(SettingsStoreTest, FailedStepIsReportedAndKeepsTheOldFile) {
    for (const InterruptCase& c : kInterrupts) {
        SCOPED_TRACE(c.name);
        const std::string old = saveOld();
        // The round before logged its own error, which would spoil the exact count below.
        log_.sink().clear();
        SettingsStore store(folder_);
        store.setInt("Coins", 2);
        store.setFaultHook(
            [&](SaveStep step) { return step == c.step ? SaveFault::Error : SaveFault::None; });
        // Even at SyncFolder, where the new file is already in place, the save reports failure,
        // because the rename has not been confirmed on disk.
        EXPECT_FALSE(store.save());
        EXPECT_EQ(errors(), 1u);
        EXPECT_TRUE(log_.sink().contains(LogSeverity::Error, file().string()));
        if (!c.newFileInPlace) {
            EXPECT_EQ(readFile(file()), old);
        }
        // Checked before another store is built, as its load would remove leftovers and hide that
        // the failed save itself had not.
        EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"settings.json"});
        EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), c.newFileInPlace ? 2 : 1);

        // The next save, without the fault, goes through.
        store.setFaultHook({});
        // The same store is used again, so a failure must not lose its values or block later
        // saves.
        EXPECT_TRUE(store.save());
        EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), 2);
        fs::remove(file());
    }
}

struct CorruptCase {
    const char* what;
    std::string bytes;
};

// Each entry breaks a single rule of the format, and the whole file is refused, not just the bad
// entry. Two sit right past a range: 4294967296 is 2^32, which cut to 32 bits would pass as 0, and
// 1e39 is above the largest float, about 3.4e38.
const CorruptCase kCorrupt[] = {
    {"empty file", ""},
    {"cut short", "{\"format\": 1, \"ints\": {\"Coins\": 12"},
    {"not JSON at all", "Coins=12\n"},
    {"binary", std::string("\x00\xff\x13\x37garbage", 11)},
    {"invalid UTF-8 in a string", "{\"format\": 1, \"strings\": {\"a\": \"\xff\"}}"},
    {"array", "[1, 2, 3]"},
    {"no format", "{\"ints\": {\"Coins\": 12}}"},
    {"a later format", "{\"format\": 2, \"ints\": {\"Coins\": 12}}"},
    {"unknown kind", "{\"format\": 1, \"bools\": {\"sound\": true}}"},
    {"section not an object", "{\"format\": 1, \"ints\": [12]}"},
    {"int too large", "{\"format\": 1, \"ints\": {\"Coins\": 4294967296}}"},
    {"fraction among ints", "{\"format\": 1, \"ints\": {\"Coins\": 1.5}}"},
    {"bool among ints", "{\"format\": 1, \"ints\": {\"sound\": true}}"},
    {"text among floats", "{\"format\": 1, \"floats\": {\"music_vol\": \"loud\"}}"},
    {"float beyond float", "{\"format\": 1, \"floats\": {\"music_vol\": 1e39}}"},
    {"number among strings", "{\"format\": 1, \"strings\": {\"uniqueID\": 5}}"},
    {"one key of two kinds",
     "{\"format\": 1, \"ints\": {\"k\": 1}, \"strings\": {\"k\": \"one\"}}"},
};

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsFromDefaults) {
    for (const CorruptCase& c : kCorrupt) {
        SCOPED_TRACE(c.what);
        log_.sink().clear();
        writeFile(file(), c.bytes);
        {
            SettingsStore store(folder_);
            EXPECT_TRUE(store.keys().empty());
            EXPECT_EQ(store.getInt("Coins", 9), 9);
            // One error for the whole file, however much is wrong in it.
            EXPECT_EQ(errors(), 1u);
            EXPECT_TRUE(log_.sink().contains(LogSeverity::Error, file().string()));
            EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"settings.json.corrupt-1"});
            EXPECT_EQ(readFile(folder_ / "settings.json.corrupt-1"), c.bytes);

            store.setInt("Coins", 4);
            EXPECT_TRUE(store.save());
        }
        EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), 4);
        // Still the one error from the first load: the file saved since then loads without
        // complaint.
        EXPECT_EQ(errors(), 1u);
        // With this copy left behind, the next round's file would be kept as corrupt-2 and the
        // listing would not match.
        fs::remove(folder_ / "settings.json.corrupt-1");
        fs::remove(file());
    }
}

TEST_F(SettingsStoreTest, KeptCopiesAreNeverOverwritten) {
    writeFile(folder_ / "settings.json.corrupt-1", "first");
    // Number 1 is taken beforehand, so the three broken files must land on 2, 3 and 4. Each store
    // is built only for its load, which does the moving.
    for (int n = 2; n <= 4; ++n) {
        const std::string bytes = "broken " + std::to_string(n);
        writeFile(file(), bytes);
        SettingsStore store(folder_);
        EXPECT_EQ(readFile(folder_ / ("settings.json.corrupt-" + std::to_string(n))), bytes);
    }
    EXPECT_EQ(readFile(folder_ / "settings.json.corrupt-1"), "first");
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsStoreTest, FolderInPlaceOfTheFileIsMovedAside) {
    // The inner folder makes it a non-empty directory, so it can be neither opened as a file nor
    // removed by a plain delete; it has to be renamed with its contents.
    fs::create_directories(file() / "inside");
    SettingsStore store(folder_);
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(fs::is_directory(folder_ / "settings.json.corrupt-1" / "inside"));
    store.setInt("Coins", 4);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), 4);
}

TEST_F(SettingsStoreTest, SaveIntoAFileInPlaceOfTheFolderFails) {
    const fs::path notAFolder = folder_ / "plain-file";
    writeFile(notAFolder, "x");
    SettingsStore store(notAFolder);
    // A path that cannot hold a settings file counts as having no saved settings when loading. The
    // trouble is reported only once something is to be written.
    EXPECT_EQ(errors(), 0u);
    store.setInt("Coins", 1);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(log_.sink().contains(LogSeverity::Error, (notAFolder / "settings.json").string()));
    EXPECT_EQ(readFile(notAFolder), "x");
}

// Permissions do not bind root, so this case only runs for other users.
TEST_F(SettingsStoreTest, ReadOnlyFolderKeepsItsFiles) {
    const std::string old = saveOld();
    // Read and execute without write: files in the folder can still be opened, but none can be
    // created, renamed or removed.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder_.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    SettingsStore store(folder_);
    store.setInt("Coins", 2);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(errors(), 1u);
    EXPECT_EQ(readFile(file()), old);

    // A broken file that cannot be moved aside is not saved over, even once the folder is writable.
    fs::permissions(folder_, fs::perms::owner_all);
    writeFile(file(), "broken");
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    log_.sink().clear();
    // The load finds the broken file but cannot rename it in a read-only folder, so the only copy
    // stays under the real name.
    SettingsStore stuck(folder_);
    EXPECT_EQ(errors(), 1u);
    fs::permissions(folder_, fs::perms::owner_all);
    stuck.setInt("Coins", 3);
    // The store has to remember that the move failed. The folder is writable again by now, so
    // without that memory this save would replace the broken file, which was never kept aside.
    EXPECT_FALSE(stuck.save());
    EXPECT_EQ(readFile(file()), "broken");
}

// Another instance of the game in the middle of its own save: its temporary file is its own.
TEST_F(SettingsStoreTest, AnotherInstancesTemporaryFileIsNeverWrittenInto) {
    const std::string theirs = "{\"format\": 1, \"ints\": {\"Coins\": 50}}\n";
    const fs::path outside = folder_ / "elsewhere";
    fs::create_directories(outside);
    const struct {
        const char* what;
        bool throughALink;
    } cases[] = {{"a file being written", false}, {"a link to a file elsewhere", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built before the other instance's file appears, because a load clears temporary files
        // and would remove it before the save is tried.
        SettingsStore store(folder_);
        const fs::path target = c.throughALink ? outside / "victim" : temporary();
        writeFile(target, theirs);
        if (c.throughALink) {
            // A save that opened the plain temporary name would follow the link and overwrite the
            // file it points to.
            fs::create_symlink(target, temporary());
        }
        store.setInt("Coins", 2);
        EXPECT_TRUE(store.save());
        EXPECT_EQ(readFile(target), theirs);
        // Renaming the link into place would leave settings.json pointing at the other file.
        EXPECT_FALSE(fs::is_symlink(file()));
        EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), 2);
        EXPECT_EQ(errors(), 0u);
        // The load just above may already have removed it; removing a missing path is no error.
        fs::remove(temporary());
    }
}

// One instance starts while another is between writing its save and renaming it into place.
TEST_F(SettingsStoreTest, StartingUpLeavesASaveInProgressToFinish) {
    saveOld();
    std::promise<void> reachedRename;
    std::future<bool> saved = std::async(std::launch::async, [&] {
        SettingsStore store(folder_);
        store.setInt("Coins", 2);
        store.setFaultHook([&](SaveStep step) {
            if (step == SaveStep::Rename) {
                // A promise can be set only once, so this hook suits a store that saves a single
                // time.
                reachedRename.set_value();
                // Holds the save open between writing and renaming, long enough for the main
                // thread to start loading while the temporary file is still needed.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return SaveFault::None;
        });
        return store.save();
    });
    reachedRename.get_future().wait();
    SettingsStore starting(folder_);
    EXPECT_TRUE(saved.get());
    // The store that starts has to wait for the running save: a load that went ahead would read
    // the old 1, and one that cleared the temporary file would make the rename fail.
    EXPECT_EQ(starting.getInt("Coins"), 2);
    EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), 2);
    EXPECT_EQ(errors(), 0u);
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsStoreTest, ATemporaryNameThatCannotBeClearedIsReportedOnceAndSavesGoOn) {
    saveOld();
    // A non-empty directory under the temporary name cannot be deleted like a leftover file, so
    // the clean-up at each load fails.
    fs::create_directories(temporary() / "inside");
    SettingsStore store(folder_);
    EXPECT_EQ(warnings(), 1u);
    EXPECT_TRUE(log_.sink().contains(LogSeverity::Warning, temporary().string()));
    for (const int coins : {2, 3}) {
        store.setInt("Coins", coins);
        EXPECT_TRUE(store.save());
        // Each pass builds one more store, and with it one more warning: one from the store above
        // and two from here make the three expected below. Saving adds none.
        EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), coins);
    }
    EXPECT_EQ(errors(), 0u);
    // Each start says it again, once.
    EXPECT_EQ(warnings(), 3u);
    EXPECT_TRUE(fs::is_directory(temporary() / "inside"));
}

// Things that are not a settings file: the start must neither hang nor read without end.
TEST_F(SettingsStoreTest, WhatIsNotARegularFileOfASaneSizeIsRefusedAtOnce) {
    for (const testing::HostileFile& c : testing::hostileFiles(SettingsStore::MAX_FILE_BYTES)) {
        SCOPED_TRACE(c.what);
        log_.sink().clear();
        c.make(file());
        // The load runs inside the helper because opening or reading some of these could block,
        // and the test has to fail then instead of hanging.
        const std::size_t keys = testing::withoutBlocking(
            file(), [this] { return SettingsStore(folder_).keys().size(); });
        EXPECT_EQ(keys, 0u);
        EXPECT_EQ(errors(), 1u);
        EXPECT_TRUE(log_.sink().contains(LogSeverity::Error, file().string()));
        // The message must name the cause as well as the path, so each kind of file is refused for
        // its own reason.
        EXPECT_TRUE(log_.sink().contains(LogSeverity::Error, c.reason));
        EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"settings.json.corrupt-1"});

        // The refused file is out of the way by now, so this store starts empty and can save under
        // the real name.
        SettingsStore store(folder_);
        store.setInt("Coins", 4);
        EXPECT_TRUE(store.save());
        EXPECT_EQ(SettingsStore(folder_).getInt("Coins"), 4);
        fs::remove(folder_ / "settings.json.corrupt-1");
        fs::remove(file());
    }
}

struct Utf8Case {
    const char* what;
    std::string text;
    bool valid;
};

// The valid entries sit right at the limits of the rejected ones: \xed\x9f\xbf is U+D7FF, the last
// code point before the surrogates, and \xf4\x8f\xbf\xbf is U+10FFFF, the last of all.
const Utf8Case kUtf8[] = {
    {"stray continuation byte", "\x80", false},
    {"byte never used", "a\xff", false},
    {"overlong slash", "\xc0\xaf", false},
    {"overlong three bytes", "\xe0\x80\xaf", false},
    {"surrogate half", "\xed\xa0\x80", false},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
    {"cut short", "\xe2\x82", false},
    {"last before surrogates", "\xed\x9f\xbf", true},
    {"U+FFFF", "\xef\xbf\xbf", true},
    {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
    {"two bytes", "\xc2\xa9", true},
};

// What the store accepts it must be able to write and read back.
TEST_F(SettingsStoreTest, OnlyValidUtf8IsStored) {
    for (const Utf8Case& c : kUtf8) {
        SCOPED_TRACE(c.what);
        log_.sink().clear();
        {
            SettingsStore store(folder_);
            store.setString("value", c.text);
            store.setInt(c.text, 1);
            EXPECT_EQ(store.hasKey("value"), c.valid);
            EXPECT_EQ(store.hasKey(c.text), c.valid);
            // The bad text is tried once as a value and once as a key, and each refusal logs one
            // error, hence two.
            EXPECT_EQ(errors(), c.valid ? 0u : 2u);
            // Refused text must leave nothing behind in the store that would make the save fail.
            ASSERT_TRUE(store.save());
        }
        SettingsStore reloaded(folder_);
        EXPECT_EQ(reloaded.getString("value", "none"), c.valid ? c.text : "none");
        EXPECT_EQ(reloaded.getInt(c.text), c.valid ? 1 : 0);
        EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"settings.json"});
        fs::remove(file());
    }
}

TEST_F(SettingsStoreTest, ThreadsCanWriteAndSaveTogether) {
    constexpr int THREADS = 4;
    constexpr int KEYS = 50;
    {
        SettingsStore store(folder_);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&store, t] {
                for (int k = 0; k < KEYS; ++k) {
                    store.setInt("t" + std::to_string(t) + "-" + std::to_string(k), k);
                    // Each thread saves at k = 0, 10, 20, 30 and 40, so saves overlap with writes
                    // and with each other.
                    if (k % 10 == 0) {
                        EXPECT_TRUE(store.save());
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // Keys set after a thread's last save, 41 to 49, may not be on disk yet, so one save
        // follows after all threads have joined.
        ASSERT_TRUE(store.save());
    }
    SettingsStore reloaded(folder_);
    // 4 threads with 50 keys each must give 200; a smaller number means that a write was lost.
    EXPECT_EQ(reloaded.keys().size(), static_cast<std::size_t>(THREADS * KEYS));
    EXPECT_EQ(reloaded.getInt("t3-49"), 49);
}

TEST_F(SettingsStoreTest, ProcessWideStoreIsMemoryOnlyUntilOpened) {
    saveOld();
    // An earlier test in the same process may have left the shared store open on some folder.
    Settings::reset();
    EXPECT_FALSE(Settings::instance().persistent());
    EXPECT_FALSE(Settings::instance().hasKey("Coins"));

    SettingsStore& opened = Settings::open(folder_);
    // Opening hands back the shared store itself, so code that asks for instance() afterwards sees
    // the loaded values.
    EXPECT_EQ(&opened, &Settings::instance());
    EXPECT_EQ(Settings::instance().getInt("Coins"), 1);
    Settings::instance().setInt("Coins", 5);
    EXPECT_TRUE(Settings::instance().save());

    // A new engine process starts from a memory-only store again.
    { Runtime runtime; }
    // A Runtime that has come and gone is enough to drop the opened store from memory; the file
    // stays, as the last open shows.
    EXPECT_FALSE(Settings::instance().persistent());
    EXPECT_FALSE(Settings::instance().hasKey("Coins"));
    EXPECT_EQ(Settings::open(folder_).getInt("Coins"), 5);
    // Otherwise the shared store would stay tied to a folder that TearDown is about to delete.
    Settings::reset();
}

}  // namespace
}  // namespace engine
