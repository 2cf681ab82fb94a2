#include "xpath/TreeReads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintarel {
namespace {

std::string Listed(const TreeReads::Names& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// "@Name currency | Count Item | Count" (attributes | elements named | of those, read as values), with
// "all" for a part that is not cut.
std::string Described(const TreeReads& reads) {
    return (reads.attributes ? "@" + Listed(*reads.attributes) : std::string("@all")) + " | " +
           (reads.elements ? Listed(reads.elements->named) + " | " + Listed(reads.elements->valued)
                           : std::string("all"));
}

struct ReadsCase {
    const char* rows;
    std::vector<std::string> columns;
    const char* reads;
};

TEST(TreeReadsTest, WhatAQueryCanReadIsToldFromItsTokens) {
    const ReadsCase cases[] = {
        // The row's own path ends in rows, not values; a predicate's or a column's path end is read
        // unless a path goes on from it or only a tag reader gets it.
        {"//Item[Count > 500][position() > 1]",
         {"@Name", "Count", "Price/@currency", "Title", "Tags/Tag[2]"},
         "@Name currency | Count Item Price Tag Tags Title | Count Tag Title"},
        {"/Catalog/Items/Item",
         {"count(Tags/Tag)", "name(Extra)", "boolean(m:Note | Other)"},
         "@ | Catalog Extra Item Items Note Other Tag Tags | "},
        {"//Item", {"concat(name(Tags), Title)", "count(Tags) + 1"}, "@ | Item Tags Title | Title"},
        {"//Item", {"name(..)", "../@id", "count(../Item)", "name(../..)"}, "@id | Item | "},
        {"//Item", {"ancestor::Order[1]/@No", "following-sibling::Item[1]/Title"}, "@No | Item Order Title | Title"},
        {"//Item", {"attribute::Name", "@m:id"}, "@Name id | Item | "},
        // The context node read as a value: the row, the node a predicate judges, the step before.
        {"//Item", {"."}, "@ | Item | Item"},
        {"//Item", {""}, "@ | Item | Item"},
        {"//Items/Item | (//Other)[1]", {"string-length()"}, "@ | Item Items Other | Item Other"},
        {"//Item[contains(., 'x')]", {"@a"}, "@a | Item | Item"},
        {"//Item", {"Tags/Tag[normalize-space() = 'x']/@k", "Note/."}, "@k | Item Note Tag Tags | Note Tag"},
        {"//Item", {"Tags//.", "name(.)"}, "@ | Item Tags | Tags"},
        {"set:distinct(//Item)", {"@a"}, "@a | Item | Item"},
        {"//Item[Tags[. = 'x']]", {"@a"}, "@a | Item Tags | Tags"},
        // What could reach or read what no step names keeps that part whole.
        {"//Item", {"@*"}, "@all | Item | "},
        {"//Item", {"count(@node())"}, "@all | all"},
        {"//*", {"@a"}, "@a | all"},
        {"//m:*", {"@a"}, "@a | all"},
        {"//Item", {"text()"}, "@ | all"},
        {"//Item", {"count(namespace::m)"}, "@ | all"},
        {"//Item", {"comment()"}, "@ | all"},
        {"//Item", {".."}, "@ | all"},
        {"//Item", {"string(../..)"}, "@ | all"},
        {"//Item/..", {"."}, "@ | all"},
        {"//Item/..", {"@a"}, "@a | Item | "},
        {"//Item", {"string(/)"}, "@ | all"},
        {"//Item", {"//."}, "@ | all"},
        {"(//Item)[. = 'x']", {"@a"}, "@a | all"},
        {"//Item", {"id(@ref)/@n"}, "@all | all"},
        {"//Item", {"dyn:evaluate('Title')"}, "@all | all"},
        {"//Item", {"d:map(Tags, '.')"}, "@all | all"},
        {"//Item", {"$x"}, "@all | all"},
        // Words that only look like names.
        {"//Item[@n div 2 > 1 and @m mod 2]", {"'Title' = \"Count\""}, "@m n | Item | "},
        {"//div", {"lang('en')"}, "@ | div | "},
    };
    for (const ReadsCase& c : cases)
        EXPECT_EQ(Described(ReadByQuery(c.rows, c.columns)), c.reads) << c.rows << " with " << c.columns.front();
}

} // namespace
} // namespace quintarel
