#include "xml/XmlStream.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintarel::xml {
namespace {

// A reader keeps the open ancestors of the element it is on: their tags must be whole, and what
// it has read before the row must be gone, or a big file's memory would grow with it.
TEST(XmlStreamTest, ARowsAncestorsKeepTheirTagsAndNothingReadBefore) {
    test::TempDir folder;
    const auto path = folder.write("doc.xml", "<!DOCTYPE r [<!ATTLIST p:s d CDATA 'dflt'>]>"
                                              "<r a='1' xmlns:p='urn:p' xmlns='urn:r'><skip>t<u/></skip>text<!--c-->"
                                              "<p:s b='2'>lead<x/><row/></p:s>tail<row/><z><row/></z></r>");
    auto pattern = RowPattern::Compile("//row");
    ASSERT_TRUE(pattern);
    auto column = XPathExpression::Compile(
        "concat(name(..), ' ', namespace-uri(..), ' ', ../@b, ../@d, ' ', ancestor::*[last()]/@a, ' ', "
        "count(ancestor::*), ' ', count(preceding::node()))");
    ASSERT_TRUE(column) << column.error().message;
    std::vector<std::string> cells;
    const ParseStatus status = StreamRows(path, "doc.xml", Decoding::ByDeclaration, *pattern,
                                          [&](XPathEvaluator& evaluator, Node row, const RowPlace&) {
                                              std::string cell;
                                              EXPECT_TRUE(evaluator.appendValue(*column, row, cell));
                                              cells.push_back(cell);
                                              return true;
                                          });
    ASSERT_TRUE(status);
    const std::vector<std::string> expected = {"p:s urn:p 2dflt 1 2 0", "r   1 1 0", "z   1 2 0"};
    EXPECT_EQ(cells, expected);
}

} // namespace
} // namespace quintarel::xml
