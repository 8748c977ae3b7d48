// The state machine of one action, run once per input update while the action is enabled.
//
// Bindings resolve to entries: one control each, or one composite with its part controls, kept
// until the bindings or the devices change (a kept control keeps its last value). Each update
// reads every entry, then the action's type decides: a Button presses on a change past the press
// point and releases below the release point; a Value follows the most actuated entry; a
// PassThrough reports every entry's change on its own. Each step raises started, performed or
// canceled, and stops when a listener disabled the action or changed the devices.

#include "engine/input/input_action.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/action_registry.hpp"
#include "engine/input/control_path.hpp"
#include "engine/input/input_system.hpp"

namespace engine {

namespace {

// The rest value keeps the type of the value given, so a listener that reads a Vector2 from a
// performed action can read a Vector2 from its cancel too. An empty value stays empty.
InputValue restOf(const InputValue& value) {
    if (std::holds_alternative<float>(value)) {
        return 0.0f;
    }
    if (std::holds_alternative<Vector2>(value)) {
        return Vector2{};
    }
    if (std::holds_alternative<TouchState>(value)) {
        return TouchState{};
    }
    return {};
}

// An action can be disabled when no InputSystem exists; its cancel then takes its time from the
// realtime clock.
double inputTime() {
    return InputSystem::exists() ? InputSystem::current().time() : Time::realtimeSinceStartup();
}

}  // namespace

// The last enumerator breaks out to the final return, so every path returns a name while the
// switch still lists each enumerator.
std::string_view toString(InputActionType type) {
    switch (type) {
        case InputActionType::Value:
            return "Value";
        case InputActionType::Button:
            return "Button";
        case InputActionType::PassThrough:
            break;
    }
    return "PassThrough";
}

std::string_view toString(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Disabled:
            return "Disabled";
        case InputActionPhase::Waiting:
            return "Waiting";
        case InputActionPhase::Started:
            return "Started";
        case InputActionPhase::Performed:
            return "Performed";
        case InputActionPhase::Canceled:
            break;
    }
    return "Canceled";
}

// An empty value holds none of the three types and is reported as "nothing".
void detail::reportValueMismatch(const InputAction& action, std::string_view wanted,
                                 const InputValue& value) {
    std::string_view given = "nothing";
    if (std::holds_alternative<float>(value)) {
        given = "float";
    } else if (std::holds_alternative<Vector2>(value)) {
        given = "Vector2";
    } else if (std::holds_alternative<TouchState>(value)) {
        given = "TouchState";
    }
    Log::errorf("input: cannot read a {} from action '{}': its bindings give a {}", wanted,
                action.path(), given);
}

// Only the press point counts here. While a trigger rests between the release point and the press
// point, its Button action is still pressed but this reads false.
bool InputAction::CallbackContext::readValueAsButton() const {
    return magnitudeOf(*value_) >= InputControl::PRESS_POINT;
}

// ---- InputBinding ----

namespace {

// Whether two ';'-separated lists share an entry, ignoring case.
bool sharesGroup(std::string_view groups, std::string_view wanted) {
    // Calls visit for each non-empty entry and stops at the first that returns true. "A;;B" visits
    // "A", skips the empty entry, then visits "B"; the min keeps the removal within the list when
    // no ';' follows the last entry.
    const auto each = [](std::string_view list, const auto& visit) {
        while (!list.empty()) {
            const std::size_t end = std::min(list.find(';'), list.size());
            if (end > 0 && visit(list.substr(0, end))) {
                return true;
            }
            list.remove_prefix(std::min(end + 1, list.size()));
        }
        return false;
    };
    return each(wanted, [&](std::string_view one) {
        return each(groups, [&](std::string_view group) { return equalsIgnoreCase(group, one); });
    });
}

}  // namespace

InputBinding InputBinding::maskByGroup(std::string_view group) {
    InputBinding mask;
    mask.groups = std::string(group);
    return mask;
}

