/*
 * Turns a parse failure into one line of text, with a position only for malformed input.
 */
#include "xml/ReadControl.h"

namespace quintarel::xml {

std::string ParseFailure::describe() const {
    switch (kind) {
    case Kind::Missing:
        return "file not found";
    case Kind::Unreadable:
        return "cannot be read: " + message;
    case Kind::LimitExceeded:
        return "exceeds the parser's safety limits: " + message;
    case Kind::OutOfMemory:
        return "not enough memory";
    case Kind::NotWellFormed:
        break;
    }
    std::string text = "not well-formed";
    if (line > 0)
        text += " (line " + std::to_string(line) + (column > 0 ? ", column " + std::to_string(column) : "") + ")";
    return text + ": " + message;
}

} // namespace quintarel::xml
