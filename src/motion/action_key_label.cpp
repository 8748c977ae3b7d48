/*
 * Keeps a text label equal to the keyboard key bound to one action. Each update finds the
 * binding's path through the player's control, compares it with the path last written, and only on
 * a change turns it into a name and sets text and badge. A missing player, control, action or
 * binding gives an empty path, which clears both.
 */
#include "motion/action_key_label.hpp"

#include <cctype>

#include "engine/content/type_registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/control_path.hpp"
#include "engine/platform/device.hpp"

namespace ReviVar::Engines::RizaDed {

void ActionKeyLabel::describe(engine::FieldSetBuilder<ActionKeyLabel>& type) {
    type.field("action", &ActionKeyLabel::action).field("badge", &ActionKeyLabel::badge);
}

std::string ActionKeyLabel::KeyName(const std::string& path) {
    const engine::Result<engine::ControlPath> parsed = engine::ControlPath::parse(path);
    if (!parsed || engine::parseDeviceLayout(parsed->layout) != engine::DeviceLayout::Keyboard ||
        parsed->control.empty()) {
        return {};
    }
    std::string name = parsed->control;
    // The cast is needed because toupper is undefined for negative char values.
    name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    return name;
}

void ActionKeyLabel::onStart() {
    label_ = getComponent<engine::Text>();
    player_ = engine::Runtime::current().findObjectOfType<CharacterInputController>();
    // Writes at once, so the authored text does not wait for the first update.
    update();
}

void ActionKeyLabel::update() {
    engine::Text* label = label_.get();
    if (!label) {
        return;
    }
    const std::string* path = nullptr;
    const CharacterInputController* player = player_.get();
    CharacterControl* control = player ? player->Control() : nullptr;
    if (control && control->valid() &&
        engine::Device::deviceType() != engine::DeviceType::Handheld) {
        // By name within the map: no text is built each frame.
        const engine::InputAction* bound = control->Gameplay().Get()->tryFindAction(action);
        if (bound && bound->bindingCount() > 0) {
            path = &bound->binding(0).effectivePath();
        }
    }
    static const std::string NONE;
    const std::string& now = path ? *path : NONE;
    // Without written_, an empty first path would equal the empty shown_ and the authored text
    // would stay.
    if (written_ && now == shown_) {
        return;
    }
    shown_ = now;
    written_ = true;
    std::string name = KeyName(now);
    if (engine::SceneObject* backing = badge.get();
        backing && backing->activeSelf() == name.empty()) {
        backing->setActive(!name.empty());
    }
    label->setText(std::move(name));
}

}  // namespace ReviVar::Engines::RizaDed
