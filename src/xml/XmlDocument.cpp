/*
 * Parses XML into a libxml2 tree owned by a Document, and creates, renumbers, strips of default
 * namespaces and saves such trees. The entry points for files, text and bytes each hand parseTree
 * two callables, one that feeds the parser and one that tells whether the source itself was at
 * fault. parseTree runs them inside parseInArena, which gives a small source an arena for its
 * nodes and empties the document again on failure. The tree may lie in that arena, so clear()
 * frees the tree first and the arena after it. Checking a file takes the same path with tree
 * building switched off, while HTML branches off to parseHtml.
 */
#include "xml/XmlDocument.h"

#include "common/AtomicFile.h"
#include "xml/EntityExpansionGuard.h"
#include "xml/ExternalDtd.h"
#include "xml/ParserSetup.h"
#include "xml/SourceInput.h"
#include "xml/TreeShaping.h"
#include "xml/WhiteSpaceRule.h"
#include "xml/XmlArena.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

namespace quintarel::xml {
namespace {

// Whether the library may put nodes in order by the element's number. It orders a text, comment or
// instruction that follows an element as if it stood at that element, so before the element's own
// descendants: an element with child elements and such a node after it keeps no number, and the
// library then orders those nodes by walking the tree.
bool MayBeNumbered(xmlNodePtr element) {
    bool holdsElements = false;
    for (xmlNodePtr child = element->children; child != nullptr && !holdsElements; child = child->next)
        holdsElements = child->type == XML_ELEMENT_NODE;
    // Without child elements there are no numbered descendants that a following text could be put
    // before.
    if (!holdsElements)
        return true;
    // Only the siblings up to the next element matter: in <a><b/></a><c/>tail, the text follows c,
    // so a keeps its number.
    for (xmlNodePtr next = element->next; next != nullptr && next->type != XML_ELEMENT_NODE; next = next->next)
        if (detail::IsCharacterDataOrMarkup(next))
            return false;
    return true;
}

// The parser's options for a source decoded and read as asked.
int SourceParseOptions(Decoding decoding, const ReadOptions& options) {
    // Bytes already decoded to UTF-8 may still declare another encoding, and obeying that
    // declaration would decode them twice. XML_PARSE_HUGE lifts the parser's own limits, which is
    // why parseTree adds an EntityExpansionGuard for it.
    return detail::kParseOptions | (decoding == Decoding::Utf8 ? XML_PARSE_IGNORE_ENC : 0) |
           (options.huge ? XML_PARSE_HUGE : 0);
}

// Null leaves the parser to find the encoding from the byte order mark or the declaration.
const char* ForcedEncoding(Decoding decoding) {
    return decoding == Decoding::Utf8 ? "UTF-8" : nullptr;
}

void Ignore(void*, ...) {}

// Leaves the parser's own work (well-formedness, entities, limits) as it is and builds no tree.
void BuildNothing(xmlSAXHandler& sax) {
    // The handlers for the document's start and for declarations are not replaced, so entities are
    // still declared and can be expanded, and a document object without content still comes out.
    sax.startElementNs = reinterpret_cast<startElementNsSAX2Func>(Ignore);
    sax.endElementNs = reinterpret_cast<endElementNsSAX2Func>(Ignore);
    sax.characters = reinterpret_cast<charactersSAXFunc>(Ignore);
    sax.ignorableWhitespace = reinterpret_cast<ignorableWhitespaceSAXFunc>(Ignore);
    sax.cdataBlock = reinterpret_cast<cdataBlockSAXFunc>(Ignore);
    sax.comment = reinterpret_cast<commentSAXFunc>(Ignore);
    sax.processingInstruction = reinterpret_cast<processingInstructionSAXFunc>(Ignore);
    sax.reference = reinterpret_cast<referenceSAXFunc>(Ignore);
}

} // namespace

namespace detail {

// The document owns its URL and frees it with the library's allocator, so the copy has to be made
// by xmlStrdup.
void SetSourceName(xmlDocPtr document, const std::string& name) {
    xmlFree(const_cast<xmlChar*>(document->URL));
    document->URL = xmlStrdup(reinterpret_cast<const xmlChar*>(name.c_str()));
}

} // namespace detail

void Document::setSourceName(const std::string& name) {
    if (doc_ != nullptr)
        detail::SetSourceName(doc_, name);
}

Document::Document() {
    detail::EnsureLibraryReady();
}
Document::~Document() {
    clear();
}
// Moving the arena's pointer leaves its blocks where they are, so the tree's own pointers stay
// valid.
Document::Document(Document&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)), arena_(std::move(other.arena_)) {}
Document& Document::operator=(Document&& other) noexcept {
    // Moving onto itself would otherwise free the tree that is about to be taken over.
    if (this != &other) {
        clear();
        doc_ = std::exchange(other.doc_, nullptr);
        arena_ = std::move(other.arena_);
    }
    return *this;
}

