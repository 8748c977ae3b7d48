// Action maps and assets: named groups of actions and the bindings they share.
//
// A map owns its actions and one list of bindings in file order; each action keeps the indices of
// its own. Lookups go by name (ignoring case) or id; "Map/Action" names an action of one map, a
// bare name is looked for in every map in order. An asset is read from a file whole through the
// JSON reader (action_json.cpp), and enabling or disabling it walks its maps and their actions.

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/input/control_path.hpp"
#include "engine/input/input_action.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/file_io.hpp"

namespace engine {

// ---- InputActionMap ----

InputActionMap::InputActionMap(InputActionAsset& asset, std::string name, std::string id)
    : asset_(&asset), name_(std::move(name)), id_(std::move(id)) {}

// Members are destroyed in reverse order of declaration, so shapes_ and bindings_ are gone before
// the actions in actions_ are destroyed. Code run from an action's destructor therefore cannot
// read the map's binding list.
InputActionMap::~InputActionMap() = default;

// Names compare ignoring case, ids exactly. The empty check keeps an action without an id from
// matching an empty search text through its id. The first hit in list order wins, so an earlier
// action whose name equals a later action's id hides the later one.
InputAction* InputActionMap::tryFindAction(std::string_view nameOrId) const {
    for (const auto& action : actions_) {
        if (equalsIgnoreCase(action->name(), nameOrId) ||
            (!action->id().empty() && action->id() == nameOrId)) {
            return action.get();
        }
    }
    return nullptr;
}

InputAction* InputActionMap::findAction(std::string_view nameOrId) const {
    InputAction* action = tryFindAction(nameOrId);
    if (!action) {
        Log::errorf("input: no action '{}' in map '{}' of '{}'", std::string(nameOrId), name_,
                    asset_->name());
    }
    return action;
}

// Enabling in list order matters to listeners, because notifications are raised in the order the
// actions were enabled.
void InputActionMap::enable() {
    for (const auto& action : actions_) {
        action->enable();
    }
}

// An action in progress is cancelled at once, so its listeners run inside this loop while later
// actions of the map may still be enabled.
void InputActionMap::disable() {
    for (const auto& action : actions_) {
        action->disable();
    }
}

bool InputActionMap::enabled() const {
    return std::any_of(actions_.begin(), actions_.end(),
                       [](const auto& action) { return action->enabled(); });
}

// ---- InputActionAsset ----

InputActionAsset::~InputActionAsset() {
    // This has to happen in the destructor body: maps_ and the other members are still alive here,
    // so listeners of the resulting cancels can still reach the action, its map and the asset.
    disable();
}

Result<std::unique_ptr<InputActionAsset>> InputActionAsset::fromFile(
    const std::filesystem::path& file) {
    // The limit is 4u << 20, which is 4,194,304 bytes.
    const Result<std::string> text = readFile(file, MAX_FILE_BYTES);
    if (!text) {
        return Error{"input actions: " + text.error()};
    }
    Result<std::unique_ptr<InputActionAsset>> asset = fromJson(*text);
    if (!asset) {
        // fromJson sees the text alone, so the file name is put in front of its error here.
        return Error{file.string() + ": " + asset.error()};
    }
    return asset;
}

InputActionMap* InputActionAsset::findActionMap(std::string_view nameOrId) const {
    for (const auto& map : maps_) {
        if (equalsIgnoreCase(map->name(), nameOrId) ||
            (!map->id().empty() && map->id() == nameOrId)) {
            return map.get();
        }
    }
    Log::errorf("input: no action map '{}' in '{}'", std::string(nameOrId), name_);
    return nullptr;
}

InputAction* InputActionAsset::tryFindAction(std::string_view path) const {
    // The first slash splits the path: "Gameplay/Move" looks for "Move" in map "Gameplay", and
    // "Gameplay/Move/Up" would look for an action called "Move/Up". The part before the slash is
    // compared with map names, not with map ids.
    const std::size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view mapName = path.substr(0, slash);
        for (const auto& map : maps_) {
            if (equalsIgnoreCase(map->name(), mapName)) {
                // The first map of that name decides. If it lacks the action the result is null,
                // even when a later map of the same name has it.
                return map->tryFindAction(path.substr(slash + 1));
            }
        }
        return nullptr;
    }
    for (const auto& map : maps_) {
        if (InputAction* action = map->tryFindAction(path)) {
            return action;
        }
    }
    return nullptr;
}