// An empty field of the mask accepts anything, and the fields that are set must all agree. Ids are
// compared exactly, the rest ignoring case. The path compared is the effective one, so a rebound
// binding is matched by what it is bound to now.
bool InputBinding::matches(const InputBinding& mask) const {
    if (!mask.name.empty() && !equalsIgnoreCase(name, mask.name)) {
        return false;
    }
    if (!mask.id.empty() && id != mask.id) {
        return false;
    }
    if (!mask.action.empty() && !equalsIgnoreCase(action, mask.action)) {
        return false;
    }
    if (!mask.path.empty() && !equalsIgnoreCase(effectivePath(), mask.effectivePath())) {
        return false;
    }
    return mask.groups.empty() || sharesGroup(groups, mask.groups);
}

// ---- InputAction ----

InputAction::InputAction(InputActionMap& map, std::string name, std::string id,
                         InputActionType type)
    : map_(&map), name_(std::move(name)), id_(std::move(id)), type_(type) {}

// The registry holds plain pointers, so an enabled action has to leave it before it dies. No
// cancel is raised here, unlike in disable().
InputAction::~InputAction() {
    if (enabled_) {
        ActionRegistry::remove(*this);
    }
}

std::string InputAction::path() const {
    return map_->name() + "/" + name_;
}

// The map owns the bindings and the action keeps indices into them: with bindings_ {4, 5},
// binding(1) is the map's binding 5. The index must be below bindings_.size(), as it is not
// checked here.
const InputBinding& InputAction::binding(std::size_t index) const {
    return map_->bindings_[bindings_[index]];
}

InputBinding& InputAction::mutableBinding(std::size_t index) const {
    return map_->bindings_[bindings_[index]];
}

// The map's shapes run parallel to its bindings, so the same index serves both.
const detail::BindingShape& InputAction::shape(std::size_t index) const {
    return map_->shapes_[bindings_[index]];
}

// A composite has no control of its own to replace, so only its parts can be overridden. An empty
// path is accepted without a look at the known controls; it is stored as an override that is set
// but empty, which is not the same as having none.
Result<void> InputAction::checkOverride(const InputBinding& binding, std::string_view path) {
    if (binding.isComposite) {
        return Error{"binding '" + binding.path + "' is a composite; rebind its parts"};
    }
    if (path.empty()) {
        return {};
    }
    return checkControlPath(path);
}

// Both checks come before the binding is touched, so a refused path logs one error and leaves the
// earlier override in place.
bool InputAction::applyBindingOverride(std::size_t bindingIndex, std::string_view path) {
    if (bindingIndex >= bindings_.size()) {
        Log::errorf("input: cannot rebind '{}': it has no binding {} (it has {})", this->path(),
                    bindingIndex, bindings_.size());
        return false;
    }
    InputBinding& target = mutableBinding(bindingIndex);
    if (Result<void> allowed = checkOverride(target, path); !allowed) {
        Log::errorf("input: cannot rebind '{}': {}", this->path(), allowed.error());
        return false;
    }
    target.overridePath = std::string(path);
    bindingsChanged();
    return true;
}

// Returns false when there was nothing to remove, and then the bindings do not count as changed.
bool InputAction::removeBindingOverride(std::size_t bindingIndex) {
    if (bindingIndex >= bindings_.size() || !mutableBinding(bindingIndex).overridePath) {
        return false;
    }
    mutableBinding(bindingIndex).overridePath.reset();
    bindingsChanged();
    return true;
}

void InputAction::removeAllBindingOverrides() {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        removeBindingOverride(i);
    }
}

// Enabling twice must not add a second slot, since the action remembers only one. Enabling raises
// no event itself; the first can come from the next evaluation.
void InputAction::enable() {
    if (enabled_) {
        return;
    }
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    pressed_ = false;
    value_ = {};
    activeControl_ = nullptr;
    ActionRegistry::add(*this);
    if (InputSystem::exists()) {
        // Entries left from an earlier enable may hand their old last values to the new ones here.
        // The snapshot must therefore come after, and overwrites every one of them.
        resolve(InputSystem::current());
        // A button held or a value already set when the action comes on is not news, except to a
        // Value action, which reports where its control stands.
        snapshot(type_ != InputActionType::Value);
    } else {
        bindingsChanged();
    }
}

