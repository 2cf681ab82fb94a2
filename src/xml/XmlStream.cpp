#include "xml/XmlStream.h"

#include "xml/ExternalDtd.h"
#include "xml/ParserSetup.h"
#include "xml/SourceInput.h"
#include "xml/WhiteSpaceRule.h"
#include "xpath/XPathTokens.h"

#include <libxml/pattern.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace quintarel::xml {
namespace {

void DetachDefaultNamespace(xmlNodePtr element) {
    if (element->ns != nullptr && element->ns->prefix == nullptr)
        element->ns = nullptr;
}

void DetachDefaultNamespaces(xmlNodePtr top) {
    for (xmlNodePtr child = top->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE) {
            DetachDefaultNamespace(child);
            DetachDefaultNamespaces(child);
        }
}

bool IsStreamableText(const std::string& expression) {
    // The reader's patterns know no predicates, functions, attributes, abbreviations or prefixes,
    // and a path that does not start at the root would mean something else as a pattern.
    const auto tokens = TokenizeXPath(expression);
    return expression.starts_with('/') && std::all_of(tokens.begin(), tokens.end(), [](const XPathToken& token) {
               return token.kind == XPathTokenKind::Slash || token.kind == XPathTokenKind::DoubleSlash ||
                      token.text == "|" ||
                      (token.kind == XPathTokenKind::NameTest && token.text != "*" && token.prefix().empty());
           });
}

} // namespace

void RowPattern::Deleter::operator()(_xmlPattern* pattern) const {
    xmlFreePattern(pattern);
}

std::optional<RowPattern> RowPattern::Compile(const std::string& expression) {
    if (!IsStreamableText(expression))
        return std::nullopt;
    detail::EnsureLibraryReady();
    detail::ErrorCapture capture;
    xmlPatternPtr compiled =
        xmlPatterncompile(reinterpret_cast<const xmlChar*>(expression.c_str()), nullptr, XML_PATTERN_XPATH, nullptr);
    if (compiled == nullptr)
        return std::nullopt;
    RowPattern pattern;
    pattern.pattern_.reset(compiled, Deleter());
    if (xmlPatternStreamable(compiled) != 1)
        return std::nullopt;
    return pattern;
}

ParseStatus StreamRows(const std::filesystem::path& path, const std::string& sourceName, Decoding decoding,
                       const RowPattern& pattern, const RowVisitor& row, const ReadControl& control) {
    detail::EnsureLibraryReady();
    detail::ErrorCapture capture;
    detail::ExternalDtdScope externalDtd(control.options.externalDtd);
    // Once asked for its document, the reader leaves freeing it to us, after the reader itself.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(nullptr, &xmlFreeDoc);
    auto opened = detail::OpenReader(path, decoding, control);
    if (!opened)
        return std::move(opened).error();
    const auto& source = *opened;
    xmlTextReaderPtr reader = source->reader.get();
    std::unique_ptr<XPathEvaluator> evaluator;
    int status = 0;
    int shallowest = std::numeric_limits<int>::max();
    while ((status = xmlTextReaderRead(reader)) == 1) {
        const int depth = xmlTextReaderDepth(reader);
        shallowest = std::min(shallowest, depth);
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT)
            continue;
        xmlNodePtr element = xmlTextReaderCurrentNode(reader);
        DetachDefaultNamespace(element);
        if (xmlPatternMatch(pattern.raw(), element) != 1)
            continue;
        xmlNodePtr expanded = xmlTextReaderExpand(reader);
        if (expanded == nullptr) {
            status = -1; // the subtree did not parse: reported below
            break;
        }
        DetachDefaultNamespaces(expanded);
        detail::DropIgnorableWhiteSpace(expanded);
        if (!evaluator) {
            document.reset(xmlTextReaderCurrentDoc(reader));
            detail::SetSourceName(document.get(), sourceName);
            evaluator = std::make_unique<XPathEvaluator>(document.get());
            evaluator->stopWhen(control.stop);
        }
        if (!row(*evaluator, Node(expanded),
                 RowPlace{depth, std::exchange(shallowest, std::numeric_limits<int>::max())}))
            return {};
    }
    if (auto damage = source->input.damage())
        return std::move(*damage);
    if (status < 0) {
        if (std::ferror(source->file.get()))
            return ParseFailure{ParseFailure::Kind::Unreadable, "read error", 0, 0};
        if (control.stop.stop_requested())
            return detail::FailureFrom(capture, nullptr);
        // The reader words some faults at the end of a file differently: a load's verdict is the one told.
        // The check reads as the run does, but its bytes are not the run's progress.
        ReadControl check;
        check.options = control.options;
        if (ParseStatus verdict = Document::CheckFile(path, decoding, check); !verdict)
            return verdict;
        return detail::FailureFrom(capture, nullptr);
    }
    if (auto undeclared = detail::UnresolvedReference(capture, externalDtd))
        return std::move(*undeclared);
    return {};
}

} // namespace quintarel::xml
