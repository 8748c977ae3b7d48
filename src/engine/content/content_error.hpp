#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A content file that cannot be loaded. Thrown inside the loaders only; callers get an error entry
// in the log and a failed result, never the exception.
class ContentError : public std::runtime_error {
  public:
    explicit ContentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
