/*
 * Keeps typed settings by key in memory and, when given a folder, in a JSON file inside it. The
 * constructor loads the file through decode; a file that cannot be read is renamed aside, and if
 * that fails too, saving is refused so that it survives. Setters change memory only, after
 * checking that the text is UTF-8, and nothing reaches the disk until save encodes the whole map
 * and writes it atomically. The public getters, setters and save share one mutex.
 */
#include "engine/settings/settings_store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// decode accepts this number alone, so raising it makes existing files unreadable unless decode
// also learns to take the old number.
constexpr int FORMAT_VERSION = 1;
constexpr int MAX_CORRUPT_COPIES = 100000;
// Half a step above FLT_MAX: the shortest text of FLT_MAX reads back a little above it, and
// everything below this still rounds to it.
constexpr double FLOAT_OVERFLOW = 0x1.ffffffp127;

std::string errorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Same rules as the JSON reader: no overlong forms, no surrogates, nothing past U+10FFFF.
bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        // The range for the byte right after the lead; some leads narrow it below, while later
        // bytes have the full 80..BF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            // Leads C0 and C1 match no branch and are refused, since they could only spell ASCII
            // in two bytes: C1 BF would be U+007F.
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                // E0 9F BF would be U+07FF, which fits in two bytes.
                low = 0xA0;
            } else if (lead == 0xED) {
                // ED A0 80 would be U+D800, the first surrogate.
                high = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                // F0 8F BF BF would be U+FFFF, which fits in three bytes.
                low = 0x90;
            } else if (lead == 0xF4) {
                // F4 90 80 80 would be U+110000, one past the last code point.
                high = 0x8F;
            }
        } else {
            return false;
        }
        // Must come before the loop below, which reads up to text[i + length - 1]. A three-byte
        // character cut after two bytes has 2 < 3 and is refused.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Bytes of valid UTF-8 pass through unchanged, so strings round-trip byte for byte.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// The reader goes through strtod, so a float must come back from its text via double. The
// shortest float text nearly always does; when double rounding spoils it, the exact double does.
void appendFloat(std::string& out, float value) {
    // JSON has no literal for NaN or the infinities, so they are written as strings, which decode
    // accepts in the floats section.
    if (std::isnan(value)) {
        out += "\"NaN\"";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        return;
    }
    std::string text = fmt::format("{}", value);
    // The same path as the reader takes, strtod and then a narrowing to float, so a text that
    // would come back as a neighbouring float is caught here.
    if (static_cast<float>(std::strtod(text.c_str(), nullptr)) != value) {
        text = fmt::format("{}", static_cast<double>(value));
    }
    // A float must read back as one, not as an integer.
    if (text.find_first_of(".eE") == std::string::npos) {
        text += ".0";
    }
    out += text;
}

template <class T, class Write>
void appendSection(std::string& out, std::string_view name, const SettingsStore::Values& values,
                   Write write) {
    out += "  ";
    appendJsonString(out, name);
    out += ": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        // A value holds one type, so over the three calls in encode a key is written to just one
        // section; the other two skip it.
        const T* held = std::get_if<T>(&value);
        if (!held) {
            continue;
        }
        out += first ? "\n    " : ",\n    ";
        first = false;
        appendJsonString(out, key);
        out += ": ";
        write(out, *held);
    }
    // first is still true when no value had this type, and the section closes on the same line as
    // an empty object.
    out += first ? "}" : "\n  }";
}

std::string encode(const SettingsStore::Values& values) {
    std::string out;
    // A rough guess that saves regrowth; longer text still fits, as the string grows.
    out.reserve(64 + values.size() * 48);
    out += "{\n  \"format\": ";
    out += std::to_string(FORMAT_VERSION);
    out += ",\n";
    appendSection<int>(out, "ints", values, [](std::string& o, int v) { o += std::to_string(v); });
    out += ",\n";
    appendSection<float>(out, "floats", values, appendFloat);
    out += ",\n";
    appendSection<std::string>(out, "strings", values, [](std::string& o, const std::string& v) {
        appendJsonString(o, v);
    });
    out += "\n}\n";
    return out;
}

std::string quoted(std::string_view section, std::string_view key) {
    return fmt::format("\"{}\".\"{}\"", section, key);
}

