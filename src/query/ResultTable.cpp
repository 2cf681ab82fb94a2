#include "query/ResultTable.h"

#include <limits>
#include <stdexcept>

namespace quintarel {

void ResultTable::clear() {
    columns_.clear();
    numbers_.clear();
}

void ResultTable::setColumns(std::vector<std::string> names) {
    clear();
    columns_.reserve(names.size());
    for (std::string& name : names)
        columns_.push_back(Column{std::move(name), {}, {}});
}

std::vector<std::string> ResultTable::columnNames() const {
    std::vector<std::string> names;
    names.reserve(columns_.size());
    for (const Column& column : columns_)
        names.push_back(column.name);
    return names;
}

std::uint32_t ResultTable::checkedEnd(const Column& block) {
    if (block.text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the result is too large: one column holds more than 4 GiB of text");
    return static_cast<std::uint32_t>(block.text.size());
}

} // namespace quintarel
