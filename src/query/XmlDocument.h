#pragma once

#include "common/Expected.h"
#include "query/XmlNode.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlDoc;

namespace quintarel::xml {
namespace detail {
class DocumentArena;
}

// Why a text or file did not become a document.
struct ParseFailure {
    enum class Kind { Missing, Unreadable, NotWellFormed, LimitExceeded, OutOfMemory };
    Kind kind = Kind::NotWellFormed;
    std::string message; // the library's or the system's words
    int line = 0;        // 1-based; 0 when unknown
    int column = 0;      // 1-based; 0 when unknown

    // One line for a person: "not well-formed (line 3, column 7): Opening and ending tag mismatch: a and b".
    std::string describe() const;
};

// Success, or why a document could not be read.
using ParseStatus = Expected<void, ParseFailure>;

// How a file's bytes become text.
enum class Decoding {
    ByDeclaration, // by the byte-order mark or the XML declaration; UTF-8 without either
    Utf8,          // always UTF-8, whatever the declaration names (text we wrote ourselves)
};

// The most attributes (namespace declarations included) one element may have: the parser's check
// for duplicates costs the square of their number. kMaxAttributesPerElementHuge is for sources
// known to be that large, as the parser's own size limits can be lifted for them.
constexpr std::size_t kMaxAttributesPerElement = 10000;
constexpr std::size_t kMaxAttributesPerElementHuge = 50000;

// What a parse may read besides the source itself.
struct ReadOptions {
    // A DTD subset the DOCTYPE names on the local disk, for its entities and attribute defaults.
    bool externalDtd = true;
    // Text, names and nesting past the parser's default limits, for the tree parse only; what
    // entities expand to stays bounded.
    bool huge = false;

    // The most attributes one element may have: more refuse the source, found in linear time.
    std::size_t maxAttributesPerElement() const {
        return huge ? kMaxAttributesPerElementHuge : kMaxAttributesPerElement;
    }
};

// What a long read of a file reports and listens to, from any thread, and what it may read.
struct ReadControl {
    const std::atomic<bool>* cancel = nullptr;       // when it turns true the read stops as a failure
    std::atomic<std::uint64_t>* bytesRead = nullptr; // grows by every byte read from the file
    std::stop_token stop; // also stops XPath evaluations over what was read, inside the library
    ReadOptions options = {};
};

// A prefix declared in a document and the namespace it stands for.
using PrefixDeclaration = std::pair<std::string, std::string>;

// An XML document that owns its tree. Empty until a parse succeeds or a root is created.
class Document {
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Parses a file, decoded by its byte-order mark or XML declaration (UTF-8 without either).
    // Entities are expanded; of what lies outside the file only a local DTD subset is read, as
    // `control` allows. A reference to an entity nothing declares fails the parse. On success the previous
    // content is replaced; on failure the document is left empty and the failure says why.
    ParseStatus parseFile(const std::filesystem::path& path, Decoding decoding = Decoding::ByDeclaration,
                          const ReadControl& control = {});
    // The verdict parseFile gives on the file, by the same parse, building nothing: memory stays flat
    // however big the file is. Every check of a source's well-formedness goes through here.
    static ParseStatus CheckFile(const std::filesystem::path& path, Decoding decoding = Decoding::ByDeclaration,
                                 const ReadControl& control = {});
    // The same for text already in memory (UTF-8 unless its declaration says otherwise); it reads
    // no external DTD.
    ParseStatus parseText(std::string_view text);
    // The same for one document's bytes taken out of the file at `path`, which names the document
    // and against whose folder its DTD is found.
    ParseStatus parseBytes(std::string_view bytes, const std::filesystem::path& path, Decoding decoding,
                           const ReadOptions& options);

    bool empty() const;
    void clear();

    // The document node (the context of absolute paths), or none when empty.
    Node documentNode() const;
    // The root element, or none.
    Node root() const;
    // Replaces the content with a single root element of that name and returns it.
    Node createRoot(std::string_view name);

    // Turns every element in a default namespace into an element in no namespace and drops the
    // default-namespace declarations, so that unprefixed name tests match them. Nothing else changes.
    // Returns each prefix the document declares, bound to its first declaration in document order.
    std::vector<PrefixDeclaration> detachDefaultNamespaces();
    // Numbers the elements so that putting node sets into document order stays cheap, and right.
    void indexForQueries();
    // The name document-uri() gives for the document's nodes (the library's own is an escaped URI).
    void setSourceName(const std::string& name);

    // Writes the whole document as indented UTF-8 with WriteFileAtomically; the error says why not.
    Status save(const std::filesystem::path& path) const;

    _xmlDoc* raw() const { return doc_; }

private:
    ParseStatus parseSource(const std::filesystem::path& path, Decoding decoding, const ReadControl& control,
                            bool build);
    // Parses with a parser context of its own, in an arena when the text is small; without `build`
    // the parser only judges the text.
    template <typename Read, typename Damage>
    ParseStatus parseTree(std::size_t size, const ReadOptions& options, Read read, Damage damage, bool build = true);

    _xmlDoc* doc_ = nullptr;
    std::unique_ptr<detail::DocumentArena> arena_; // holds the tree's blocks when it was small
};

} // namespace quintarel::xml
