#pragma once

// Internal to the XML service layer: a bound on the attributes of one element, kept in linear time.

#include "xml/ReadControl.h"

#include <cstddef>
#include <optional>

namespace quintarel::xml::detail {

// Counts the attributes (namespace declarations included) of each start tag in a source's bytes,
// before the parser sees them: the parser checks every attribute against all before it, so an
// element with a hundred thousand of them takes minutes. An '=' outside quotes in a start tag is
// one attribute; comments, CDATA sections, processing instructions and declarations are passed
// over. UTF-16 is read in its units; a source in another encoding that is not ASCII-compatible
// (UTF-32, EBCDIC) is not counted.
class AttributeCounter {
public:
    explicit AttributeCounter(std::size_t limit) : limit_(limit) {}

    // Reads the next bytes of the source; false once an element has more attributes than the
    // limit (and from then on).
    bool feed(const char* bytes, std::size_t size);
    // Why the source is refused, once feed() said false.
    std::optional<ParseFailure> failure() const;

private:
    enum class Encoding { Unknown, Bytes, Utf16LittleEndian, Utf16BigEndian, NotCounted };
    enum class State { Text, Open, StartTag, Quoted, Bang, BangDash, Comment, CData, Instruction, Declaration };

    void detectEncoding(unsigned char first, unsigned char second);
    void step(char c);
    // Reads bytes of a source read in bytes, jumping over those that cannot change the state.
    void feedBytes(const char* bytes, std::size_t size);

    std::size_t limit_;
    Encoding encoding_ = Encoding::Unknown;
    int pending_ = -1; // the first byte of a UTF-16 unit or of the source, when the rest is to come
    State state_ = State::Text;
    char quote_ = 0;
    int run_ = 0; // how many of the end's characters before its last were just seen ("--", "]]", "?")
    std::size_t attributes_ = 0;
    bool refused_ = false;
};

} // namespace quintarel::xml::detail
