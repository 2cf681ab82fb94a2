// An expression from the input, checked and compiled as a query's are, matched as a streaming row
// pattern, and when accepted evaluated over a small document holding every kind of node.
#include "xml/XPath.h"
#include "xml/XmlStream.h"

#include <cstddef>
#include <cstdint>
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

const xml::Document& Sample() {
    static const xml::Document document = [] {
        xml::Document parsed;
        (void)parsed.parseText(kDocument);
        parsed.detachDefaultNamespaces();
        parsed.indexForQueries();
        return parsed;
    }();
    return document;
}

void Evaluate(const xml::XPathExpression& expression) {
    const xml::Document& document = Sample();
    xml::XPathEvaluator evaluator(document);
    evaluator.bindPrefix("p", "urn:p");
    std::string text;
    if (auto nodes = evaluator.selectAll(expression, document.documentNode()); nodes) {
        for (xml::Node node : *nodes)
            node.appendText(text);
    } else {
        (void)nodes.error().describe();
    }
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
