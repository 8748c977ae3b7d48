/*
 * Finds content files by extensionless path, parses them, and keeps loaded assets and templates in
 * maps by path, so later requests share one instance. The work is done by throwing functions;
 * their wrappers turn a ContentError into a Result, which goes back to a loader or is logged.
 * Reading fields or building a template can ask for further assets and templates, so loads nest,
 * and loading_ holds the keys in progress to catch a file that leads back to itself. Open
 * instances form a stack through previous_, so they must be closed in reverse order.
 */
#include "engine/content/resources.hpp"

#include <algorithm>

#include "engine/content/content_error.hpp"
#include "engine/content/field_traits.hpp"
#include "engine/content/load_scope.hpp"
#include "engine/content/object_template.hpp"
#include "engine/content/scene_builder.hpp"
#include "engine/content/type_registry.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/file_io.hpp"

namespace engine {

namespace {
Resources* currentResources = nullptr;
constexpr const char* EXTENSIONS[] = {".json", ".txt", ".xml"};
}  // namespace

// Judges the text alone, without touching the disk: "Templates/Enemy" passes, while "", "/a",
// "a//b", "a/" and "a/../b" are refused.
bool isSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The <= makes a trailing slash count: for "a/" the second pass starts at 2, the size, and
    // finds an empty part. Without such a slash, start ends at size + 1 and the loop stops.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

Result<nlohmann::json> readJsonFile(const std::filesystem::path& file,
                                    const std::string& shownName) {
    const Result<std::string> text = readFile(file, MAX_CONTENT_FILE_BYTES);
    if (!text) {
        return text.failure();
    }
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& error) {
        return Error{shownName + ": invalid JSON: " + error.what()};
    }
}

Resources::Resources(Runtime& runtime, std::filesystem::path contentRoot)
    : runtime_(runtime), root_(std::move(contentRoot)), previous_(currentResources) {
    currentResources = this;
}

Resources::~Resources() {
    templates_.clear();
    // The runtime may be gone already, and its scenes with it. Unloading this scene takes the
    // prototypes along, so a template still held elsewhere finds its reference null and gives no
    // more copies.
    if (prototypes_ && Runtime::exists()) {
        runtime_.unloadScene(*prototypes_);
    }
    currentResources = previous_;
}

Resources& Resources::current() {
    if (!currentResources) {
        // Nothing to give and no way back: callers that may run without them ask exists() first.
        Log::error("content: Resources::current() called while no resources are open");
        std::abort();
    }
    return *currentResources;
}

bool Resources::exists() {
    return currentResources != nullptr;
}

Scene& Resources::prototypes() {
    // Made on first use, so the pointer stays null, and the destructor has nothing to unload,
    // until a template is loaded.
    if (!prototypes_) {
        prototypes_ = &runtime_.createScene("Templates", -1, false);
    }
    return *prototypes_;
}