bool Document::empty() const {
    return doc_ == nullptr;
}

void Document::clear() {
    // Freeing is needed even for a tree in an arena: blocks above DocumentArena::kLargestBlock,
    // and those grown after the parse, are on the heap.
    if (doc_ != nullptr)
        xmlFreeDoc(doc_);
    doc_ = nullptr;
    // Only once nothing of the tree is left that would read its blocks.
    arena_.reset();
}

// `parse` stores the tree in doc_ itself and returns only the failure. The former tree is gone
// whatever the outcome.
ParseStatus Document::parseInArena(bool small, const std::function<std::optional<ParseFailure>()>& parse) {
    clear();
    if (small)
        arena_ = std::make_unique<detail::DocumentArena>();
    std::optional<detail::DocumentArena::Use> use;
    if (arena_)
        use.emplace(*arena_);
    std::optional<ParseFailure> failure = parse();
    // Ended by hand before a possible clear(): the Use must not outlive the arena, and its end
    // drops the library's last error, whose texts may lie there.
    use.reset();
    if (failure) {
        clear();
        return std::move(*failure);
    }
    return {};
}

// `size` only decides whether an arena is used; SIZE_MAX stands for a source too large or not read
// whole. `read` may return null without having parsed, in which case `damage` is expected to know
// why.
template <typename Read, typename Damage>
ParseStatus Document::parseTree(std::size_t size, const ReadOptions& options, Read read, Damage damage, bool build) {
    return parseInArena(build && size <= detail::kReadWholeUpTo, [&]() -> std::optional<ParseFailure> {
        // The parser context may hold blocks of the arena: it is gone before the arena can be.
        detail::ErrorCapture capture;
        detail::ExternalDtdScope externalDtd(options.externalDtd);
        detail::ParserContext context(xmlNewParserCtxt());
        if (!context)
            return ParseFailure{ParseFailure::Kind::OutOfMemory, "out of memory", 0, 0};
        // Declared after the context it is given, so it is destroyed before it; the same goes for
        // the expansion guard.
        std::optional<detail::TreeShaping> shaping;
        if (build)
            shaping.emplace(context.get(), options.reads.get());
        else
            BuildNothing(*context->sax);
        std::optional<detail::EntityExpansionGuard> expansion;
        if (options.huge)
            expansion.emplace(context.get());
        doc_ = read(context.get());
        // The source's own damage is asked for first, then the entity guard, and the parser's
        // errors only after them: a refused or broken input often makes the parser complain as
        // well, but less to the point.
        std::optional<ParseFailure> failure = damage(doc_);
        if (!failure && expansion)
            failure = expansion->failure();
        if (!failure)
            failure = detail::TreeParseFailure(capture, context.get(), doc_);
        if (!failure)
            failure = detail::UnresolvedReference(capture, externalDtd);
        // The tree is finished only once every check has passed; a failed one is about to be
        // freed.
        if (!failure && shaping)
            shaping->finish(doc_);
        return failure;
    });
}

ParseStatus Document::parseFile(const std::filesystem::path& path, Decoding decoding, const ReadControl& control) {
    return parseSource(path, decoding, control, true);
}

