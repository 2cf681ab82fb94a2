#pragma once

#include "query/Query.h"
#include "xpath/XPathError.h"

#include <string>

namespace quintarel {

// The text that tells the user why a run stopped: which of the query's expressions was rejected
// (the row expression, or a column by its name) before the library's message and position. The
// failing expression is told by its text; where the row expression and columns share a text, the
// one the run takes first (the row expression, then the columns in order) is named.
std::string DescribeRunError(const XPathError& error, const Query& query);

} // namespace quintarel