void InputAction::disable() {
    if (!enabled_) {
        return;
    }
    // Read before the phase is overwritten below, as it decides whether listeners are owed a
    // cancel.
    const bool wasInProgress = inProgress();
    enabled_ = false;
    ActionRegistry::remove(*this);
    phase_ = InputActionPhase::Disabled;
    pressed_ = false;
    if (wasInProgress) {
        // The action is already out of the registry and Disabled when listeners hear of the
        // cancel, and the value they read is at rest.
        value_ = restOf(value_);
        const InputControl* control = activeControl();
        const CallbackContext context(*this, InputActionPhase::Canceled, control, value_,
                                      inputTime(), startTime_);
        canceled.raise(context);
    }
}

// Called by the registry while it walks its slots, so this must not remove the action from the
// list itself. No cancel is raised, and the entries go because they point at controls.
void InputAction::forgetEnabled() {
    enabled_ = false;
    phase_ = InputActionPhase::Disabled;
    pressed_ = false;
    entries_.clear();
    activeControl_ = nullptr;
}

// A Button stays Performed from its press until its release, so a held button counts as in
// progress.
bool InputAction::inProgress() const {
    return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
}

// An update number of 0 stands for never performed. The mark is compared with the current update,
// so it lapses by itself when the next one begins.
bool InputAction::wasPerformedThisFrame() const {
    return performedUpdate_ != 0 && InputSystem::exists() &&
           performedUpdate_ == InputSystem::current().updateCount();
}

// The pointer is only trusted under the device version it was stored with, and is not followed to
// find out. After any device change this gives null, even if the control's own device stayed.
const InputControl* InputAction::activeControl() const {
    if (!activeControl_ || !InputSystem::exists() ||
        InputSystem::current().deviceVersion() != activeVersion_) {
        return nullptr;
    }
    return activeControl_;
}

void InputAction::setActive(const InputControl* control, const InputSystem& input) {
    activeControl_ = control;
    activeVersion_ = input.deviceVersion();
}

std::vector<InputControl*> InputAction::controls() const {
    std::vector<InputControl*> found;
    if (!InputSystem::exists()) {
        return found;
    }
    // Built afresh instead of taken from entries_, so a disabled action can answer too. A control
    // reached by two bindings is listed twice.
    for (const Entry& entry : buildEntries(InputSystem::current())) {
        if (entry.control) {
            found.push_back(entry.control);
        }
        for (const Part& part : entry.parts) {
            found.push_back(part.control);
        }
    }
    return found;
}

// ---- resolution and evaluation ----

