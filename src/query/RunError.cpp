/*
 * Turns errors and exceptions into a RunError and puts it into words: the factories map the kind,
 * and whether a role was set then decides if the message is told with its expression.
 */
#include "query/RunError.h"

#include "common/BackgroundTask.h"

#include <utility>

namespace quintarel {
namespace {

RunError::Kind KindOf(Error::Kind kind) {
    switch (kind) {
    case Error::Kind::Expression:
    case Error::Kind::Evaluation:
        return RunError::Kind::ExpressionFault;
    case Error::Kind::Memory:
        return RunError::Kind::OutOfMemory;
    case Error::Kind::TooLarge:
        return RunError::Kind::TooLarge;
    case Error::Kind::Cancelled:
        return RunError::Kind::Cancelled;
    // A kind without a case above counts as internal.
    default:
        return RunError::Kind::Internal;
    }
}

} // namespace

std::string ExpressionRole::describe() const {
    // Tests whether an index is present, not its value: index 0 is a column too.
    return column ? "Column \"" + columnName + "\"" : "Row expression";
}

RunError RunError::InExpression(XPathError error, ExpressionRole role) {
    return RunError{KindOf(error.kind), std::move(error.message), std::move(role), std::move(error.expression),
                    error.offset};
}

RunError RunError::Of(const Error& error) {
    return RunError{KindOf(error.kind), error.message, std::nullopt, {}, std::nullopt};
}

RunError RunError::FromException(std::exception_ptr failure) {
    return Of(ErrorFromException(std::move(failure)));
}

std::string RunError::describe() const {
    // Without a role there is no expression to quote: "Not enough memory" only gains its full
    // stop.
    if (!role)
        return message + ".";
    return XPathError{message, offset, expression}.describe();
}

std::string RunError::describeWithRole() const {
    return role ? role->describe() + ": " + describe() : describe();
}

} // namespace quintarel
