// The string table (loc.xml and the extra tables beside it): the first byte says whether the
// rest is read as the main table or as an extra one. What loads is then looked up the way labels
// use it: every key in every language, every text and the input itself as label texts (the key
// scanner decodes UTF-8), and a text that names keys.
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "harness.hpp"
#include "localisation/localizator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    arena::fuzz::Harness::get();
    engine::ScopedLogCapture quiet;
    engine::Runtime runtime;  // fresh tables: class-level state resets with the runtime
    const bool main = data[0] % 2 == 0;
    const std::string_view table = arena::fuzz::text(data + 1, size - 1);
    if (!Localizator::ImportTable(table, "Fuzz/loc", main)) {
        return 0;
    }
    std::string keys;
    for (const auto& [key, texts] : Localizator::GetStrings()) {
        for (const auto& [language, text] : texts) {
            (void)Localizator::GetString(key, language);
            (void)Localizator::Localize(text);
        }
        keys += "[" + key + "] ";
    }
    (void)Localizator::Localize(keys + "[" + std::string(table.substr(0, 64)));
    // Labels hold any bytes content gives them: the whole input as one label's text.
    (void)Localizator::Localize(table);
    return 0;
}