std::vector<InputAction::Entry> InputAction::buildEntries(const InputSystem& input) const {
    // Entries come out in binding order, which settles ties between equally actuated ones later. A
    // plain binding gives one entry for each control found, so a button path that finds two pads
    // gives two; a composite gives a single entry however many controls its parts have.
    std::vector<Entry> entries;
    const InputActionAsset& asset = map_->asset();
    const std::optional<InputBinding>& mask = asset.bindingMask();
    const auto passes = [&mask](const InputBinding& b) { return !mask || b.matches(*mask); };
    const auto controlsOf = [&](const InputBinding& b) {
        // The effective path is what makes overrides count. Controls of devices the asset does not
        // allow are dropped afterwards.
        std::vector<InputControl*> found = input.findControls(b.effectivePath());
        std::erase_if(found,
                      [&](const InputControl* c) { return !asset.allowsDevice(c->device()); });
        return found;
    };
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const InputBinding& b = binding(i);
        if (b.isPartOfComposite) {
            continue;  // read with its composite
        }
        if (b.isComposite) {
            Entry entry;
            entry.binding = i;
            entry.shape = shape(i);
            bool anyPart = !mask;  // a composite the mask leaves no part of is gone
            // The parts of a composite are the bindings that directly follow it, up to the first
            // that is not a part, so their order in the list matters. The mask is asked about each
            // part, not about the composite itself.
            for (std::size_t j = i + 1; j < bindings_.size() && binding(j).isPartOfComposite; ++j) {
                if (!passes(binding(j))) {
                    continue;
                }
                // A part that passes the mask keeps the composite even when no connected control
                // answers to it; the composite then reads as rest.
                anyPart = true;
                for (InputControl* control : controlsOf(binding(j))) {
                    entry.parts.push_back({shape(j).part, control});
                }
            }
            if (anyPart) {
                entries.push_back(std::move(entry));
            }
            continue;
        }
        if (!passes(b)) {
            continue;
        }
        for (InputControl* control : controlsOf(b)) {
            Entry entry;
            entry.binding = i;
            entry.control = control;
            // Device id and control index identify the control when the entries are rebuilt,
            // without relying on an old pointer.
            entry.deviceId = control->device().id();
            entry.controlIndex = control->index();
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

// A composite's rest follows from its kind, as it may have no part to ask. A plain entry takes the
// type its control reads now.
InputValue InputAction::restValue(const Entry& entry) {
    switch (entry.shape.composite) {
        case detail::CompositeKind::Vector2D:
            return Vector2{};
        case detail::CompositeKind::Axis1D:
            return 0.0f;
        case detail::CompositeKind::None:
            break;
    }
    return restOf(entry.control->readValue());
}

void InputAction::resolve(const InputSystem& input) {
    std::vector<Entry> fresh = buildEntries(input);
    for (Entry& entry : fresh) {
        // The same binding, device and control make the same entry. A composite sets neither
        // device nor control, so its binding alone identifies it.
        const auto kept =
            std::find_if(entries_.begin(), entries_.end(), [&entry](const Entry& old) {
                return old.binding == entry.binding && old.deviceId == entry.deviceId &&
                       old.controlIndex == entry.controlIndex;
            });
        // A control that just appeared starts at rest, so a device plugged in with a button
        // down reports it.
        entry.last = kept != entries_.end() ? kept->last : restValue(entry);
    }
    entries_ = std::move(fresh);
    resolvedVersion_ = input.deviceVersion();
    bindingsChanged_ = false;
}

// Sets what the next reading is compared with: the present reading, so that only later changes
// count, or rest, so that anything actuated now differs from it.
void InputAction::snapshot(bool keepCurrent) {
    for (Entry& entry : entries_) {
        entry.last = keepCurrent ? readEntry(entry) : restValue(entry);
    }
}

InputValue InputAction::readEntry(const Entry& entry) const {
    using detail::CompositePart;
    if (entry.shape.composite == detail::CompositeKind::None) {
        return entry.control->readValue();
    }
    // An axis is always analog; a vector only in its analog mode. Otherwise each part counts as 0
    // or 1, by whether its control is pressed.
    const bool analog = entry.shape.composite == detail::CompositeKind::Axis1D ||
                        entry.shape.mode == detail::VectorMode::Analog;
    // One slot for each part role; a role without a control stays 0.
    float parts[7] = {};
    for (const Part& part : entry.parts) {
        const float v = analog ? std::clamp(part.control->readFloat(), 0.0f, 1.0f)
                               : (part.control->isPressed() ? 1.0f : 0.0f);
        // Controls that share a role do not add up: two keys for Up held together give 1, not 2.
        float& slot = parts[static_cast<int>(part.role)];
        slot = std::max(slot, v);
    }
    const auto part = [&parts](CompositePart role) { return parts[static_cast<int>(role)]; };
    if (entry.shape.composite == detail::CompositeKind::Axis1D) {
        // Opposite parts work against each other: 0.75 positive and 0.25 negative give 0.5, and
        // two keys held fully give 0.
        return part(CompositePart::Positive) - part(CompositePart::Negative);
    }
    Vector2 v{part(CompositePart::Right) - part(CompositePart::Left),
              part(CompositePart::Up) - part(CompositePart::Down)};
    // Up and Right together make (1, 1), whose length is about 1.41; normalised it is about (0.71,
    // 0.71), so a diagonal is no stronger than a straight direction.
    if (entry.shape.mode == detail::VectorMode::DigitalNormalized) {
        v = v.normalized();
    }
    return v;
}

const InputControl* InputAction::entryControl(const Entry& entry) const {
    if (entry.control) {
        return entry.control;
    }
    // For a composite, the part that moved this frame, else the most actuated one.
    const InputControl* strongest = nullptr;
    // Starting at 0 with a strict comparison leaves out parts at rest, so the result is null when
    // no part moved or is actuated.
    float best = 0.0f;
    for (const Part& part : entry.parts) {
        if (part.control->readValue() != part.control->previousValue()) {
            return part.control;
        }
        if (part.control->magnitude() > best) {
            best = part.control->magnitude();
            strongest = part.control;
        }
    }
    return strongest;
}

bool InputAction::notify(InputActionPhase phase, const InputControl* control, std::size_t slot,
                         const InputSystem& input) {
    // Taken before the listeners run. If it differs afterwards, the entries and control pointers
    // the caller still holds may be stale.
    const std::uint64_t version = input.deviceVersion();
    // Phase and update mark are set before the event, so a listener that asks the action finds
    // them already in force.
    phase_ = phase;
    if (phase == InputActionPhase::Performed) {
        performedUpdate_ = input.updateCount();
    }
    // Listeners may read or change the action; the context keeps this notification's value.
    const InputValue value = value_;
    const CallbackContext context(*this, phase, control, value, input.time(), startTime_);
    switch (phase) {
        case InputActionPhase::Started:
            started.raise(context);
            break;
        case InputActionPhase::Performed:
            performed.raise(context);
            break;
        default:
            canceled.raise(context);
            break;
    }
    // A listener that disabled the action, or added or removed a device, ends this evaluation.
    if (!ActionRegistry::holds(slot, this)) {
        // This comes before the phase is written below: an action its listener disabled would
        // otherwise turn from Disabled back to Waiting. One disabled and enabled again has a new
        // slot, so it stops here too.
        return false;
    }
    if (phase == InputActionPhase::Canceled) {
        // Canceled lasts only while its listeners run.
        phase_ = InputActionPhase::Waiting;
    }
    return input.deviceVersion() == version;
}

void InputAction::evaluate(const InputSystem& input, std::size_t slot) {
    // Must come before any entry is read, since entries point straight at controls of the devices
    // they were resolved against.
    if (bindingsChanged_ || resolvedVersion_ != input.deviceVersion()) {
        resolve(input);
    }
    // All entries are read before any listener runs, so the whole step decides on one set of
    // readings. Each index here matches the same index in entries_.
    current_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        current_[i] = readEntry(entries_[i]);
    }
    switch (type_) {
        case InputActionType::Button:
            evaluateButton(input, slot);
            break;
        case InputActionType::Value:
            evaluateValue(input, slot);
            break;
        case InputActionType::PassThrough:
            evaluatePassThrough(input, slot);
            break;
    }
}

void InputAction::evaluateButton(const InputSystem& input, std::size_t slot) {
    // All entries act as one button, as strong as the strongest of them. With two keys bound,
    // pressing the second while the first is held is no new press, and letting go of one does not
    // release while the other is down.
    int active = -1;
    float best = 0.0f;
    bool changed = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const float magnitude = magnitudeOf(current_[i]);
        // The first entry is taken even at rest, so active stays -1 only when there are no
        // entries. Equal magnitudes leave the earlier binding in front.
        if (active < 0 || magnitude > best) {
            active = static_cast<int>(i);
            best = magnitude;
        }
        changed = changed || current_[i] != entries_[i].last;
        entries_[i].last = current_[i];
    }
    // A movement (the wheel) came from rest at the start of this update: each update it is
    // actuated is a press of its own, after a release of the one before.
    const InputControl* moved = active >= 0 ? entries_[active].control : nullptr;
    const bool freshMovement =
        moved && moved->resetsEachFrame() && best >= InputControl::PRESS_POINT;
    if (pressed_ && freshMovement) {
        // Wheel movement in two updates running gives started, performed, then canceled, started,
        // performed.
        pressed_ = false;
        value_ = restOf(value_);
        if (!notify(InputActionPhase::Canceled, activeControl(), slot, input)) {
            return;
        }
        // Two equal movements in a row look unchanged against the last value, and the second would
        // not press without this.
        changed = true;
    }
    if (!pressed_) {
        // Only a change presses: a button already down when the action came on does not.
        if (changed && active >= 0 && best >= InputControl::PRESS_POINT) {
            pressed_ = true;
            value_ = current_[active];
            startTime_ = input.time();
            const InputControl* control = entryControl(entries_[active]);
            setActive(control, input);
            if (notify(InputActionPhase::Started, control, slot, input)) {
                notify(InputActionPhase::Performed, control, slot, input);
            }
        }
    } else if (best < BUTTON_RELEASE_POINT) {
        // Between the release point and the press point neither branch acts, so a trigger wavering
        // there stays as it was. With no entries left the best is 0, so losing the device releases
        // the button too.
        pressed_ = false;
        value_ = active >= 0 ? current_[active] : restOf(value_);
        notify(InputActionPhase::Canceled, activeControl(), slot, input);
    }
}

