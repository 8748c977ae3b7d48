#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/content_path.hpp"
#include "engine/core/result.hpp"

namespace engine {

class LoadScope;
class ObjectTemplate;
class Runtime;
class Scene;

// Content read by path below <content root>/resources: text, JSON, configuration and shared data
// assets, and object templates. A path has no extension ("WindowAssets/Pause"); ".json", ".txt" and
// ".xml" are tried in that order. Assets and templates are read once and shared for the life of
// this object (one per process in the game). A path that leaves the resources folder is refused.
class Resources {
  public:
    Resources(Runtime& runtime, std::filesystem::path contentRoot);
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
    ~Resources();

    static Resources& current();
    static bool exists();

    const std::filesystem::path& contentRoot() const { return root_; }
    std::filesystem::path resourcesFolder() const { return root_ / "resources"; }

    // The file behind a resource path, if there is one.
    std::optional<std::filesystem::path> locate(std::string_view path) const;
    // Missing resources give nothing and log nothing: callers report them in their own words. A
    // file that is refused (see readFile) gives nothing with its error logged.
    std::optional<std::string> loadText(std::string_view path) const;
    // Bad JSON is logged as an error naming the file.
    std::shared_ptr<const nlohmann::json> loadJson(std::string_view path) const;

    // Configuration assets: read-only, one instance per path. Null, with one error logged, when
    // the file is missing, is not JSON, names another type, or has a bad field.
    template <class T>
    std::shared_ptr<const T> loadConfig(std::string_view path) {
        return std::static_pointer_cast<const T>(loadAssetLogged(path, typeid(T)));
    }
    // Shared data assets: the same instance for the whole process, changed at run time, never
    // written back.
    template <class T>
    std::shared_ptr<T> loadShared(std::string_view path) {
        return std::static_pointer_cast<T>(loadAssetLogged(path, typeid(T)));
    }
    template <class T>
    std::vector<std::shared_ptr<const T>> loadAllConfigs(std::string_view folder) {
        std::vector<std::shared_ptr<const T>> assets;
        for (const std::string& path : list(folder)) {
            if (auto asset = loadConfig<T>(path)) {
                assets.push_back(std::move(asset));
            }
        }
        return assets;
    }

    std::shared_ptr<const ObjectTemplate> loadTemplate(std::string_view path);

    // Resource paths below a folder (recursively), without extensions, in a stable sorted order.
    std::vector<std::string> list(std::string_view folder) const;

    // For the loaders: the same, with the error in the words of the file that refers to the
    // asset or template (`from`, when given), and nothing logged.
    Result<std::shared_ptr<void>> loadAsset(std::string_view path, std::type_index type,
                                            LoadScope* from);
    Result<std::shared_ptr<const ObjectTemplate>> loadTemplate(std::string_view path,
                                                               LoadScope* from);
    // Where templates keep their prototypes: a scene that never runs.
    Scene& prototypes();

  private:
    std::shared_ptr<void> loadAssetLogged(std::string_view path, std::type_index type);
    std::shared_ptr<void> loadAssetOrFail(std::string_view path, std::type_index type,
                                          LoadScope* from);
    std::shared_ptr<const ObjectTemplate> loadTemplateOrFail(std::string_view path,
                                                             LoadScope* from);
    std::filesystem::path resolveOrFail(std::string_view path, LoadScope* from) const;

    Runtime& runtime_;
    std::filesystem::path root_;
    Scene* prototypes_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<void>> assets_;
    std::unordered_map<std::string, std::type_index> assetTypes_;
    std::unordered_map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
    std::unordered_set<std::string> loading_;
    Resources* previous_ = nullptr;
};

// No content file (scene, template, asset, text) may be larger.
inline constexpr std::size_t MAX_CONTENT_FILE_BYTES = 64u << 20;

// Reads (see readFile) and parses a JSON file nested at most MAX_JSON_DEPTH deep; a parse error
// names the file as `shownName`.
Result<nlohmann::json> readJsonFile(const std::filesystem::path& file,
                                    const std::string& shownName);

}  // namespace engine
