/*
 * Finds which of the query's expressions an error belongs to by comparing texts, and puts that
 * expression's place in the query before the error's description.
 */
#include "results/RunErrorText.h"

#include "query/QueryRun.h"

namespace quintarel {

std::string DescribeRunError(const XPathError& error, const Query& query) {
    if (error.expression.empty())
        return error.describe(); // the run itself failed, not an expression
    if (error.expression == TrimRowExpression(query.rowExpression))
        return "Row expression: " + error.describe();
    for (const QueryColumn& column : query.columns)
        if (column.xpath == error.expression)
            return "Column \"" + column.name + "\": " + error.describe();
    // A text that matches nothing in the query gets no prefix.
    return error.describe();
}

} // namespace quintarel
