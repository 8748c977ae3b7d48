#pragma once

#include <memory>
#include <string>

namespace engine {

class ObjectTemplate;

// A field that names an asset by content path; the loader resolves it, so `get()` is ready to use.
// Configuration assets are shared read-only (`AssetRef<const BattleConfig>`); shared data assets
// are the same kind of field with a mutable type, one instance for the whole process.
template <class T>
class AssetRef {
  public:
    AssetRef() = default;
    AssetRef(std::string path, std::shared_ptr<T> asset)
        : path_(std::move(path)), asset_(std::move(asset)) {}

    const std::string& path() const { return path_; }
    T* get() const { return asset_.get(); }
    T* operator->() const { return asset_.get(); }
    T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::shared_ptr<T>& shared() const { return asset_; }

  private:
    std::string path_;
    std::shared_ptr<T> asset_;
};

// A field that names an object template by content path.
using TemplateRef = AssetRef<const ObjectTemplate>;

}  // namespace engine
