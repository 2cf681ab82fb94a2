#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quintarel {

// Why an operation of the core failed, in words for a person, with where when that is known.
struct Error {
    enum class Kind {
        Expression, // an XPath the engine rejected
        Evaluation, // an XPath that failed while it was being evaluated
        Parse,      // a document that is not well-formed
        Missing,    // a file that does not exist
        Unreadable, // a file that exists but cannot be read
        Limit,      // a document or expression past a safety limit
        Memory,     // not enough memory
        TooLarge,   // a result past what the table can hold
        Write,      // a file or stream that could not be written
        Cancelled,  // the user asked to stop
        Internal,   // anything else that went wrong, caught at a layer's edge
    };
    Kind kind = Kind::Internal;
    std::string message;
    std::optional<std::size_t> offset; // byte offset in the input (an expression, a line) when known

    static Error of(Kind kind, std::string message, std::optional<std::size_t> offset = std::nullopt) {
        return Error{kind, std::move(message), offset};
    }
};

// A value, or the error that kept it from being made.
template <typename T> class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return *std::get_if<0>(&state_); }
    const T& value() const& { return *std::get_if<0>(&state_); }
    T&& value() && { return std::move(*std::get_if<0>(&state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only when !ok().
    const Error& error() const { return *std::get_if<1>(&state_); }

private:
    std::variant<T, Error> state_;
};

// Success with no value, or the error.
template <> class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

using Status = Expected<void>;

} // namespace quintarel