InputAction* InputActionAsset::findAction(std::string_view path) const {
    InputAction* action = tryFindAction(path);
    if (!action) {
        const std::size_t slash = path.find('/');
        // Picks the more helpful message: with a slash and no map of that name, the map is
        // reported as missing; if the map exists or the path is a bare name, the action is.
        if (slash != std::string_view::npos &&
            std::none_of(maps_.begin(), maps_.end(), [&](const auto& map) {
                return equalsIgnoreCase(map->name(), path.substr(0, slash));
            })) {
            Log::errorf("input: no action map '{}' in '{}' (looking for action '{}')",
                        std::string(path.substr(0, slash)), name_, std::string(path));
        } else {
            Log::errorf("input: no action '{}' in '{}'", std::string(path), name_);
        }
    }
    return action;
}

// Ids are compared exactly, and bindings without an id are skipped. bindingIndex may be null and
// is written on a hit alone, so after a null result it still holds what the caller put there. The
// index counts within the action's own bindings, as applyBindingOverride expects, not within the
// map's list.
InputAction* InputActionAsset::findBinding(std::string_view bindingId,
                                           std::size_t* bindingIndex) const {
    for (const auto& map : maps_) {
        for (const auto& action : map->actions_) {
            for (std::size_t i = 0; i < action->bindingCount(); ++i) {
                if (!action->binding(i).id.empty() && action->binding(i).id == bindingId) {
                    if (bindingIndex) {
                        *bindingIndex = i;
                    }
                    return action.get();
                }
            }
        }
    }
    return nullptr;
}

void InputActionAsset::enable() {
    for (const auto& map : maps_) {
        map->enable();
    }
}

void InputActionAsset::disable() {
    for (const auto& map : maps_) {
        map->disable();
    }
}

bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](const auto& map) { return map->enabled(); });
}

// Sets a flag on each action and resolves nothing here, so the entries an action is working with
// stay untouched until it resolves again.
void InputActionAsset::bindingsChanged() {
    for (const auto& map : maps_) {
        for (const auto& action : map->actions_) {
            action->bindingsChanged();
        }
    }
}

void InputActionAsset::setBindingMask(std::optional<InputBinding> mask) {
    bindingMask_ = std::move(mask);
    bindingsChanged();
}

// No value means there is no restriction, while an empty list means that none of the chosen
// devices is present or that no InputSystem exists. The stored ids are left as they are; the
// filtering is done anew on each call.
std::optional<std::vector<InputDevice*>> InputActionAsset::devices() const {
    if (!deviceIds_) {
        return std::nullopt;
    }
    std::vector<InputDevice*> live;
    if (InputSystem::exists()) {
        for (int id : *deviceIds_) {
            if (InputDevice* device = InputSystem::current().deviceById(id)) {
                live.push_back(device);
            }
        }
    }
    return live;
}

void InputActionAsset::setDevices(const std::optional<std::vector<InputDevice*>>& devices) {
    if (!devices) {
        deviceIds_.reset();
    } else {
        std::vector<int> ids;
        for (const InputDevice* device : *devices) {
            // Null pointers and devices with id 0 are dropped. If nothing remains, deviceIds_
            // holds an empty list, which allowsDevice treats as "no device" and not as "every
            // device".
            if (device && device->id() != 0) {
                ids.push_back(device->id());
            }
        }
        deviceIds_ = std::move(ids);
    }
    bindingsChanged();
}

bool InputActionAsset::allowsDevice(const InputDevice& device) const {
    return !deviceIds_ ||
           std::find(deviceIds_->begin(), deviceIds_->end(), device.id()) != deviceIds_->end();
}

// The pointer refers to an element of controlSchemes_, so it is good no longer than the asset.
// With duplicate names the first scheme is returned.
const InputControlScheme* InputActionAsset::findControlScheme(std::string_view name) const {
    for (const InputControlScheme& scheme : controlSchemes_) {
        if (equalsIgnoreCase(scheme.name, name)) {
            return &scheme;
        }
    }
    return nullptr;
}

bool InputActionAsset::applyBindingOverride(std::string_view actionPath, std::size_t bindingIndex,
                                            std::string_view path) {
    InputAction* action = findAction(actionPath);
    // findAction has already logged a missing action, and the short circuit then skips the call on
    // null.
    return action && action->applyBindingOverride(bindingIndex, path);
}

void InputActionAsset::removeAllBindingOverrides() {
    for (const auto& map : maps_) {
        for (const auto& action : map->actions_) {
            action->removeAllBindingOverrides();
        }
    }
}

}  // namespace engine
