#include "query/XmlStream.h"

#include "query/ExternalDtd.h"
#include "query/WhiteSpaceRule.h"

#include <libxml/pattern.h>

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

void Ignore(void*, ...) {}

// Why a file does not parse, in the words the tree parser uses: the same parse with every callback
// that would build the tree turned off, so memory stays flat. The reader words some faults at the
// end of a file differently.
std::optional<ParseFailure> TreeParserVerdict(const std::filesystem::path& path, Decoding decoding,
                                              const ReadOptions& options) {
    auto opened = detail::OpenSource(path);
    if (!opened)
        return std::nullopt;
    const detail::SourceFile& file = *opened;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr)
        return std::nullopt;
    xmlSAXHandler& sax = *context->sax;
    sax.startElementNs = reinterpret_cast<startElementNsSAX2Func>(Ignore);
    sax.endElementNs = reinterpret_cast<endElementNsSAX2Func>(Ignore);
    sax.characters = reinterpret_cast<charactersSAXFunc>(Ignore);
    sax.ignorableWhitespace = reinterpret_cast<ignorableWhitespaceSAXFunc>(Ignore);
    sax.cdataBlock = reinterpret_cast<cdataBlockSAXFunc>(Ignore);
    sax.comment = reinterpret_cast<commentSAXFunc>(Ignore);
    sax.processingInstruction = reinterpret_cast<processingInstructionSAXFunc>(Ignore);
    sax.reference = reinterpret_cast<referenceSAXFunc>(Ignore);
    detail::ErrorCapture capture;
    detail::ExternalDtdScope externalDtd(options.externalDtd);
    detail::SourceInput input{file.get(), {}};
    const bool utf8 = decoding == Decoding::Utf8;
    // Read through the same call as the tree: a forced encoding then rules out guessing another
    // from the first bytes, as it does there.
    xmlDocPtr document =
        xmlCtxtReadIO(context, detail::ReadFromSource, detail::KeepSourceOpen, &input, path.c_str(),
                      utf8 ? "UTF-8" : nullptr, detail::kParseOptions | (utf8 ? XML_PARSE_IGNORE_ENC : 0));
    std::optional<ParseFailure> verdict = detail::TreeParseFailure(capture, context, document);
    if (document != nullptr)
        xmlFreeDoc(document);
    xmlFreeParserCtxt(context);
    return verdict;
}

bool IsStreamableText(const std::string& expression) {
    // The reader's patterns know no predicates, functions, attributes, abbreviations or prefixes,
    // and a path that does not start at the root would mean something else as a pattern.
    return expression.starts_with('/') && expression.find_first_of("[]()@.:$*\"'=<>!") == std::string::npos;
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
    while ((status = xmlTextReaderRead(reader)) == 1) {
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
        if (!row(*evaluator, Node(expanded)))
            return {};
    }
    if (auto damage = source->input.damage())
        return std::move(*damage);
    if (status < 0) {
        if (std::ferror(source->file.get()))
            return ParseFailure{ParseFailure::Kind::Unreadable, "read error", 0, 0};
        if (control.cancel != nullptr && control.cancel->load())
            return detail::FailureFrom(capture, nullptr);
        return TreeParserVerdict(path, decoding, control.options).value_or(detail::FailureFrom(capture, nullptr));
    }
    if (auto undeclared = detail::UnresolvedReference(capture, externalDtd))
        return std::move(*undeclared);
    return {};
}

} // namespace quintarel::xml
