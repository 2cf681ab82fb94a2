// An expression from the input, checked and compiled as a query's are, matched as a streaming row
// pattern, and when accepted evaluated over a small document holding every kind of node: the
// same over the document built without what the expression, taken as a row expression whose rows'
// text is shown, cannot read.
#include "FuzzCheck.h"
#include "xml/XPath.h"
#include "xml/XmlStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace quintarel;

const char* const kDocument = "<!DOCTYPE r [<!ATTLIST i id ID #IMPLIED>]>"
                              "<r xmlns='urn:d' xmlns:p='urn:p' a='1'>"
                              "<i id='x' xml:lang='en'>t<!--c--><?pi x?></i>"
                              "<p:i p:b='2'><![CDATA[d]]> e</p:i>"
                              "</r>";

xml::Document Parsed(std::shared_ptr<const TreeReads> reads) {
    xml::Document parsed;
    (void)parsed.parseBytes(kDocument, "sample.xml", xml::Decoding::Utf8,
                            {.externalDtd = false, .reads = std::move(reads)});
    parsed.detachDefaultNamespaces();
    parsed.indexForQueries();
    return parsed;
}

const xml::Document& Sample() {
    static const xml::Document document = Parsed(nullptr);
    return document;
}

// The text of every node the expression selects from the document node, or why not.
std::string Selected(const xml::Document& document, const xml::XPathExpression& expression) {
    xml::XPathEvaluator evaluator(document);
    evaluator.bindPrefix("p", "urn:p");
    std::string text;
    if (auto nodes = evaluator.selectAll(expression, document.documentNode()); nodes) {
        for (xml::Node node : *nodes)
            node.appendText(text += '|');
    } else {
        text = nodes.error().describe();
    }
    return text;
}

void Evaluate(const xml::XPathExpression& expression) {
    const xml::Document& document = Sample();
    const std::string whole = Selected(document, expression);
    const std::string cut = Selected(
        Parsed(std::make_shared<const TreeReads>(ReadByQuery(expression.text(), std::vector<std::string>{""}))),
        expression);
    fuzz::Require(cut == whole, "the tree built for the expression gives other nodes", whole + "\n" + cut);
    xml::XPathEvaluator evaluator(document);
    evaluator.bindPrefix("p", "urn:p");
    std::string text;
    if (auto first = evaluator.selectFirst(expression, document.root()); first)
        first->appendText(text);
    else
        (void)first.error().describe();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)xml::RowPattern::Compile(text);
    auto compiled = xml::XPathExpression::Compile(text);
    if (!compiled) {
        (void)compiled.error().describe();
        return 0;
    }
    Evaluate(*compiled);
    return 0;
}
