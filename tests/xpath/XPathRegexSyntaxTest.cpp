#include "xpath/Regex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quintarel {
namespace {

// Patterns come from documents too: whatever the bytes, compiling ends with a regex or an error,
// and nesting deeper than the stack allows is an error, not a crash.
TEST(XPathRegexSyntaxTest, HostilePatternsEndInARegexOrAnError) {
    const std::string sample = R"([\p{IsGreek}-[\p{Ll}]](a|\1)+?\d{2,3}[^a-z-[b-[c]]]\i\c*(?:x)$)";
    for (std::size_t length = 0; length <= sample.size(); ++length)
        (void)Regex::Compile(sample.substr(0, length), "imsx", RegexFlavour::XPath);

    std::mt19937 random(7);
    const std::string alphabet = "\\[]()-^${},?*+|.:pPIs1a \xC3\xA9\xFF";
    for (int i = 0; i < 20000; ++i) {
        std::string pattern(random() % 24, ' ');
        for (char& c : pattern)
            c = alphabet[random() % alphabet.size()];
        (void)Regex::Compile(pattern, i % 2 ? "x" : "", RegexFlavour::XPath);
    }

    for (const std::string& deep : {std::string(100000, '('), std::string(100000, '(') + std::string(100000, ')')}) {
        auto compiled = Regex::Compile(deep, "", RegexFlavour::XPath);
        ASSERT_FALSE(compiled);
        EXPECT_EQ(compiled.error().message, "Invalid regular expression: parentheses or classes nested too deeply");
    }
    std::string subtractions;
    for (int i = 0; i < 100000; ++i)
        subtractions += "[a-";
    EXPECT_FALSE(Regex::Compile(subtractions, "", RegexFlavour::XPath));
    // As deep as PCRE2 itself goes is still a pattern.
    EXPECT_TRUE(Regex::Compile(std::string(200, '(') + "a" + std::string(200, ')'), "", RegexFlavour::XPath));
}

} // namespace
} // namespace quintarel
