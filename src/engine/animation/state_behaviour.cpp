#include "engine/animation/state_behaviour.hpp"

#include <map>

namespace engine {

namespace {
// Type tables are code, not run-time state: they outlive runtimes like the content registry.
std::map<std::string, std::shared_ptr<const StateBehaviourRegistry::Entry>, std::less<>>&
entries() {
    static std::map<std::string, std::shared_ptr<const StateBehaviourRegistry::Entry>, std::less<>>
        table;
    return table;
}
}  // namespace

const StateBehaviourRegistry::Entry* StateBehaviourRegistry::find(std::string_view name) {
    const auto found = entries().find(name);
    return found == entries().end() ? nullptr : found->second.get();
}

void StateBehaviourRegistry::addEntry(Entry entry) {
    std::string name = entry.name;
    entries()[std::move(name)] = std::make_shared<const Entry>(std::move(entry));
}

}  // namespace engine
