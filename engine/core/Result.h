#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {

/// The outcome of an operation on outside input (a file, a stored text, a server answer): a value,
/// or an error text that names what was wrong. Never throws.
template <class T> class [[nodiscard]] Result {
public:
    static Result Ok(T value) { return Result(std::move(value)); }
    static Result Fail(std::string error) {
        Result r;
        r._error = std::move(error);
        return r;
    }

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }

    /// The value; only call when ok().
    T& value() & { return *_value; }
    const T& value() const& { return *_value; }
    T&& value() && { return std::move(*_value); }
    const T* operator->() const { return &*_value; }
    T* operator->() { return &*_value; }

    /// The error text; empty when ok().
    const std::string& error() const { return _error; }

private:
    Result() = default;
    explicit Result(T value) : _value(std::move(value)) {}

    std::optional<T> _value;
    std::string _error;
};

/// A result without a value: success, or an error text.
class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    static Status Fail(std::string error) {
        Status s;
        s._failed = true;
        s._error = std::move(error);
        return s;
    }

    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return _error; }

private:
    bool _failed = false;
    std::string _error;
};

} // namespace engine
