#pragma once

#include "common/Expected.h"
#include "xml/ReadControl.h"
#include "xml/XmlNode.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
    // Decoding::Html reads the file as an HTML page instead (see parseHtml).
    ParseStatus parseFile(const std::filesystem::path& path, Decoding decoding = Decoding::ByDeclaration,
                          const ReadControl& control = {});
    // The verdict parseFile gives on the file, by the same parse, building nothing: memory stays flat
    // however big the file is. Every check of a source's well-formedness goes through here. An HTML
    // page has no well-formedness to check: it fails only where it cannot be read or is past the
    // parser's limits, and its verdict costs its tree for a moment.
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
    // Reads the file as an HTML page (HtmlDocument.cpp): the content decompressed, decoded as
    // SniffHtmlEncoding decides and handed on as UTF-8, parsed as the HTML parser recovers from any
    // markup; element and attribute names in lower case and in no namespace, HTML's entities as
    // their characters. Nothing outside the file is read.
    ParseStatus parseHtml(const std::filesystem::path& path, const ReadControl& control);
    // Runs `parse`, which fills doc_ or says why not, with the library's blocks cut from an arena when
    // the text is `small`; on failure the document is left empty.
    ParseStatus parseInArena(bool small, const std::function<std::optional<ParseFailure>()>& parse);
    // Parses with a parser context of its own, in an arena when the text is small; without `build`
    // the parser only judges the text.
    template <typename Read, typename Damage>
    ParseStatus parseTree(std::size_t size, const ReadOptions& options, Read read, Damage damage, bool build = true);

    _xmlDoc* doc_ = nullptr;
    std::unique_ptr<detail::DocumentArena> arena_; // holds the tree's blocks when it was small
};

} // namespace quintarel::xml
