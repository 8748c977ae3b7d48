#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A content file that cannot be loaded. Thrown by LoadScope::fail inside the loaders only and
// caught at the entry point of the load, which gives it back as an Error; it never leaves the
// content library.
class ContentError : public std::runtime_error {
  public:
    explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
