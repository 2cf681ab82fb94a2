#include "xml/XmlStream.h"

#include "xml/ExternalDtd.h"
#include "xml/ParserSetup.h"
#include "xml/PartInput.h"
#include "xml/RowCallbacks.h"
#include "xml/SourceInput.h"
#include "xml/WhiteSpaceRule.h"
#include "xpath/XPathTokens.h"

#include <libxml/parserInternals.h>
#include <libxml/pattern.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <unistd.h>
#include <utility>

namespace quintarel::xml {
namespace {

void DetachDefaultNamespaces(xmlNodePtr top) {
    for (xmlNodePtr child = top->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE) {
            detail::DetachDefaultNamespace(child);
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
    pattern.expression_ = expression;
    if (xmlPatternStreamable(compiled) != 1)
        return std::nullopt;
    return pattern;
}

namespace {

// Hands each row element a reader meets to the visitor, over the reader's document, which it then
// owns: declared before the reader, it frees the document after the reader.
class RowWalk {
public:
    // Reads to the end of the reader's input or until the visitor stops: the reader's last status
    // (negative when it failed) or 1 when the visitor stopped.
    int run(xmlTextReaderPtr reader, const std::string& sourceName, const RowPattern& pattern, const RowVisitor& row,
            const ReadControl& control) {
        int status = 0;
        int shallowest = std::numeric_limits<int>::max();
        while ((status = xmlTextReaderRead(reader)) == 1) {
            const int depth = xmlTextReaderDepth(reader);
            shallowest = std::min(shallowest, depth);
            if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT)
                continue;
            xmlNodePtr element = xmlTextReaderCurrentNode(reader);
            detail::DetachDefaultNamespace(element);
            if (xmlPatternMatch(pattern.raw(), element) != 1)
                continue;
            xmlNodePtr expanded = xmlTextReaderExpand(reader);
            if (expanded == nullptr)
                return -1; // the subtree did not parse
            DetachDefaultNamespaces(expanded);
            detail::DropIgnorableWhiteSpace(expanded);
            if (!evaluator_) {
                document_.reset(xmlTextReaderCurrentDoc(reader));
                detail::SetSourceName(document_.get(), sourceName);
                evaluator_ = std::make_unique<XPathEvaluator>(document_.get());
                evaluator_->stopWhen(control.stop);
            }
            if (!row(*evaluator_, Node(expanded),
                     RowPlace{depth, std::exchange(shallowest, std::numeric_limits<int>::max())}))
                return 1;
        }
        return status;
    }

private:
    // Once asked for its document, the reader leaves freeing it to us, after the reader itself.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document_{nullptr, &xmlFreeDoc};
    std::unique_ptr<XPathEvaluator> evaluator_;
};

struct DescriptorCloser {
    void operator()(const int* descriptor) const { ::close(*descriptor); }
};

// One reading of a source's rows: what it reads, through which callback, and for whom.
struct RowRead {
    const std::filesystem::path& path;
    const std::string& sourceName;
    const RowPattern& pattern;
    const RowVisitor& row;
    const ReadControl& control;
    xmlInputReadCallback read;
    void* input;
    bool utf8; // UTF-8 whatever the document declares
};

// The reading's outcome: 1 when the visitor stopped, 0 at the end, negative on a failure.
int ReadWithReader(const RowRead& read) {
    RowWalk walk;
    const std::unique_ptr<xmlTextReader, detail::ReaderDeleter> reader(
        xmlReaderForIO(read.read, detail::KeepSourceOpen, read.input, read.path.c_str(), read.utf8 ? "UTF-8" : nullptr,
                       detail::kParseOptions | (read.utf8 ? XML_PARSE_IGNORE_ENC : 0)));
    if (!reader)
        return -1;
    return walk.run(reader.get(), read.sourceName, read.pattern, read.row, read.control);
}

// The input as the parser reads it: it ends at the first fatal error. The parser would read on to
// the end of the source without building anything more, where the reader stops.
struct InputToFirstError {
    xmlInputReadCallback read;
    void* input;
    xmlParserCtxtPtr context = nullptr;

    static int Read(void* self, char* buffer, int length) {
        auto* input = static_cast<InputToFirstError*>(self);
        if (input->context != nullptr && !input->context->wellFormed)
            return 0;
        return input->read(input->input, buffer, length);
    }
};

// As ReadWithReader, through the parser's callbacks, which build only the rows: faster, and what it
// cannot read (an entity that may hold markup) it leaves to a reader from the input's start again,
// once `restart` has set the input back there (false when it cannot).
int ReadRows(const RowRead& read, const std::function<bool()>& restart) {
    detail::RowCallbacks rows(read.sourceName, read.pattern, read.row, read.control);
    InputToFirstError input{read.read, read.input};
    const detail::ParserContext context(xmlCreateIOParserCtxt(nullptr, nullptr, InputToFirstError::Read,
                                                              detail::KeepSourceOpen, &input, XML_CHAR_ENCODING_NONE));
    if (!context)
        return -1;
    input.context = context.get();
    xmlCtxtUseOptions(context.get(), detail::kParseOptions | (read.utf8 ? XML_PARSE_IGNORE_ENC : 0));
    if (xmlCharEncodingHandlerPtr utf8 = read.utf8 ? xmlFindCharEncodingHandler("UTF-8") : nullptr)
        xmlSwitchToEncoding(context.get(), utf8);
    // Where a DOCTYPE's DTD is looked for.
    if (context->input != nullptr && context->input->filename == nullptr)
        context->input->filename =
            reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(read.path.c_str())));
    switch (rows.run(context.get())) {
    case detail::RowCallbacks::Outcome::Ended:
        return 0;
    case detail::RowCallbacks::Outcome::Stopped:
        return 1;
    case detail::RowCallbacks::Outcome::Failed:
        return -1;
    case detail::RowCallbacks::Outcome::NeedsReader:
        break;
    }
    return restart() ? ReadWithReader(read) : -1;
}

// Takes back from the run's progress the bytes a reading counted before it started again.
void Uncount(const ReadControl& control, std::uint64_t bytes) {
    if (control.bytesRead != nullptr)
        control.bytesRead->fetch_sub(bytes, std::memory_order_relaxed);
}

} // namespace

