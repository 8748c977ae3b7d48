#pragma once

// The engine's one error vocabulary for anything fed by outside input (content, files, command
// lines, network answers): a function either gives its value or the reason it could not.
// Misuse by a caller (a null argument, a call in the wrong state) is not an Error: it logs once
// and returns early. Exceptions never cross a public engine function.

#include <optional>
#include <string>
#include <utility>

namespace engine {

// Why a value could not be made, in words fit for the log: name the file, the object, the field.
struct Error {
    std::string reason;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : reason_(std::move(error.reason)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // The value, or `fallback` when there is none.
    T valueOr(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

    // Empty when ok.
    const std::string& error() const { return reason_; }
    // The failure as an Error, to pass on to a caller of another type.
    Error failure() const { return Error{reason_}; }

  private:
    std::optional<T> value_;
    std::string reason_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : failed_(true), reason_(std::move(error.reason)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return reason_; }
    Error failure() const { return Error{reason_}; }

  private:
    bool failed_ = false;
    std::string reason_;
};

}  // namespace engine
