#include "results/RowFilter.h"

#include <gtest/gtest.h>

#include <optional>

namespace quintarel {
namespace {

ResultTable TableOf(const std::vector<std::vector<std::string>>& rows) {
    ResultTable table;
    table.setColumns({"Name", "City"});
    for (const auto& row : rows)
        table.appendRow([&](std::size_t column, std::string& text) {
            text += row[column];
            return true;
        });
    return table;
}

const ResultTable kPeople = TableOf({
    {"Anna", "Bern"},             // 0
    {"STRASSE 5", "K\xC3\xB6ln"}, // 1  "Köln"
    {"Stra\xC3\x9F"
     "e 7",
     "Graz"},                   // 2  "Straße"
    {"\xC3\x89mile", "Nantes"}, // 3  "Émile"
    {"Bern", "annaberg"},       // 4
    {"", ""},                   // 5
});

TEST(RowFilterTest, FindsTextInAnyCellWithoutRegardToCase) {
    const RowFilter filter(kPeople);
    struct Case {
        std::string text;
        std::optional<std::size_t> column;
        std::vector<std::size_t> rows;
    };
    const Case cases[] = {
        {"ANNA", std::nullopt, {0, 4}},
        {"anna", 0, {0}},
        {"bern", 1, {0}},
        {"bern", std::nullopt, {0, 4}},
        {"strasse", std::nullopt, {1, 2}},                 // "ß" folds to "ss"
        {"STRA\xC3\x9F", std::nullopt, {1, 2}},            // and the other way round
        {"\xC3\xA9mile", std::nullopt, {3}},               // "émile" finds "Émile"
        {"K\xC3\x96LN", 1, {1}},                           // "KÖLN"
        {"nab", std::nullopt, {4}},                        // inside a cell, not across two
        {"annaBern", std::nullopt, {}},                    // the end of one cell and the next never join
        {std::string("a\0n", 3), std::nullopt, {0, 3, 4}}, // no cell holds a zero byte: it is passed over
        {"", std::nullopt, {0, 1, 2, 3, 4, 5}},
        {"zzz", std::nullopt, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter.matchingRows(kPeople, c.text, c.column), c.rows) << c.text;
}

TEST(RowFilterTest, FollowsTheDisplayOrderAfterSortsAndRemovals) {
    ResultTable table = TableOf({{"b", "x"}, {"a", "x"}, {"B", "x"}, {"c", "y"}});
    const RowFilter filter(table);
    table.sortByGridColumn(1, false); // c, b, B, a
    EXPECT_EQ(filter.matchingRows(table, "X"), (std::vector<std::size_t>{1, 2, 3}));
    table.removeDuplicatesAmong({1, 2}); // c, b, a
    EXPECT_EQ(filter.matchingRows(table, "X"), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(filter.matchingRows(table, "C", 0), (std::vector<std::size_t>{0}));
}

} // namespace
} // namespace quintarel
