#pragma once

// What a read of a source is told and what it reports: the plain types every reader of the XML
// layer shares, apart from the library's headers and from the document they produce.

#include "common/Expected.h"
#include "xpath/TreeReads.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

namespace quintarel::xml {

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
    Html,          // an HTML page: decoded as a browser decides (SniffHtmlEncoding), read by the HTML parser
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
    // What the query that reads the tree can read of it: the rest is not built. None: everything.
    std::shared_ptr<const TreeReads> reads = {};

    // The most attributes one element may have: more refuse the source, found in linear time.
    std::size_t maxAttributesPerElement() const {
        return huge ? kMaxAttributesPerElementHuge : kMaxAttributesPerElement;
    }
};

// What a long read of a file reports and listens to, from any thread, and what it may read.
struct ReadControl {
    std::atomic<std::uint64_t>* bytesRead = nullptr; // grows by every byte read from the file
    // Once stop is requested the read stops as a failure, and XPath evaluations over what was read
    // stop inside the library.
    std::stop_token stop;
    ReadOptions options = {};
    // The threads the source's content may be decompressed on (a bzip2 file of many streams).
    unsigned threads = 1;
};

} // namespace quintarel::xml
