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

// A value, or the error that kept it from being made. The core's one way to report failure: `E`
// is Error, or an error of a layer that says more about where (an expression's, a parse's).
template <typename T, typename E = Error> class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : state_(std::in_place_index<1>, std::move(error)) {}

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
    const E& error() const& { return *std::get_if<1>(&state_); }
    E&& error() && { return std::move(*std::get_if<1>(&state_)); }

private:
    std::variant<T, E> state_;
};

// Success with no value, or the error.
template <typename E> class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const& { return *error_; }
    E&& error() && { return std::move(*error_); }

private:
    std::optional<E> error_;
};

using Status = Expected<void>;

} // namespace quintarel