// Whatever the check leaves behind goes with the local document.
ParseStatus Document::CheckFile(const std::filesystem::path& path, Decoding decoding, const ReadControl& control) {
    Document nothing;
    return nothing.parseSource(path, decoding, control, false);
}

ParseStatus Document::parseSource(const std::filesystem::path& path, Decoding decoding, const ReadControl& control,
                                  bool build) {
    // HTML is built in full even for a mere check, and the tree is dropped afterwards.
    if (decoding == Decoding::Html) {
        ParseStatus parsed = parseHtml(path, control);
        if (!build)
            clear();
        return parsed;
    }
    clear();
    auto opened = detail::OpenSource(path);
    if (!opened)
        return std::move(opened).error();
    detail::SourceFile file = std::move(opened).value();
    // Kept from file to file: a fresh block for each would cost more than the read.
    thread_local std::string bytes;
    // An error ends the parse here. Otherwise true means that `bytes` holds the whole file, and
    // false that the parser reads from the stream as it goes.
    auto whole = detail::ReadSmallSource(file.get(), control, bytes);
    if (!whole)
        return std::move(whole).error();
    const char* encoding = ForcedEncoding(decoding);
    const int options = SourceParseOptions(decoding, control.options);
    // The callables and the read callback use this by reference, so it has to live until parseTree
    // returns.
    detail::SourceInput input{file.get(), control};
    return parseTree(
        *whole ? bytes.size() : SIZE_MAX, control.options,
        [&](xmlParserCtxtPtr context) -> xmlDocPtr {
            // The attributes of a whole source are counted before the parser sees any of it. A
            // refusal yields no document, and input.damage() is then the first to be asked for the
            // reason.
            if (*whole && !input.attributes.feed(bytes.data(), bytes.size()))
                return nullptr;
            if (*whole)
                return xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), path.c_str(), encoding,
                                         options);
            // The library must not close the stream when it is done: its error flag is still read
            // below.
            return xmlCtxtReadIO(context, detail::ReadFromSource, detail::KeepSourceOpen, &input, path.c_str(),
                                 encoding, options);
        },
        [&](xmlDocPtr document) -> std::optional<ParseFailure> {
            if (auto damage = input.damage())
                return damage;
            // A document that came out does not prove that every read worked, so the stream's
            // error flag still turns it into a failure.
            if (document != nullptr && std::ferror(file.get()))
                return ParseFailure{ParseFailure::Kind::Unreadable, std::strerror(EIO), 0, 0};
            return std::nullopt;
        },
        build);
}

ParseStatus Document::parseText(std::string_view text) {
    clear();
    // The library takes the length as an int, so 2147483647 bytes is the most that can be passed
    // without the cast changing the value.
    if (text.size() > static_cast<size_t>(INT_MAX))
        return ParseFailure{ParseFailure::Kind::LimitExceeded, "text too large", 0, 0};
    detail::AttributeCounter attributes(kMaxAttributesPerElement);
    // Text in memory lies in no folder: no DTD is read beside it.
    return parseTree(
        text.size(), {.externalDtd = false},
        [&](xmlParserCtxtPtr context) -> xmlDocPtr {
            if (!attributes.feed(text.data(), text.size()))
                return nullptr;
            return xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                     detail::kParseOptions);
        },
        [&](xmlDocPtr) { return attributes.failure(); });
}

ParseStatus Document::parseBytes(std::string_view bytes, const std::filesystem::path& path, Decoding decoding,
                                 const ReadOptions& options) {
    clear();
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        return ParseFailure{ParseFailure::Kind::LimitExceeded, "document too large", 0, 0};
    // The limit comes from the caller's options here, whereas parseText keeps to the constant.
    detail::AttributeCounter attributes(options.maxAttributesPerElement());
    return parseTree(
        bytes.size(), options,
        [&](xmlParserCtxtPtr context) -> xmlDocPtr {
            if (!attributes.feed(bytes.data(), bytes.size()))
                return nullptr;
            // The bytes are already at hand, so the path serves only as the document's name and
            // the base for relative references.
            return xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), path.c_str(),
                                     ForcedEncoding(decoding), SourceParseOptions(decoding, options));
        },
        [&](xmlDocPtr) { return attributes.failure(); });
}

