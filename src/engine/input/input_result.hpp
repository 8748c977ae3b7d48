#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {

// Why input content (an action map, an overrides file, a script) was refused.
struct InputError {
    std::string message;
};

// A value or the error that kept it from being made. Bad content is reported this way, never
// thrown out of the engine.
template <class T>
class InputResult {
  public:
    InputResult(T value) : value_(std::move(value)) {}
    InputResult(InputError error) : error_(std::move(error.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Empty when ok.
    const std::string& error() const { return error_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class InputResult<void> {
  public:
    InputResult() = default;
    InputResult(InputError error) : failed_(true), error_(std::move(error.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

  private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace engine
