#pragma once

// Internal to the XML layer: one part of a cut source served to a reader as a document of its own,
// its bytes read from the file straight into the reader's buffer (or held, for compressed content).

#include "xml/ReadControl.h"
#include "xml/SourceSplit.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quintarel::xml::detail {

// The prologue and the open start tags, the part's bytes, then the end tags. Only bytes read from
// the file count as read. Their attributes are not counted: the splitter's scan bounds them.
class PartInput {
public:
    // `descriptor` stays its owner's; `prologue` and `part` must outlive the input.
    PartInput(int descriptor, std::string_view prologue, const SourcePart& part, ReadControl control);

    // Why the part ended before its end: a read error.
    std::optional<ParseFailure> damage() const;
    // The source's own bytes read so far (also added to the control's count).
    std::uint64_t fileBytesRead() const { return fileBytesRead_; }

    // The library's read callback over a PartInput.
    static int Read(void* input, char* buffer, int length);

private:
    int read(char* buffer, std::size_t length);
    // Reads the next block of the part's bytes from the file; false on an error or an early end.
    bool readFileBlock();

    int descriptor_;
    std::array<std::string_view, 3> before_; // the prologue, the open start tags, the held bytes
    std::uint64_t fileAt_;
    std::uint64_t fileEnd_;
    std::string block_;
    std::string_view fileBlock_; // what is left to serve of block_
    std::string_view after_;
    ReadControl control_;
    std::uint64_t fileBytesRead_ = 0;
    std::optional<ParseFailure> readError_;
};

} // namespace quintarel::xml::detail
