#include "xpath/XPathTokens.h"

#include <gtest/gtest.h>

#include <string>

namespace quintarel {
namespace {

// Each token as a letter for its kind and its text: "N:a O:div" and so on.
std::string Spelled(std::string_view expression) {
    static constexpr std::string_view kLetters = "LNVTYFAO/SdD@:()[],?";
    std::string out;
    for (const XPathToken& token : TokenizeXPath(expression)) {
        if (!out.empty())
            out += ' ';
        out += kLetters[static_cast<std::size_t>(token.kind)];
        out += ':';
        out += token.text;
        if (expression.substr(token.offset, token.text.size()) != token.text)
            out += "@wrong-offset";
    }
    return out;
}

TEST(XPathTokensTest, SplitsByTheLexicalRules) {
    const struct {
        const char* expression;
        const char* tokens; // L literal, N number, V variable, T name test, Y node type, F function, A axis,
                            // O operator, / S '/' '//', d D '.' '..', @, : '::', ( ) [ ] , and ? unknown
    } cases[] = {
        // A name or '*' after an operand is an operator; after '@', '::', '(', '[', ',' or an operator, a name.
        {"div div div", "T:div O:div T:div"},
        {"or or or", "T:or O:or T:or"},
        {"*[* * *]", "T:* [:[ T:* O:* T:* ]:]"},
        {"a mod -b", "T:a O:mod O:- T:b"},
        {"@and and child::or", "@:@ T:and O:and A:child :::: T:or"},
        {"(and) and f(or, div)", "(:( T:and ):) O:and F:f (:( T:or ,:, T:div ):)"},
        {"a/div | b//mod", "T:a /:/ T:div O:| T:b S:// T:mod"},
        // A name before '(' calls a function or tests a node type; before '::' it is an axis.
        {"text() | node ( ) | count (x)", "Y:text (:( ):) O:| Y:node (:( ):) O:| F:count (:( T:x ):)"},
        {"str:pad(1) | p:local | p:* | p:*(x)", "F:str:pad (:( N:1 ):) O:| T:p:local O:| T:p:* O:| T:p:* (:( T:x ):)"},
        {"ancestor :: x", "A:ancestor :::: T:x"},
        // Literals keep their quotes and whatever they hold.
        {"'a]b' = \"it's\"", "L:'a]b' O:= L:\"it's\""},
        {"concat('(', \")\")", "F:concat (:( L:'(' ,:, L:\")\" ):)"},
        {"'unclosed [", "L:'unclosed ["},
        // Numbers have no exponent and no sign.
        {"1.5e3", "N:1.5 T:e3"},
        {".5 + 2. - -3", "N:.5 O:+ N:2. O:- O:- N:3"},
        {"..//.", "D:.. S:// d:."},
        {"$var + $p:v", "V:$var O:+ V:$p:v"},
        {"a!=b<=c>=d<e>f", "T:a O:!= T:b O:<= T:c O:>= T:d O:< T:e O:> T:f"},
        {"/Каталог/商品 #", "/:/ T:Каталог /:/ T:商品 ?:#"},
        {" \t\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spelled(c.expression), c.tokens) << c.expression;
}

TEST(XPathTokensTest, TellsNamesLiteralsAndGroupsApart) {
    const auto tokens = TokenizeXPath("f(p:x, 'it''s', g[1])[last()]");
    EXPECT_EQ(tokens[2].prefix(), "p");
    EXPECT_EQ(tokens[2].local(), "x");
    EXPECT_EQ(tokens[0].prefix(), "");
    EXPECT_EQ(tokens[4].literalValue(), "it");
    EXPECT_EQ(tokens[5].literalValue(), "s");
    EXPECT_EQ(ClosingToken(tokens, 1), 11u);
    EXPECT_EQ(ClosingToken(tokens, 8), 10u);
    EXPECT_EQ(ClosingToken(tokens, 12), 16u);
    EXPECT_EQ(ClosingToken(TokenizeXPath("a[(b]"), 1), 5u) << "brackets and parentheses nest together";
    EXPECT_EQ(ClosingToken(TokenizeXPath("a[b"), 1), 3u) << "never closed";
}

} // namespace
} // namespace quintarel
