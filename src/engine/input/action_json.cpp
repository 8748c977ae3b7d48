/*
 * Turns JSON text into an input action asset, and writes and reads back the binding overrides of
 * such an asset. Small helpers fetch typed fields and throw a ReadError that begins with the place
 * in the document; the public functions at the end catch it and return an Error. An asset is read
 * top down: schemes, then maps, and within a map its actions before its bindings, since a binding
 * looks up its action by name. Overrides are checked as a whole before the first one is applied.
 * The reader keeps no state of its own, so what it has read so far lives in the asset.
 */
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/core/content_path.hpp"
#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"
#include "engine/input/control_path.hpp"
#include "engine/input/input_action.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Thrown inside the reader only; callers get an Error.
class ReadError : public std::runtime_error {
  public:
    explicit ReadError(const std::string& message) : std::runtime_error(message) {}
};

// The result refers into the object, so the parsed document must outlive it. A key whose value is
// null counts as present here and is left to the caller's type check.
const json& field(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) {
        throw ReadError(where + ": missing '" + key + "'");
    }
    return *found;
}

// An empty string passes. Callers that need a non-empty one, such as the names of schemes, maps
// and actions, test for it themselves.
std::string requiredString(const json& object, const char* key, const std::string& where) {
    const json& value = field(object, key, where);
    if (!value.is_string()) {
        throw ReadError(where + ": '" + key + "' must be a string");
    }
    return value.get<std::string>();
}

// A missing key and an explicit null both give an empty string, so callers cannot tell them from
// "". A value of another type is still an error, not a default.
std::string optionalString(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_string()) {
        throw ReadError(where + ": '" + key + "' must be a string");
    }
    return found->get<std::string>();
}

// A missing key means false. Unlike in optionalString, null is an error here, because it is not a
// boolean.
bool optionalBool(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return false;
    }
    if (!found->is_boolean()) {
        throw ReadError(where + ": '" + key + "' must be true or false");
    }
    return found->get<bool>();
}

// Returns a reference into the document rather than a copy; the loops over maps, actions and
// bindings rely on the root staying alive meanwhile.
const json& requiredArray(const json& object, const char* key, const std::string& where) {
    const json& value = field(object, key, where);
    if (!value.is_array()) {
        throw ReadError(where + ": '" + key + "' must be a list");
    }
    return value;
}

void requireObject(const json& value, const std::string& where) {
    if (!value.is_object()) {
        throw ReadError(where + " must be an object");
    }
}

// Builds the place shown in error messages. The caller supplies the separating space: "'Play' "
// with "maps" and 0 gives "'Play' maps[0]", and an empty place with "bindings" and 2 gives
// "bindings[2]".
std::string indexed(const std::string& where, const char* list, std::size_t index) {
    return where + list + "[" + std::to_string(index) + "]";
}

// The match is exact, so "button" is refused, while composite and part names below are compared
// without regard to case.
InputActionType parseActionType(const std::string& text, const std::string& where) {
    if (text == "Value") {
        return InputActionType::Value;
    }
    if (text == "Button") {
        return InputActionType::Button;
    }
    if (text == "PassThrough") {
        return InputActionType::PassThrough;
    }
    throw ReadError(where + ": unknown action type '" + text + "' (Value, Button or PassThrough)");
}

