// Loading the tables: "loc" gives the language tags and its lines, then "user_loc" and
// "fake_update_loc", when present, add lines. Lines are read from the end of each file backwards
// and a text once stored is never replaced, so the line nearer the end wins and the main table
// wins over the extra ones. Any failure empties the whole table: nothing half-loads.
#include <map>

#include "engine/content/resources.hpp"
#include "localisation/localizator.hpp"

namespace {
using Language = Localizator::Language;
}

// Rebuilds the map from element name to language that ParseText relies on. It stops at the first
// bad child, leaving the tags read up to that point in place.
engine::Result<void> Localizator::ParseLanguages(const engine::XmlElement& languages_node) {
    languageTags.clear();
    for (const engine::XmlElement& child : languages_node.children) {
        const std::optional<Language> language = engine::parseSystemLanguage(child.name);
        if (!language) {
            return engine::Error{"<" + child.name + "> in <Languages> is not a language"};
        }
        const std::string* tag = child.attribute("tag");
        if (!tag) {
            return engine::Error{"<" + child.name + "> in <Languages> has no tag"};
        }
        // emplace keeps the first entry, so when two languages share a tag the earlier one holds
        // it.
        languageTags.emplace(*tag, *language);
    }
    languageTags.insert_or_assign("", Language::English);
    return {};
}

// Walks backwards because AddString keeps the first text it receives: if two lines share a key,
// the later one in the file is stored first and the earlier one fills in only languages still
// lacking a text. A line without a key stops the parse, with the lines after it already stored.
engine::Result<void> Localizator::ParseText(const engine::XmlElement& text_node) {
    const std::vector<const engine::XmlElement*> lines = text_node.childrenNamed("Line");
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::string* key = (*line)->attribute("text");
        if (!key) {
            return engine::Error{"a <Line> has no text attribute"};
        }
        // The last child of each known tag holds the line's text in that language.
        std::map<std::string_view, const engine::XmlElement*> byTag;
        for (const engine::XmlElement& child : (*line)->children) {
            // Children with unknown tags are skipped without an error. This check also guarantees
            // that the find below succeeds.
            if (languageTags.count(child.name) > 0) {
                byTag[child.name] = &child;
            }
        }
        for (const auto& [tag, child] : byTag) {
            AddString(*key, child->text, languageTags.find(tag)->second);
        }
    }
    return {};
}

// An empty text is stored as the key itself, so key "ok" with an empty French text shows "ok".
// That counts as a stored text, so a later table cannot replace it, and GetString does not fall
// back to another language for it.
void Localizator::AddString(std::string_view type, std::string_view str, Language language) {
    auto entry = strings.find(type);
    if (entry == strings.end()) {
        entry = strings.emplace(std::string(type), LanguageTexts{}).first;
    }
    entry->second.try_emplace(language, str.empty() ? type : str);
}

// Extra tables skip the language step and are read with the tags the main table left in
// languageTags, so the main table has to be imported first.
engine::Result<void> Localizator::ImportTable(std::string_view bytes, std::string_view name,
                                              bool main) {
    engine::Result<engine::XmlElement> document = engine::parseXml(bytes, name);
    if (!document) {
        return document.failure();
    }
    const engine::XmlElement* body = document->lastChild("body");
    // A document without a body is logged but counts as success, so ImportStrings goes on to the
    // next table.
    if (!body) {
        DebugError("Localizator: <body> tag in " + std::string(main ? "loc" : "user_loc") +
                   " file could not found!");
        return {};
    }
    if (main) {
        const engine::XmlElement* languagesNode = body->lastChild("Languages");
        if (!languagesNode) {
            return engine::Error{std::string(name) + ": <body> has no <Languages>"};
        }
        if (engine::Result<void> parsed = ParseLanguages(*languagesNode); !parsed) {
            return engine::Error{std::string(name) + ": " + parsed.error()};
        }
    }
    const engine::XmlElement* text = body->lastChild("Text");
    if (!text) {
        return engine::Error{std::string(name) + ": <body> has no <Text>"};
    }
    if (engine::Result<void> parsed = ParseText(*text); !parsed) {
        return engine::Error{std::string(name) + ": " + parsed.error()};
    }
    return {};
}

// The table is emptied first, since AddString would otherwise keep the texts of an earlier load. A
// missing main table is a failure, while a missing extra one is skipped.
void Localizator::ImportStrings() {
    strings.clear();
    // Clears whatever the tables before the failing one had stored, so a broken extra table also
    // discards the main table's lines. languageTags is left as it is.
    auto fail = [](const std::string& reason) {
        strings.clear();
        DebugError("Localizator: Can't load loc file! (" + reason + ")");
    };
    if (!engine::Resources::exists()) {
        fail("no resources to read " + basic_filename + " from");
        return;
    }
    const engine::Resources& resources = engine::Resources::current();
    const std::optional<std::string> main = resources.loadText(basic_filename);
    if (!main) {
        fail("the text resource " + basic_filename + " is missing");
        return;
    }
    if (engine::Result<void> imported = ImportTable(*main, basic_filename, true); !imported) {
        fail(imported.error());
        return;
    }
    for (const std::string& extra : ext_filenames) {
        const std::optional<std::string> table = resources.loadText(extra);
        if (!table) {
            continue;
        }
        if (engine::Result<void> imported = ImportTable(*table, extra, false); !imported) {
            fail(imported.error());
            return;
        }
    }
}
