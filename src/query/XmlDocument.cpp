/*
 * Owns one libxml2 tree: fills it from a file, from text or with a new root, hands out nodes that
 * point into it, and frees it. Each way of filling it clears the old tree first, which invalidates
 * nodes taken earlier, and a failed parse leaves the document empty. Errors captured during a
 * parse become a kind, a message and a position for the caller. A parsed tree can then be stripped
 * of its default namespaces and indexed before it is queried.
 */
#include "query/XmlDocument.h"

#include "common/AtomicFile.h"
#include "query/XmlLibrary.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace quintarel::xml {
namespace {

// Entities are expanded in place (an entity reference node would hide its text from XPath);
// nothing is fetched from the network; blank text between elements is not kept, as a DOM that
// ignores white space does; long files report true line numbers. Limits against entity bombs
// and oversized nodes stay on: no XML_PARSE_HUGE.
constexpr int kParseOptions =
    XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;

// Freeing the context does not free the tree it built, so the tree can outlive the parser.
struct ParserContextDeleter {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
using ParserContext = std::unique_ptr<xmlParserCtxt, ParserContextDeleter>;

bool IsLimitError(int code) {
    return code == XML_ERR_ENTITY_LOOP || code == XML_ERR_NAME_TOO_LONG || code == XML_ERR_NO_MEMORY;
}

// Takes the first captured error, since later ones are often its consequences, and falls back on
// the context's last error. With neither, there is a message but no position.
ParseFailure FailureFrom(const detail::ErrorCapture& capture, const xmlParserCtxtPtr context) {
    ParseFailure failure;
    const xmlError* error = capture.first();
    if (error == nullptr && context != nullptr && context->lastError.code != XML_ERR_OK)
        error = &context->lastError;
    if (error == nullptr) {
        failure.message = "the document is empty or not XML";
        return failure;
    }
    failure.message = error == capture.first() ? capture.message() : detail::TrimMessage(error->message);
    failure.line = error->line;
    // libxml2 keeps a parser error's column in int2, 0 when it has none.
    failure.column = error->int2;
    std::string lowered = failure.message;
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The code alone does not mark every limit, so the wording counts too: "Huge input lookup" is
    // lowered and matched by "huge".
    bool limit = IsLimitError(error->code) || lowered.find("huge") != std::string::npos ||
                 lowered.find("limit") != std::string::npos || lowered.find("amplification") != std::string::npos;
    failure.kind = limit ? ParseFailure::Kind::LimitExceeded : ParseFailure::Kind::NotWellFormed;
    return failure;
}

int ReadFromFile(void* file, char* buffer, int length) {
    // Bytes read before a failure are still passed on; the call that then gets none reports -1. A
    // count of 0 without the error flag is the end of the file.
    size_t count = std::fread(buffer, 1, static_cast<size_t>(length), static_cast<std::FILE*>(file));
    if (count == 0 && std::ferror(static_cast<std::FILE*>(file)))
        return -1;
    return static_cast<int>(count);
}

int CloseFile(void*) {
    return 0;
} // the caller owns and closes the file

} // namespace

std::string ParseFailure::describe() const {
    switch (kind) {
    case Kind::Missing:
        return "file not found";
    case Kind::Unreadable:
        return "cannot be read: " + message;
    case Kind::LimitExceeded:
        return "exceeds the parser's safety limits: " + message;
    case Kind::NotWellFormed:
        break;
    }
    std::string text = "not well-formed";
    if (line > 0)
        text += " (line " + std::to_string(line) + (column > 0 ? ", column " + std::to_string(column) : "") + ")";
    return text + ": " + message;
}

Document::Document() {
    detail::EnsureLibraryReady();
}
Document::~Document() {
    clear();
}
// The document moved from is left empty, so the tree is freed once.
Document::Document(Document&& other) noexcept : doc_(std::exchange(other.doc_, nullptr)) {}
Document& Document::operator=(Document&& other) noexcept {
    // Without this test, a move onto itself would free the tree it should keep.
    if (this != &other) {
        clear();
        doc_ = std::exchange(other.doc_, nullptr);
    }
    return *this;
}

bool Document::empty() const {
    return doc_ == nullptr;
}

void Document::clear() {
    if (doc_ != nullptr)
        xmlFreeDoc(doc_);
    doc_ = nullptr;
}

bool Document::parseFile(const std::filesystem::path& path, ParseFailure* failure) {
    clear();
    ParseFailure local;
    ParseFailure& reason = failure != nullptr ? *failure : local;
    std::error_code statError;
    auto status = std::filesystem::status(path, statError);
    if (!std::filesystem::exists(status)) {
        reason = {ParseFailure::Kind::Missing, "file not found", 0, 0};
        return false;
    }
    // On Linux fopen can open a directory for reading and only the read fails, so it is turned
    // away here with a clear reason.
    if (std::filesystem::is_directory(status)) {
        reason = {ParseFailure::Kind::Unreadable, std::strerror(EISDIR), 0, 0};
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        reason = {ParseFailure::Kind::Unreadable, std::strerror(errno), 0, 0};
        return false;
    }
    // Set up before the parser runs, so that its first error is there for FailureFrom.
    detail::ErrorCapture capture;
    ParserContext context(xmlNewParserCtxt());
    if (!context) {
        reason = {ParseFailure::Kind::LimitExceeded, "out of memory", 0, 0};
        return false;
    }
    doc_ = xmlCtxtReadIO(context.get(), ReadFromFile, CloseFile, file.get(), path.c_str(), nullptr, kParseOptions);
    // A tree alone does not prove that the file was read to its end. The file's own flag is asked
    // too, so a failed read is told as such and not as bad XML.
    if (doc_ != nullptr && std::ferror(file.get())) {
        clear();
        reason = {ParseFailure::Kind::Unreadable, std::strerror(EIO), 0, 0};
        return false;
    }
    if (doc_ == nullptr || !context->wellFormed) {
        clear();
        reason = FailureFrom(capture, context.get());
        return false;
    }
    return true;
}

bool Document::parseText(std::string_view text, ParseFailure* failure) {
    clear();
    // libxml2 takes the length as an int, so a larger size would be changed by the cast below.
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        if (failure != nullptr)
            *failure = {ParseFailure::Kind::LimitExceeded, "text too large", 0, 0};
        return false;
    }
    detail::ErrorCapture capture;
    ParserContext context(xmlNewParserCtxt());
    if (!context) {
        if (failure != nullptr)
            *failure = {ParseFailure::Kind::LimitExceeded, "out of memory", 0, 0};
        return false;
    }
    doc_ =
        xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr, kParseOptions);
    if (doc_ == nullptr || !context->wellFormed) {
        clear();
        if (failure != nullptr)
            *failure = FailureFrom(capture, context.get());
        return false;
    }
    return true;
}