ParseStatus StreamRows(const std::filesystem::path& path, const std::string& sourceName, Decoding decoding,
                       const RowPattern& pattern, const RowVisitor& row, const ReadControl& control) {
    detail::EnsureLibraryReady();
    detail::ErrorCapture capture;
    detail::ExternalDtdScope externalDtd(control.options.externalDtd);
    auto opened = detail::OpenSource(path);
    if (!opened)
        return std::move(opened).error();
    const detail::SourceFile file = std::move(opened).value();
    detail::SourceInput input{file.get(), control};
    const int status = ReadRows(
        {path, sourceName, pattern, row, control, detail::ReadFromSource, &input, decoding == Decoding::Utf8}, [&] {
            Uncount(control, input.content.fileBytesRead());
            if (std::fseek(file.get(), 0, SEEK_SET) != 0)
                return false;
            input = detail::SourceInput{file.get(), control};
            return true;
        });
    if (status == 1)
        return {};
    if (auto damage = input.damage())
        return std::move(*damage);
    if (status < 0) {
        if (std::ferror(file.get()))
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

ParseStatus StreamPartRows(const std::filesystem::path& path, const std::string& prologue, const SourcePart& part,
                           const std::string& sourceName, const RowPattern& pattern, const RowVisitor& row,
                           const ReadControl& control, std::uint64_t& fileBytesRead) {
    detail::EnsureLibraryReady();
    detail::ErrorCapture capture;
    detail::ExternalDtdScope externalDtd(control.options.externalDtd);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return ParseFailure{ParseFailure::Kind::Unreadable, std::strerror(errno), 0, 0};
    const std::unique_ptr<const int, DescriptorCloser> closeDescriptor(&descriptor);
    detail::PartInput input(descriptor, prologue, part, control);
    const int status = ReadRows({path, sourceName, pattern, row, control, detail::PartInput::Read, &input, false}, [&] {
        Uncount(control, input.fileBytesRead());
        input = detail::PartInput(descriptor, prologue, part, control);
        return true;
    });
    fileBytesRead = input.fileBytesRead();
    if (auto damage = input.damage())
        return std::move(*damage);
    if (status < 0 || capture.hasError())
        return detail::FailureFrom(capture, nullptr);
    if (auto undeclared = detail::UnresolvedReference(capture, externalDtd))
        return std::move(*undeclared);
    return {};
}

} // namespace quintarel::xml
