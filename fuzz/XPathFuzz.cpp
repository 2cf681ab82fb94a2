// An expression from the input, checked and compiled as a query's are, matched as a streaming row
// pattern, and when accepted evaluated over a small document holding every kind of node.
#include "query/XPath.h"
#include "query/XmlStream.h"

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
        parsed.parseText(kDocument);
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
    std::vector<xml::Node> nodes;
    if (auto error = evaluator.selectAll(expression, document.documentNode(), nodes))
        (void)error->describe();
    std::string text;
    for (xml::Node node : nodes)
        node.appendText(text);
    xml::Node first;
    if (auto error = evaluator.selectFirst(expression, document.root(), first))
        (void)error->describe();
    first.appendText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)xml::RowPattern::Compile(text);
    auto compiled = xml::XPathExpression::Compile(text);
    if (auto* error = std::get_if<XPathError>(&compiled)) {
        (void)error->describe();
        return 0;
    }
    Evaluate(std::get<xml::XPathExpression>(compiled));
    return 0;
}