Node Document::documentNode() const {
    // libxml2 gives xmlDoc and xmlNode the same leading fields, so a document can stand as a node.
    // An empty document gives a Node made from null.
    return Node(reinterpret_cast<xmlNodePtr>(doc_));
}

Node Document::root() const {
    return Node(doc_ != nullptr ? xmlDocGetRootElement(doc_) : nullptr);
}

Node Document::createRoot(std::string_view name) {
    clear();
    doc_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    // A string_view need not end in a zero byte, which libxml2 expects. The library copies the
    // name, so this string may go afterwards.
    std::string copy(name);
    xmlNodePtr root = xmlNewDocNode(doc_, nullptr, reinterpret_cast<const xmlChar*>(copy.c_str()), nullptr);
    xmlDocSetRootElement(doc_, root);
    return Node(root);
}

// Takes elements out of their default namespaces, so that unprefixed XPath names match them, and
// returns the prefixed declarations, the first in document order for each prefix. From `<r
// xmlns="u" xmlns:p="a"><c xmlns:p="b"/></r>`, r and c lose "u", and p is returned with "a" only.
// The walk follows the tree's own links instead of recursing, so deep nesting costs no stack.
std::vector<PrefixDeclaration> Document::detachDefaultNamespaces() {
    std::vector<PrefixDeclaration> prefixes;
    if (doc_ == nullptr)
        return prefixes;
    std::unordered_set<std::string> seen;
    xmlNsPtr detached = nullptr;
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc_);
    xmlNodePtr node = top->children;
    while (node != nullptr) {
        if (node->type == XML_ELEMENT_NODE) {
            if (node->ns != nullptr && node->ns->prefix == nullptr)
                node->ns = nullptr;
            // Descendants still point at these declarations: they are freed once the walk is over.
            xmlNsPtr* link = &node->nsDef;
            // `link` is the pointer that leads to the current declaration, so the first and later
            // ones are unlinked alike. After an unlinking it already leads to the next one and
            // must not be advanced.
            while (*link != nullptr) {
                xmlNsPtr declaration = *link;
                if (declaration->prefix == nullptr) {
                    *link = declaration->next;
                    declaration->next = detached;
                    detached = declaration;
                    continue;
                }
                std::string prefix = reinterpret_cast<const char*>(declaration->prefix);
                if (seen.insert(prefix).second)
                    prefixes.emplace_back(
                        prefix, declaration->href != nullptr ? reinterpret_cast<const char*>(declaration->href) : "");
                link = &declaration->next;
            }
            // Only elements are entered, which keeps the walk out of a DTD's declarations.
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
        }
        // Climbs from a last child to the nearest ancestor with a following sibling. Reaching the
        // document node means that the whole tree has been visited.
        while (node != nullptr && node->next == nullptr) {
            node = node->parent;
            if (node == top)
                node = nullptr;
        }
        if (node != nullptr)
            node = node->next;
    }
    // No element refers to an unprefixed declaration any more, and attributes never did.
    xmlFreeNsList(detached);
    return prefixes;
}

void Document::indexForQueries() {
    // Numbers the elements in document order, which lets libxml2 compare two of them without
    // walking the tree. Elements added afterwards have no number, so the tree should be complete
    // by then.
    if (doc_ != nullptr)
        xmlXPathOrderDocElems(doc_);
}

std::string Document::save(const std::filesystem::path& path) const {
    if (doc_ == nullptr)
        return "there is no document to save";
    return ReplaceFileAtomically(path, [this](const std::filesystem::path& temporary) -> std::string {
        detail::ErrorCapture capture;
        // An empty text means success, so a failure without a captured message falls back on
        // errno, and on EIO when errno is 0.
        if (xmlSaveFormatFileEnc(temporary.c_str(), doc_, "UTF-8", 1) < 0)
            return capture.hasError() ? capture.message() : std::string(std::strerror(errno != 0 ? errno : EIO));
        return {};
    });
}

} // namespace quintarel::xml
