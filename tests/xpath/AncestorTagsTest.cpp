#include "xpath/XPathCheck.h"

#include <gtest/gtest.h>

namespace quintarel {
namespace {

struct ReachCase {
    const char* expression;
    bool readsOnlyAncestorTags;
};

// What a reader still holds of a row's ancestors is their start tags: an expression qualifies only
// when it reads nothing else of them, whatever else it reads inside the row.
TEST(AncestorTagsTest, TellsTagReadersFromWhatReadsAncestorsContent) {
    const ReachCase cases[] = {
        // Names, attributes, their number or existence.
        {"name(..)", true},
        {"local-name(..)", true},
        {"namespace-uri(parent::*)", true},
        {"name(parent::*)", true},
        {"name(../..)", true},
        {"../@id", true},
        {"../@*", true},
        {"string(../@id)", true},
        {"../@a[. = 'x']", true},
        {"ancestor::Order/@No", true},
        {"ancestor-or-self::*/@xml:lang", true},
        {"sum(ancestor::*/@n)", true},
        {"count(ancestor::*)", true},
        {"count(ancestor::node())", true},
        {"boolean(ancestor::Order) and not(..)", true},
        {"ancestor::*[1]/@No", true},
        {"ancestor::*[last()]/@id", true},
        {"ancestor::*[@id][name() = 'Order']/@id", true},
        {"name(parent::node())", true},
        {"concat(name(..), '/', name(), count(x))", true},
        {"x/../@a", true},
        {"../@a | @b", true},
        {"lang('en')", true},
        // Inside the row alone.
        {"@a", true},
        {"x//y[@z]/text()", true},
        {"(x | y)[1]", true},
        // An ancestor's children, text or string value; whatever lies elsewhere.
        {"..", false},
        {"string(..)", false},
        {".. = 'x'", false},
        {"concat(.., '')", false},
        {"not('x' = ..)", false},
        {"../x", false},
        {"..//@a", false},
        {"../text()", false},
        {"../@a/@b", false},
        {"count(../*)", false},
        {"name(../*)", false},
        {"count(.. | ../x)", false},
        {"ancestor::*[x]", false},
        {"ancestor::*[. = 'x']/@id", false},
        {"ancestor::*[string()]/@id", false},
        {"ancestor::*[normalize-space()]/@id", false},
        {"ancestor::*[1]/following-sibling::x", false},
        {"following-sibling::x", false},
        {"preceding::x", false},
        {"namespace::*", false},
        {"//x", false},
        {"/", false},
        {"/r/@a", false},
        {"id('a')/@b", false},
    };
    for (const ReachCase& c : cases) {
        auto facts = CheckXPath(c.expression);
        ASSERT_TRUE(facts) << c.expression;
        EXPECT_EQ(facts->readsOnlyAncestorTags, c.readsOnlyAncestorTags) << c.expression;
    }
}

} // namespace
} // namespace quintarel