// Fills `values` from the file's text, or says why the text is not a settings file.
std::string decode(const std::string& text, SettingsStore::Values& values) {
    Result<nlohmann::json> json = parseJsonText(text);
    if (!json) {
        return fmt::format("not JSON ({})", json.error());
    }
    const nlohmann::json root = std::move(json).value();
    if (!root.is_object()) {
        return "not a JSON object";
    }
    const auto format = root.find("format");
    // The order matters: a missing entry must not be dereferenced, and the type is checked before
    // the number is read. A version written as 1.0 is a float and is refused.
    if (format == root.end() || !format->is_number_integer() ||
        format->get<std::int64_t>() != FORMAT_VERSION) {
        return fmt::format("no \"format\": {}", FORMAT_VERSION);
    }
    // Filled apart from the caller's map and moved over only at the end, so a fault halfway
    // through the file leaves `values` untouched.
    SettingsStore::Values read;
    for (const auto& [section, members] : root.items()) {
        if (section == "format") {
            continue;
        }
        if (section != "ints" && section != "floats" && section != "strings") {
            return fmt::format("unknown kind of value \"{}\"", section);
        }
        if (!members.is_object()) {
            return fmt::format("\"{}\" is not a JSON object", section);
        }
        for (const auto& [key, value] : members.items()) {
            SettingsStore::Value parsed;
            if (section == "ints") {
                // Unsigned numbers are compared as unsigned first: 18446744073709551615 read as a
                // signed 64-bit number would turn into -1 and seem to fit. 2147483647 passes and
                // 2147483648 does not.
                const bool fits = value.is_number_unsigned()
                                      ? value.get<std::uint64_t>() <= INT_MAX
                                      : value.is_number_integer() &&
                                            value.get<std::int64_t>() >= INT_MIN &&
                                            value.get<std::int64_t>() <= INT_MAX;
                if (!fits) {
                    return quoted(section, key) + " is not a 32-bit integer";
                }
                parsed = static_cast<int>(value.get<std::int64_t>());
            } else if (section == "floats") {
                if (value.is_number()) {
                    const double number = value.get<double>();
                    // The comparison is strict because a number exactly on the limit is a tie,
                    // which rounds to infinity. 1e39 is refused.
                    if (!(std::fabs(number) < FLOAT_OVERFLOW)) {
                        return quoted(section, key) + " is out of the float range";
                    }
                    parsed = static_cast<float>(number);
                } else if (value == "NaN") {
                    parsed = NAN;
                } else if (value == "Infinity") {
                    parsed = INFINITY;
                } else if (value == "-Infinity") {
                    parsed = -INFINITY;
                } else {
                    return quoted(section, key) + " is not a number";
                }
            } else {
                if (!value.is_string()) {
                    return quoted(section, key) + " is not a string";
                }
                parsed = value.get<std::string>();
            }
            // All sections share one map, so a key found under both ints and floats fails to
            // insert here, and the whole file is refused.
            if (!read.emplace(key, std::move(parsed)).second) {
                return fmt::format("\"{}\" is given more than one kind", key);
            }
        }
    }
    values = std::move(read);
    return {};
}

// Like rename(2), but fails with EEXIST instead of replacing `to`.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The kernel checks and renames in one step, so no other process can create `to` in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL comes from a file system without this flag and ENOSYS from a kernel without the call.
    // Any other error, EEXIST among them, is a real answer and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // The file system cannot refuse to replace: check first, accepting the small race.
    std::error_code error;
    // symlink_status does not follow links, so a dangling link at `to` counts as existing and is
    // not replaced.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    // += extends the file name itself, where / would add a path component: "a.json" with "1" gives
    // "a.json1".
    result += std::string(suffix);
    return result;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    // load runs without the mutex, which is fine only because no other thread can reach the object
    // during construction.
    if (persistent()) {
        load();
    }
}

std::filesystem::path SettingsStore::filePath() const {
    return persistent() ? folder_ / std::string(FILE_NAME) : std::filesystem::path();
}