void InputAction::evaluateValue(const InputSystem& input, std::size_t slot) {
    int active = -1;
    float best = 0.0f;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const float magnitude = magnitudeOf(current_[i]);
        // Anything above zero counts here, with no press point, so active stays -1 while
        // everything rests.
        if (magnitude > best) {
            active = static_cast<int>(i);
            best = magnitude;
        }
        entries_[i].last = current_[i];
    }
    if (active >= 0) {
        const InputValue& value = current_[active];
        const InputControl* control = entryControl(entries_[active]);
        // Leaving rest raises started and performed in the same update. After that only a
        // different value raises performed, so a stick held still is silent.
        if (!inProgress()) {
            value_ = value;
            startTime_ = input.time();
            setActive(control, input);
            if (notify(InputActionPhase::Started, control, slot, input)) {
                notify(InputActionPhase::Performed, control, slot, input);
            }
        } else if (value != value_) {
            value_ = value;
            setActive(control, input);
            notify(InputActionPhase::Performed, control, slot, input);
        }
    } else if (inProgress()) {
        // Nothing is actuated here, so the first entry's reading is a rest value; without entries
        // the rest is made from the type of the last value.
        value_ = entries_.empty() ? restOf(value_) : current_.front();
        notify(InputActionPhase::Canceled, activeControl(), slot, input);
    }
}