// "2DVector", "2DVector(mode=2)", "Dpad", "1DAxis", "Axis".
detail::BindingShape parseComposite(const std::string& text, const std::string& where) {
    detail::BindingShape shape;
    const std::size_t open = text.find('(');
    // Without a parenthesis open is npos, and substr then takes the whole text as the name.
    const std::string name = text.substr(0, open);
    std::string parameters;
    if (open != std::string::npos) {
        if (text.back() != ')') {
            throw ReadError(where + ": composite '" + text + "' has no closing ')'");
        }
        // Drops both parentheses. For "2DVector(mode=2)" open is 8 and the size 16, so this takes
        // 6 characters from position 9: "mode=2". The check above guarantees the closing one, so
        // the length cannot go below zero.
        parameters = text.substr(open + 1, text.size() - open - 2);
    }
    if (equalsIgnoreCase(name, "2DVector") || equalsIgnoreCase(name, "Dpad")) {
        shape.composite = detail::CompositeKind::Vector2D;
        // "2DVector()" ends up here too and reads the same as "2DVector": the mode stays as
        // BindingShape sets it up.
        if (parameters.empty()) {
            return shape;
        }
        // The parameter text is compared as a whole, so a space within it or a second parameter is
        // an error.
        if (parameters == "mode=0") {
            shape.mode = detail::VectorMode::DigitalNormalized;
        } else if (parameters == "mode=1") {
            shape.mode = detail::VectorMode::Digital;
        } else if (parameters == "mode=2") {
            shape.mode = detail::VectorMode::Analog;
        } else {
            throw ReadError(where + ": composite '" + text +
                            "' takes only mode=0, mode=1 or mode=2");
        }
        return shape;
    }
    if (equalsIgnoreCase(name, "1DAxis") || equalsIgnoreCase(name, "Axis")) {
        if (!parameters.empty()) {
            throw ReadError(where + ": composite '" + text + "' takes no parameters");
        }
        shape.composite = detail::CompositeKind::Axis1D;
        return shape;
    }
    throw ReadError(where + ": unknown composite '" + text + "' (2DVector or 1DAxis)");
}

// Which names are valid depends on the composite that the part belongs to, so the caller has to
// find that one first. Whatever is not a Vector2D is treated as an axis; a further composite kind
// would need its own branch and table here.
detail::CompositePart parsePart(detail::CompositeKind composite, const std::string& name,
                                const std::string& where) {
    using detail::CompositePart;
    struct Named {
        const char* name;
        CompositePart part;
    };
    static constexpr Named vectorParts[] = {{"up", CompositePart::Up},
                                            {"down", CompositePart::Down},
                                            {"left", CompositePart::Left},
                                            {"right", CompositePart::Right}};
    static constexpr Named axisParts[] = {{"negative", CompositePart::Negative},
                                          {"positive", CompositePart::Positive}};
    if (composite == detail::CompositeKind::Vector2D) {
        for (const Named& named : vectorParts) {
            if (equalsIgnoreCase(name, named.name)) {
                return named.part;
            }
        }
        throw ReadError(where + ": a 2DVector has no part '" + name +
                        "' (up, down, left or right)");
    }
    for (const Named& named : axisParts) {
        if (equalsIgnoreCase(name, named.name)) {
            return named.part;
        }
    }
    throw ReadError(where + ": a 1DAxis has no part '" + name + "' (negative or positive)");
}

// Nesting is held to a depth: errors print values, and printing recurses.
json parseJson(std::string_view text) {
    Result<json> parsed = parseJsonText(text);
    if (!parsed) {
        throw ReadError("not JSON: " + parsed.error());
    }
    // Moves the document out of the result instead of copying the whole tree.
    return std::move(parsed).value();
}

}  // namespace

// Reads action maps and override lists; all the friend access to the action classes is here.
class ActionMapReader {
  public:
    // Fills a new asset step by step. A ReadError from any step destroys the unique_ptr and the
    // partly filled asset with it, so a caller gets a complete asset or none.
    static std::unique_ptr<InputActionAsset> readAsset(std::string_view text) {
        const json root = parseJson(text);
        requireObject(root, "the top level");
        std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
        asset->name_ = requiredString(root, "name", "the top level");
        // The name becomes the overrides file's name in the user data folder.
        if (!isSafeContentPath(asset->name_) || asset->name_.find('/') != std::string::npos) {
            throw ReadError("the top level: the name '" + asset->name_ +
                            "' must be a plain file name (no '/', no '..')");
        }
        // The name is known to be valid from here on, so later messages can use it as their place.
        const std::string where = "'" + asset->name_ + "'";
        const json& maps = requiredArray(root, "maps", where);
        if (root.contains("controlSchemes")) {
            const json& schemes = requiredArray(root, "controlSchemes", where);
            for (std::size_t s = 0; s < schemes.size(); ++s) {
                readScheme(*asset, schemes[s], indexed(where + " ", "controlSchemes", s));
            }
        }
        std::set<std::string> mapNames;
        for (std::size_t m = 0; m < maps.size(); ++m) {
            const std::string mapWhere = indexed(where + " ", "maps", m);
            readMap(*asset, maps[m], mapWhere);
            // readMap has just appended the map, so back() is the one to test. Names are compared
            // in lower case: "Player" and "player" clash. Finding the clash after the map was
            // added does no harm, as the throw discards the asset.
            if (!mapNames.insert(toLowerAscii(asset->maps_.back()->name())).second) {
                throw ReadError(mapWhere + ": a second map named '" + asset->maps_.back()->name() +
                                "'");
            }
        }
        // Runs after the last map because ids must be unique across the whole asset, not just
        // within a map: applyOverrides looks a binding up by its id alone.
        checkBindingIds(*asset, where);
        return asset;
    }