std::optional<std::filesystem::path> Resources::locate(std::string_view path) const {
    if (!isSafeContentPath(path)) {
        return std::nullopt;
    }
    const std::filesystem::path base = resourcesFolder() / std::filesystem::path(path);
    for (const char* extension : EXTENSIONS) {
        std::filesystem::path candidate = base;
        // Appends to the whole name instead of replacing an extension, so "Level.1" is looked up
        // as "Level.1.json". The bare path is tried last, which lets a caller name a file with its
        // extension.
        candidate += extension;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(base, error)) {
        return base;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    const auto file = locate(path);
    if (!file) {
        return std::nullopt;
    }
    Result<std::string> text = readFile(*file, MAX_CONTENT_FILE_BYTES);
    if (!text) {
        Log::error(text.error());
        return std::nullopt;
    }
    return std::move(*text);
}

// Not cached: each call reads and parses the file again, and callers get separate copies.
std::shared_ptr<const nlohmann::json> Resources::loadJson(std::string_view path) const {
    const auto file = locate(path);
    if (!file) {
        return nullptr;
    }
    Result<nlohmann::json> json = readJsonFile(*file, file->string());
    if (!json) {
        Log::error(json.error());
        return nullptr;
    }
    return std::make_shared<const nlohmann::json>(std::move(*json));
}

// Both failures throw. With `from`, the error is raised through the scope of the referring file;
// without it, a plain ContentError carries the message.
std::filesystem::path Resources::resolveOrFail(std::string_view path, LoadScope* from) const {
    if (!isSafeContentPath(path)) {
        const std::string message =
            "the content path \"" + std::string(path) + "\" must stay inside the resources folder";
        from ? from->fail(message) : throw ContentError(message);
    }
    auto file = locate(path);
    if (!file) {
        const std::string message = "no resource \"" + std::string(path) + "\"";
        from ? from->fail(message) : throw ContentError(message);
    }
    return *file;
}

Result<std::shared_ptr<void>> Resources::loadAsset(std::string_view path, std::type_index type,
                                                   LoadScope* from) {
    try {
        return loadAssetOrFail(path, type, from);
    } catch (const ContentError& error) {
        return Error{error.what()};
    }
}

std::shared_ptr<void> Resources::loadAssetOrFail(std::string_view path, std::type_index type,
                                                 LoadScope* from) {
    const std::string key(path);
    if (auto found = assets_.find(key); found != assets_.end()) {
        // The cache is keyed by path alone, and loadConfig and loadShared cast the result without
        // a check, so a path first loaded as one type must be refused for another.
        if (assetTypes_.at(key) != type) {
            const std::string message = "\"" + key + "\" is an asset of another type";
            from ? from->fail(message) : throw ContentError(message);
        }
        return found->second;
    }
    const AssetType* assetType = TypeRegistry::global().assetFor(type);
    if (!assetType) {
        throw ContentError("no asset type is registered for \"" + key + "\"");
    }
    const std::filesystem::path file = resolveOrFail(path, from);
    // A key is in loading_ only while its content is being read, so finding it here means that
    // reading led back to the same path. If A names B and B names A, the second request for A
    // stops here instead of recursing without end.
    if (loading_.count(key)) {
        const std::string message = "\"" + key + "\" refers back to itself";
        from ? from->fail(message) : throw ContentError(message);
    }
    const nlohmann::json json = LoadScope::take(readJsonFile(file, file.string()));
    LoadScope scope(file.string(), *this);
    if (!json.is_object()) {
        scope.fail("an asset file holds a JSON object");
    }
    auto typeName = json.find("type");
    if (typeName == json.end() || !typeName->is_string() ||
        typeName->get<std::string>() != assetType->name) {
        scope.setField("type");
        scope.fail("expected an asset of type \"" + assetType->name + "\"");
    }
    // The fields are read from a copy without "type", which belongs to the loader and not to the
    // asset.
    nlohmann::json fields = json;
    fields.erase("type");

    loading_.insert(key);
    std::shared_ptr<void> asset = assetType->create();
    try {
        assetType->fields.readAll(asset.get(), fields, scope);
        if (assetType->validate) {
            if (const Result<void> valid = assetType->validate(asset.get()); !valid) {
                scope.fail(valid.error());
            }
        }
    } catch (...) {
        // A key left behind would make the next attempt at this path report a cycle that is not
        // there.
        loading_.erase(key);
        throw;
    }
    loading_.erase(key);
    // Cached only after reading and validation succeed, so a failed path is read from disk again
    // at the next request.
    assets_.emplace(key, asset);
    assetTypes_.emplace(key, type);
    return asset;
}

std::shared_ptr<void> Resources::loadAssetLogged(std::string_view path, std::type_index type) {
    Result<std::shared_ptr<void>> asset = loadAsset(path, type, nullptr);
    if (!asset) {
        Log::error(asset.error());
        return nullptr;
    }
    return *asset;
}

std::shared_ptr<const ObjectTemplate> Resources::loadTemplate(std::string_view path) {
    Result<std::shared_ptr<const ObjectTemplate>> loaded = loadTemplate(path, nullptr);
    if (!loaded) {
        Log::error(loaded.error());
        return nullptr;
    }
    return *loaded;
}

Result<std::shared_ptr<const ObjectTemplate>> Resources::loadTemplate(std::string_view path,
                                                                      LoadScope* from) {
    try {
        return loadTemplateOrFail(path, from);
    } catch (const ContentError& error) {
        return Error{error.what()};
    }
}

std::shared_ptr<const ObjectTemplate> Resources::loadTemplateOrFail(std::string_view path,
                                                                    LoadScope* from) {
    const std::string key(path);
    if (auto found = templates_.find(key); found != templates_.end()) {
        return found->second;
    }
    const std::filesystem::path file = resolveOrFail(path, from);
    if (loading_.count(key)) {
        const std::string message = "the template \"" + key + "\" contains itself";
        from ? from->fail(message) : throw ContentError(message);
    }
    const nlohmann::json json = LoadScope::take(readJsonFile(file, file.string()));
    LoadScope scope(file.string(), *this);
    if (!json.is_object() || !json.contains("object") || json.size() != 1) {
        scope.fail("a template file holds {\"object\": {...}}");
    }
    // Built into a scene of its own first, so a bad file leaves no half-built prototype behind.
    Scene& staging = runtime_.createScene("Template " + key, -1, false);
    std::vector<SceneObject*> roots;
    loading_.insert(key);
    try {
        SceneBuilder builder(*this, scope);
        // The object is wrapped in a list of one, so a successful build gives exactly one root for
        // front() below. The builder keeps pointers into this temporary list, which lives until
        // the call is over.
        roots = LoadScope::take(builder.build(nlohmann::json::array({json["object"]}), staging));
    } catch (...) {
        loading_.erase(key);
        runtime_.unloadScene(staging);
        throw;
    }
    loading_.erase(key);
    SceneObject& prototype = *roots.front();
    prototype.setParent(nullptr);
    Scene& home = prototypes();
    SceneObject* kept = runtime_.instantiateInto(prototype, home);
    // Unloaded before the null check, so the staging scene goes away whether or not the copy
    // worked. `prototype` goes with it; from here on use `kept`.
    runtime_.unloadScene(staging);
    if (!kept) {
        throw ContentError(file.string() + ": a component of the template cannot be copied");
    }
    auto objectTemplate = std::make_shared<const ObjectTemplate>(key, *kept);
    templates_.emplace(key, objectTemplate);
    return objectTemplate;
}

std::vector<std::string> Resources::list(std::string_view folder) const {
    std::vector<std::string> paths;
    // An empty folder means the whole resources folder, so it has to bypass the path check, which
    // refuses empty text.
    if (!folder.empty() && !isSafeContentPath(folder)) {
        return paths;
    }
    const std::filesystem::path base = resourcesFolder();
    const std::filesystem::path start =
        folder.empty() ? base : base / std::filesystem::path(folder);
    std::error_code error;
    if (!std::filesystem::is_directory(start, error)) {
        return paths;
    }
    // With an error code, a directory that cannot be read ends the walk instead of throwing, and
    // the paths found so far are returned.
    for (auto it = std::filesystem::recursive_directory_iterator(start, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) {
            continue;
        }
        std::filesystem::path relative = std::filesystem::relative(it->path(), base, error);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    // "Menu.json" and "Menu.txt" both become "Menu". Sorting puts such twins side by side, as
    // unique needs.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

// Hands the scope on, so that an unknown path or a cycle is reported by the file that holds the
// field. The shared variant below returns the same cached instance, without the const.
std::shared_ptr<const void> resolveAssetForField(LoadScope& scope, const std::string& path,
                                                 std::type_index type) {
    return LoadScope::take(scope.resources().loadAsset(path, type, &scope));
}

std::shared_ptr<void> resolveSharedAssetForField(LoadScope& scope, const std::string& path,
                                                 std::type_index type) {
    return LoadScope::take(scope.resources().loadAsset(path, type, &scope));
}

}  // namespace engine
