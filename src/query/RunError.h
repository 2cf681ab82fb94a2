#pragma once

#include "common/Expected.h"
#include "xpath/XPathError.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

namespace quintarel {

// One of a query's expressions, by its place in the query.
struct ExpressionRole {
    std::optional<std::size_t> column; // none: the row expression; else the column's index
    std::string columnName;

    static ExpressionRole Rows() { return {}; }
    static ExpressionRole Column(std::size_t index, std::string name) { return {index, std::move(name)}; }
    // "Row expression", or "Column "Price"".
    std::string describe() const;
};

// Why a run ended before its end.
struct RunError {
    enum class Kind {
        ExpressionFault, // one of the query's expressions was rejected, compiled or evaluated
        OutOfMemory,
        TooLarge,  // a result past what the table can hold
        Cancelled, // an evaluation stopped because the run was asked to stop
        Internal,  // anything else that failed inside the run
    };
    Kind kind = Kind::Internal;
    std::string message;
    // When the error arose in one of the query's expressions: which one, its text, and where in it
    // (a byte offset) when known.
    std::optional<ExpressionRole> role;
    std::string expression;
    std::optional<std::size_t> offset;

    // An expression's error: a fault, or not enough memory while evaluating it.
    static RunError InExpression(XPathError error, ExpressionRole role);
    // A failure of the run itself, not of an expression.
    static RunError Of(const Error& error);
    // The same for an exception thrown inside a run.
    static RunError FromException(std::exception_ptr failure);

    // The words, with the character position and the expression when the error is in one:
    // "Invalid expression at character 5 of the expression "//b["."; "Not enough memory.".
    std::string describe() const;
    // describe() after the expression's role: "Column "Price": Invalid expression at ...".
    std::string describeWithRole() const;
};

} // namespace quintarel
