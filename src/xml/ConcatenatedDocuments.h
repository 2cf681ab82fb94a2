#pragma once

#include "xml/XmlDocument.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quintarel::xml {

// Where a source's XML documents end when they stand back to back, each with its own XML
// declaration: before every "<?xml" that follows some content of the document before it and lies
// outside a comment or a CDATA section. Fed the content piece by piece.
class DocumentBoundaries {
public:
    // Where in `content` (all of it so far, from the current document's start) the next document
    // starts, or npos when not yet known; `ended` when no content follows.
    std::size_t find(std::string_view content, bool ended);
    // The current document now starts `length` bytes further on.
    void advance(std::size_t length);

private:
    enum class State { Content, Comment, CData };
    State state_ = State::Content;
    std::size_t scanned_ = 0;
    bool seenContent_ = false;
};

// The documents a file holds back to back, handed out one at a time (decompressed, read as
// `control` says), so that memory follows the largest of them rather than the file.
class ConcatenatedDocuments {
public:
    // Opens the file, or says why it cannot be read.
    static Expected<ConcatenatedDocuments, ParseFailure> Open(const std::filesystem::path& path,
                                                              const ReadControl& control);
    ~ConcatenatedDocuments();
    ConcatenatedDocuments(ConcatenatedDocuments&&) noexcept;
    ConcatenatedDocuments& operator=(ConcatenatedDocuments&&) noexcept;

    // The next document's bytes: true, false at the end of the file (white space after the last
    // document is no document), or why the file could not be read on.
    Expected<bool, ParseFailure> next(std::string& bytes);
    // The failure of the document last handed out, in the file's lines and naming the document:
    // "document 3 (line 41): not well-formed (line 43, column 5): ...".
    std::string describe(ParseFailure failure) const;
    // The document last handed out, as describe() names it: "document 3 (line 41)".
    std::string name() const;

private:
    struct Source;
    explicit ConcatenatedDocuments(std::unique_ptr<Source> source);
    std::unique_ptr<Source> source_;
};

} // namespace quintarel::xml