// The library lays out a document's leading fields like a node's, so the cast is good for walking.
// With no document it gives an empty node.
Node Document::documentNode() const {
    return Node(reinterpret_cast<xmlNodePtr>(doc_));
}

Node Document::root() const {
    return Node(doc_ != nullptr ? xmlDocGetRootElement(doc_) : nullptr);
}

// Replaces any former tree, so nodes taken from it become invalid. The new one is built without an
// arena, and the document owns the returned root.
Node Document::createRoot(std::string_view name) {
    clear();
    doc_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    std::string copy(name);
    xmlNodePtr root = xmlNewDocNode(doc_, nullptr, reinterpret_cast<const xmlChar*>(copy.c_str()), nullptr);
    xmlDocSetRootElement(doc_, root);
    return Node(root);
}

// Removes the unprefixed declarations and returns each prefix once, with the URI of its first
// declaration in document order: <a xmlns:p="u1"><b xmlns:p="u2"/></a> gives p with u1. The walk
// uses no recursion, so deep nesting costs no stack.
std::vector<PrefixDeclaration> Document::detachDefaultNamespaces() {
    std::vector<PrefixDeclaration> prefixes;
    if (doc_ == nullptr)
        return prefixes;
    std::unordered_set<std::string> seen;
    xmlNsPtr detached = nullptr;
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc_);
    xmlNodePtr node = top->children;
    while (node != nullptr) {
        // Only elements are entered. The children of an entity reference belong to the entity's
        // declaration, and climbing from there would not lead back to the reference.
        if (node->type == XML_ELEMENT_NODE) {
            detail::DetachDefaultNamespace(node);
            // Descendants still point at these declarations: they are freed once the walk is over.
            xmlNsPtr* link = &node->nsDef;
            // `link` is the address of the pointer leading to the current declaration, so the
            // first in the list is unlinked like any other. After an unlinking it already leads to
            // the next one and must not advance.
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
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
        }
        // Climbs to the nearest ancestor with a following sibling; arriving at the document ends
        // the walk.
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

// Numbers elements -1, -2, -3 in document order. Those that MayBeNumbered rejects use up no
// number: in <r><a><b/></a>text<c/></r>, r gets -1, a none, b -2 and c -3. The numbers are not
// kept up to date, so elements moved or added later need another run.
void Document::indexForQueries() {
    std::ptrdiff_t count = 0;
    xmlNodePtr node = doc_ != nullptr ? doc_->children : nullptr;
    while (node != nullptr) {
        if (node->type == XML_ELEMENT_NODE) {
            // The library reads a negative content pointer of an element as its place in the document.
            if (MayBeNumbered(node))
                node->content = reinterpret_cast<xmlChar*>(-++count);
            if (node->children != nullptr) {
                node = node->children;
                continue;
            }
        }
        while (node != nullptr && node->next == nullptr)
            node = node->parent != reinterpret_cast<xmlNodePtr>(doc_) ? node->parent : nullptr;
        if (node != nullptr)
            node = node->next;
    }
}

Status Document::save(const std::filesystem::path& path) const {
    if (doc_ == nullptr)
        return Error::of(Error::Kind::Write, "there is no document to save");
    detail::ErrorCapture capture;
    xmlChar* text = nullptr;
    int size = 0;
    // The output is indented and in UTF-8, whatever encoding the source had.
    xmlDocDumpFormatMemoryEnc(doc_, &text, &size, "UTF-8", 1);
    if (text == nullptr)
        return Error::of(Error::Kind::Write, capture.hasError() ? capture.message() : "not enough memory");
    // Copied so that the library's buffer is freed before writing starts. The whole text exists by
    // then, so a failed serialisation leaves the file at `path` untouched.
    const std::string bytes(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return WriteFileAtomically(path, [&](std::ostream& out) { out << bytes; });
}

} // namespace quintarel::xml