void SettingsStore::load() {
    const std::filesystem::path file = filePath();
    // A temporary file is never the real one: at best it is a copy that never got renamed.
    if (Result<void> cleared = removeLeftoverTemporaries(file); !cleared) {
        Log::warningf("settings: {}; saves use temporary files of other names", cleared.error());
    }

    // Empty when the settings were read, or when there are none yet.
    const auto read = [this, &file]() -> std::string {
        const Result<std::optional<std::string>> text = readFileIfPresent(file, MAX_FILE_BYTES);
        if (!text) {
            return text.error();
        }
        // A missing file is no error: the reason stays empty and the settings start out empty.
        if (!*text) {
            return {};
        }
        const std::string bad = decode(**text, values_);
        return bad.empty() ? bad : fmt::format("cannot read \"{}\": {}", file.string(), bad);
    };
    std::string reason = read();
    if (reason.empty()) {
        return;
    }
    // Another instance may have saved a whole file since; look again while none can.
    const Result<FolderLock> lock = FolderLock::acquire(folder_);
    if (lock) {
        reason = read();
        if (reason.empty()) {
            return;
        }
    }
    values_.clear();

    // Starts as EEXIST so that the loop is entered.
    int moveError = EEXIST;
    std::filesystem::path aside;
    // Goes on only while the name is taken: with copies 1 and 2 present, the third try succeeds.
    // Any other error ends the search at once, and with every number taken EEXIST remains as the
    // reason.
    for (int n = 1; n <= MAX_CORRUPT_COPIES && moveError == EEXIST; ++n) {
        aside = withSuffix(file, fmt::format("{}{}", CORRUPT_SUFFIX, n));
        moveError = renameNoReplace(file, aside);
    }
    if (moveError == 0) {
        Log::errorf("settings: {}; it is kept as \"{}\" and the settings start from their defaults",
                    reason, aside.filename().string());
        return;
    }
    // From here on saveLocked refuses to write, as a save would destroy the only copy of what the
    // file holds.
    protectUnreadFile_ = true;
    Log::errorf(
        "settings: {}; it cannot be moved aside either ({}), so it is left as it is, the settings "
        "start from their defaults and will not be saved over it",
        reason, errorText(moveError));
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    // A key held as another kind counts as absent: after setFloat on a key, getInt gives
    // defaultValue and does not convert. The other getters work the same way.
    const int* value = found == values_.end() ? nullptr : std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    const float* value = found == values_.end() ? nullptr : std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    const std::string* value =
        found == values_.end() ? nullptr : std::get_if<std::string>(&found->second);
    // A copy made under the lock, so later changes to the store do not touch what the caller
    // holds.
    return value ? *value : std::string(defaultValue);
}

void SettingsStore::setInt(std::string_view key, int value) {
    set(key, value);
}

void SettingsStore::setFloat(std::string_view key, float value) {
    set(key, value);
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    // The value is checked here and the key in set. Text that is refused leaves an earlier value
    // under the key in place. Since decode reads the file as JSON, bad bytes let in here could
    // make the saved file unreadable.
    if (!validUtf8(value)) {
        Log::errorf("settings: the text for \"{}\" is not valid UTF-8 and is not stored",
                    validUtf8(key) ? key : std::string_view("?"));
        return;
    }
    set(key, std::string(value));
}

void SettingsStore::set(std::string_view key, Value value) {
    if (!validUtf8(key)) {
        Log::error("settings: a key that is not valid UTF-8 is not stored");
        return;
    }
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found != values_.end()) {
        // The new value may be of another kind; the old one is gone, which keeps one kind per key
        // as decode demands.
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

bool SettingsStore::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

std::optional<SettingKind> SettingsStore::kindOf(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    // The variant's index is taken as the kind, so SettingKind must list its kinds in the same
    // order as the types in Value.
    return static_cast<SettingKind>(found->second.index());
}

std::vector<std::string> SettingsStore::keys() const {
    std::lock_guard lock(mutex_);
    // A snapshot: keys added or deleted after the call do not show in it.
    std::vector<std::string> result;
    result.reserve(values_.size());
    for (const auto& entry : values_) {
        result.push_back(entry.first);
    }
    return result;
}

void SettingsStore::deleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found != values_.end()) {
        values_.erase(found);
    }
}

void SettingsStore::deleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

void SettingsStore::setFaultHook(FaultHook hook) {
    std::lock_guard lock(mutex_);
    faultHook_ = std::move(hook);
}

bool SettingsStore::save() {
    std::lock_guard lock(mutex_);
    return saveLocked();
}

// The caller must hold mutex_, since values_ and faultHook_ are read here. It stays held while the
// file is written, so getters and setters on other threads wait for the disk.
bool SettingsStore::saveLocked() {
    if (!persistent()) {
        // A store without a folder has nothing to write, so this counts as success.
        return true;
    }
    const std::filesystem::path file = filePath();
    if (protectUnreadFile_) {
        Log::errorf("settings: not saving over \"{}\", which could not be read or moved aside",
                    file.string());
        return false;
    }
    // A simulated crash ends the save as a real one would: without a word.
    bool crashed = false;
    WriteFaultHook hook;
    // Without a fault hook, `hook` stays empty; the wrapper calls faultHook_ without checking it,
    // so it must not be installed then.
    if (faultHook_) {
        hook = [this, &crashed](WriteStep step) {
            const WriteFault fault = faultHook_(step);
            // Once set, the flag stays set, whatever later steps return.
            crashed = crashed || fault == WriteFault::Crash;
            return fault;
        };
    }
    const Result<void> written = writeFileAtomically(file, encode(values_), hook);
    if (!written && !crashed) {
        Log::errorf("settings: {}", written.error());
    }
    // A simulated crash is kept out of the log only; the result still comes from the write itself.
    return written.ok();
}

}  // namespace engine