    // Writes just the bindings that have an override, in the order of maps, actions and bindings.
    // The result has the form that applyOverrides reads.
    static std::string overridesToJson(const InputActionAsset& asset) {
        json list = json::array();
        for (const auto& map : asset.maps_) {
            for (const auto& action : map->actions_) {
                for (std::size_t i = 0; i < action->bindingCount(); ++i) {
                    const InputBinding& binding = action->binding(i);
                    // Tests whether an override is present, not whether its text is empty.
                    if (!binding.overridePath) {
                        continue;
                    }
                    json entry = {{"action", action->path()}};
                    // The id is preferred because it still finds the binding after bindings have
                    // been reordered. The index is the fallback for a binding without one; it
                    // counts within the action, not within the map.
                    if (!binding.id.empty()) {
                        entry["id"] = binding.id;
                    } else {
                        entry["index"] = i;
                    }
                    entry["path"] = *binding.overridePath;
                    list.push_back(std::move(entry));
                }
            }
        }
        const json root = {{"asset", asset.name_}, {"bindings", std::move(list)}};
        return root.dump(4) + "\n";
    }

    // Works in two passes: the first resolves and checks each entry into a list of changes, the
    // second alters the asset. An error in the last entry therefore leaves the overrides that were
    // in force before untouched. An empty list is valid and clears them.
    static void applyOverrides(InputActionAsset& asset, std::string_view text) {
        const json root = parseJson(text);
        requireObject(root, "the top level");
        const std::string owner = requiredString(root, "asset", "the top level");
        // The names must match exactly, including case, so overrides saved for one asset are not
        // applied to another.
        if (owner != asset.name_) {
            throw ReadError("the overrides are for '" + owner + "', not '" + asset.name_ + "'");
        }
        const json& list = requiredArray(root, "bindings", "the top level");
        struct Change {
            InputAction* action;
            std::size_t binding;
            std::string path;
        };
        std::vector<Change> changes;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = indexed("", "bindings", i);
            const json& entry = list[i];
            requireObject(entry, where);
            const std::string actionPath = optionalString(entry, "action", where);
            // The action and the binding index are placeholders until one of the two branches
            // below sets them; both branches throw rather than leave the action null.
            Change change{nullptr, 0, requiredString(entry, "path", where)};
            // When an entry has an id, its index is not looked at.
            if (entry.contains("id")) {
                const std::string id = requiredString(entry, "id", where);
                // Also sets change.binding, the position of the binding within the action it
                // returns.
                change.action = asset.findBinding(id, &change.binding);
                if (!change.action) {
                    throw ReadError(where + ": no binding with id '" + id + "'");
                }
                // With an id the action is optional and serves as a cross-check: if it is given,
                // it must name the action that owns the binding, ignoring case.
                if (!actionPath.empty() && !equalsIgnoreCase(actionPath, change.action->path())) {
                    throw ReadError(where + ": binding '" + id + "' belongs to '" +
                                    change.action->path() + "', not '" + actionPath + "'");
                }
            } else {
                const json& index = field(entry, "index", where + " (no 'id')");
                change.action = asset.tryFindAction(actionPath);
                // An empty path, which is also what a missing "action" gives, is refused whatever
                // the lookup returned.
                if (actionPath.empty() || !change.action) {
                    throw ReadError(where + ": no action '" + actionPath + "'");
                }
                // The type test has to come first: it keeps a text from reaching get, and a
                // negative number from being converted to a huge index. With three bindings, 0 to
                // 2 pass; 3, -1 and 1.0 are refused.
                if (!index.is_number_unsigned() ||
                    index.get<std::size_t>() >= change.action->bindingCount()) {
                    throw ReadError(where + ": '" + actionPath + "' has no binding " +
                                    index.dump());
                }
                change.binding = index.get<std::size_t>();
            }
            const Result<void> allowed =
                InputAction::checkOverride(change.action->binding(change.binding), change.path);
            if (!allowed) {
                throw ReadError(where + ": " + allowed.error());
            }
            // Compares the resolved action and index, not the entries as written, so one entry by
            // id and another by index for the same binding are caught as well.
            for (const Change& earlier : changes) {
                if (earlier.action == change.action && earlier.binding == change.binding) {
                    throw ReadError(where + ": a second override for the same binding");
                }
            }
            changes.push_back(std::move(change));
        }
        // The list replaces the current overrides rather than adding to them, so a binding it does
        // not mention goes back to having none. This has to precede the loop, which would
        // otherwise lose what it sets.
        asset.removeAllBindingOverrides();
        for (Change& change : changes) {
            // The path is stored before the action is told, so that bindingsChanged sees the new
            // one. An action with two changes is told twice.
            change.action->mutableBinding(change.binding).overridePath = std::move(change.path);
            change.action->bindingsChanged();
        }
    }

  private:
    // Checks a scheme completely, devices included, before appending it to the asset. The search
    // for a duplicate name thus sees just the schemes read earlier, not the one being read.
    static void readScheme(InputActionAsset& asset, const json& object, const std::string& where) {
        requireObject(object, where);
        InputControlScheme scheme;
        scheme.name = requiredString(object, "name", where);
        const std::string schemeWhere = where + " ('" + scheme.name + "')";
        if (scheme.name.empty()) {
            throw ReadError(where + ": a control scheme needs a name");
        }
        if (asset.findControlScheme(scheme.name)) {
            throw ReadError(schemeWhere + ": a second control scheme of that name");
        }
        scheme.bindingGroup = optionalString(object, "bindingGroup", schemeWhere);
        // A scheme whose group is missing, null or empty uses its own name as the group.
        if (scheme.bindingGroup.empty()) {
            scheme.bindingGroup = scheme.name;
        }
        if (object.contains("devices")) {
            const json& devices = requiredArray(object, "devices", schemeWhere);
            for (std::size_t d = 0; d < devices.size(); ++d) {
                const std::string deviceWhere = indexed(schemeWhere + " ", "devices", d);
                requireObject(devices[d], deviceWhere);
                InputControlScheme::DeviceRequirement requirement;
                requirement.controlPath = requiredString(devices[d], "devicePath", deviceWhere);
                requirement.isOptional = optionalBool(devices[d], "isOptional", deviceWhere);
                requirement.isOR = optionalBool(devices[d], "isOR", deviceWhere);
                // "<Gamepad>": a device layout in angle brackets, nothing below it.
                const std::string& path = requirement.controlPath;
                // The size test comes first, so front and back are not called on an empty path,
                // and it rules out "<>". For "<Gamepad>", 9 characters long, the layout looked up
                // is the 7 characters from position 1: "Gamepad".
                if (path.size() < 3 || path.front() != '<' || path.back() != '>' ||
                    !parseDeviceLayout(path.substr(1, path.size() - 2))) {
                    throw ReadError(deviceWhere + ": '" + path +
                                    "' is not a known device layout such as '<Gamepad>'");
                }
                // The reference named path points into this requirement and must not be used after
                // the move.
                scheme.deviceRequirements.push_back(std::move(requirement));
            }
        }
        asset.controlSchemes_.push_back(std::move(scheme));
    }

    // Adds the map to the asset first and fills it in place. The map is held by pointer, so the
    // reference to it does not depend on where the list stores its elements.
    static void readMap(InputActionAsset& asset, const json& object, const std::string& where) {
        requireObject(object, where);
        std::string name = requiredString(object, "name", where);
        if (name.empty() || name.find('/') != std::string::npos) {
            throw ReadError(where + ": a map name must be non-empty and without '/'");
        }
        // Built before the name is moved into the map below, as the name cannot be relied on after
        // that.
        const std::string mapWhere = where + " ('" + name + "')";
        asset.maps_.push_back(std::unique_ptr<InputActionMap>(
            new InputActionMap(asset, std::move(name), optionalString(object, "id", mapWhere))));
        InputActionMap& map = *asset.maps_.back();

        const json& actions = requiredArray(object, "actions", mapWhere);
        const json& bindings = requiredArray(object, "bindings", mapWhere);
        // The actions must be complete before the first binding is read: readBinding rejects a
        // binding whose action the map does not have yet.
        for (std::size_t a = 0; a < actions.size(); ++a) {
            readAction(map, actions[a], indexed(mapWhere + " ", "actions", a));
        }
        for (std::size_t b = 0; b < bindings.size(); ++b) {
            readBinding(map, bindings[b], indexed(mapWhere + " ", "bindings", b));
        }
    }

    static void readAction(InputActionMap& map, const json& object, const std::string& where) {
        requireObject(object, where);
        std::string name = requiredString(object, "name", where);
        if (name.empty() || name.find('/') != std::string::npos) {
            throw ReadError(where + ": an action name must be non-empty and without '/'");
        }
        const std::string actionWhere = where + " ('" + name + "')";
        // Looks among the actions already in the map; the new one is added at the very end, so it
        // cannot match itself.
        if (map.tryFindAction(name)) {
            throw ReadError(actionWhere + ": a second action of that name");
        }
        const InputActionType type =
            parseActionType(requiredString(object, "type", actionWhere), actionWhere);
        auto action = std::unique_ptr<InputAction>(
            new InputAction(map, std::move(name), optionalString(object, "id", actionWhere), type));
        action->expectedControlType_ = optionalString(object, "expectedControlType", actionWhere);
        action->processors_ = optionalString(object, "processors", actionWhere);
        action->interactions_ = optionalString(object, "interactions", actionWhere);
        // The texts stay stored in the action; the warning does not stop the asset from loading.
        if (!action->processors_.empty() || !action->interactions_.empty()) {
            Log::warningf("input: {}: processors and interactions are not supported; ignored",
                          actionWhere);
        }
        map.actions_.push_back(std::move(action));
    }

    // Stores a binding in two parallel lists of the map: bindings_ holds it as authored, shapes_
    // what was worked out about it, both at the same index. Nothing is appended until the checks
    // have passed, so the lists keep equal length.
    static void readBinding(InputActionMap& map, const json& object, const std::string& where) {
        requireObject(object, where);
        InputBinding binding;
        binding.name = optionalString(object, "name", where);
        binding.id = optionalString(object, "id", where);
        binding.path = requiredString(object, "path", where);
        binding.interactions = optionalString(object, "interactions", where);
        binding.processors = optionalString(object, "processors", where);
        binding.groups = optionalString(object, "groups", where);
        binding.action = requiredString(object, "action", where);
        binding.isComposite = optionalBool(object, "isComposite", where);
        binding.isPartOfComposite = optionalBool(object, "isPartOfComposite", where);
        const std::string bindingWhere = where + " ('" + binding.path + "')";

        InputAction* action = map.tryFindAction(binding.action);
        if (!action) {
            throw ReadError(bindingWhere + ": no action '" + binding.action + "' in map '" +
                            map.name() + "'");
        }
        if (!binding.processors.empty() || !binding.interactions.empty()) {
            Log::warningf("input: {}: processors and interactions are not supported; ignored",
                          bindingWhere);
        }

        // A plain binding, neither composite nor part, keeps this default shape.
        detail::BindingShape shape;
        if (binding.isComposite && binding.isPartOfComposite) {
            throw ReadError(bindingWhere + ": cannot be a composite and a part of one");
        }
        if (binding.isComposite) {
            // The path of a composite is an expression such as "1DAxis" and not a control, so it
            // does not go through checkPath.
            shape = parseComposite(binding.path, bindingWhere);
        } else {
            if (binding.isPartOfComposite) {
                // Parts follow their composite directly, for the same action.
                const detail::BindingShape* owner = nullptr;
                // Walks back from the last binding, over parts, to the nearest composite; a plain
                // binding in between ends the search without an owner. After a composite at 0 and
                // a part at 1, the next part passes 1 and finds its owner at 0. The condition
                // compares before it decrements, so index 0 is visited and an empty list is
                // skipped.
                for (std::size_t i = map.bindings_.size(); i-- > 0;) {
                    if (map.bindings_[i].isComposite) {
                        owner = &map.shapes_[i];
                        break;
                    }
                    if (!map.bindings_[i].isPartOfComposite) {
                        break;
                    }
                }
                // An owner means the list is not empty, so back() is valid. Comparing with the
                // last binding alone is enough: each part before it passed the same test, so the
                // action is the same back to the composite. The names are compared as written,
                // case included.
                if (!owner || map.bindings_.back().action != binding.action) {
                    throw ReadError(bindingWhere + ": part '" + binding.name +
                                    "' does not follow a composite of action '" + binding.action +
                                    "'");
                }
                shape.part = parsePart(owner->composite, binding.name, bindingWhere);
            }
            checkPath(binding.path, bindingWhere);
        }
        // The action refers to its bindings by their index in the map's list, so the size must be
        // taken before the binding is appended: with two bindings stored, the new one gets index
        // 2.
        action->bindings_.push_back(map.bindings_.size());
        map.bindings_.push_back(std::move(binding));
        map.shapes_.push_back(shape);
    }

    // A malformed path is an error; a well-formed one for a device we do not have is only odd.
    static void checkPath(const std::string& path, const std::string& where) {
        // An empty path is accepted without a warning, for a binding or a part with no control
        // assigned.
        if (path.empty()) {
            return;
        }
        if (Result<ControlPath> parsed = ControlPath::parse(path); !parsed) {
            throw ReadError(where + ": " + parsed.error());
        }
        if (Result<void> known = checkControlPath(path); !known) {
            Log::warningf("input: {}: {}; the binding will not resolve", where, known.error());
        }
    }

    static void checkBindingIds(const InputActionAsset& asset, const std::string& where) {
        std::set<std::string> ids;
        for (const auto& map : asset.maps_) {
            for (const InputBinding& binding : map->bindings_) {
                // Bindings without an id are passed over, since any number of them may exist;
                // insert reports false for an id already in the set.
                if (!binding.id.empty() && !ids.insert(binding.id).second) {
                    throw ReadError(where + ": binding id '" + binding.id + "' used twice");
                }
            }
        }
    }
};

// Turns both kinds of exception into an Error. json::exception does not derive from ReadError, so
// it needs its own handler; other exceptions, such as a failed allocation, pass through to the
// caller.
Result<std::unique_ptr<InputActionAsset>> InputActionAsset::fromJson(std::string_view text) {
    try {
        return ActionMapReader::readAsset(text);
    } catch (const ReadError& error) {
        return Error{std::string("input actions: ") + error.what()};
    } catch (const json::exception& error) {
        return Error{std::string("input actions: ") + error.what()};
    }
}

std::string InputActionAsset::bindingOverridesToJson() const {
    return ActionMapReader::overridesToJson(*this);
}

// Reports a failure as an Error in the same way as fromJson, but without a prefix. When it returns
// a ReadError's message, the overrides are as they were before the call.
Result<void> InputActionAsset::applyBindingOverridesFromJson(std::string_view text) {
    try {
        ActionMapReader::applyOverrides(*this, text);
        return {};
    } catch (const ReadError& error) {
        return Error{error.what()};
    } catch (const json::exception& error) {
        return Error{error.what()};
    }
}

}  // namespace engine