void InputAction::evaluatePassThrough(const InputSystem& input, std::size_t slot) {
    bool anyActuated = false;
    for (const InputValue& value : current_) {
        // Worked out over all readings before any is reported. With two controls held, letting go
        // of one sends its rest value as performed, because the other is still actuated; letting
        // go of the last one cancels.
        anyActuated = anyActuated || magnitudeOf(value) > 0.0f;
    }
    // Every control's change goes through on its own, in binding order.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (current_[i] == entries_[i].last) {
            continue;
        }
        // Stored before the listeners run, so a change is not reported twice if the step ends
        // early. Entries not reached keep their old last value, and their change can still be seen
        // in the next update.
        entries_[i].last = current_[i];
        const InputControl* control = entryControl(entries_[i]);
        if (anyActuated) {
            if (phase_ != InputActionPhase::Performed) {
                // Set only on leaving rest, so the start time holds through later changes. This
                // type raises no started.
                startTime_ = input.time();
            }
            value_ = current_[i];
            setActive(control, input);
            if (!notify(InputActionPhase::Performed, control, slot, input)) {
                return;
            }
        } else if (phase_ == InputActionPhase::Performed) {
            // When several controls come to rest in one update, the first cancels and leaves the
            // phase at Waiting, so the others pass in silence.
            value_ = current_[i];
            if (!notify(InputActionPhase::Canceled, control, slot, input)) {
                return;
            }
        }
    }
    // The control that was held went away with its device: nothing is actuated any more.
    if (phase_ == InputActionPhase::Performed && !anyActuated && magnitudeOf(value_) > 0.0f) {
        // The vanished control has no entry any more, so the loop above saw no change to report.
        // The cancel carries a null control for the same reason.
        value_ = restOf(value_);
        notify(InputActionPhase::Canceled, nullptr, slot, input);
    }
}

}  // namespace engine
