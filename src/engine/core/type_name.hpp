#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// A readable name of a type for messages: "engine::Transform", not its mangled form.
std::string typeName(const std::type_info& type);

}  // namespace engine
