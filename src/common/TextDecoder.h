#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quintarel {

// The encoding of an XML file as the parser reads it, judged from its first bytes.
struct DetectedEncoding {
    std::string name;              // an iconv name: "UTF-8", "UTF-16LE", "windows-1251", ...
    std::size_t byteOrderMark = 0; // bytes of byte-order mark to skip
};

// By the byte-order mark of UTF-8, UTF-16LE or UTF-16BE; nothing without one.
std::optional<DetectedEncoding> DetectByteOrderMark(std::string_view head);

// By the byte-order mark, the UTF-16 form of "<?", or the declaration's encoding; UTF-8 otherwise.
DetectedEncoding DetectXmlEncoding(std::string_view head);

// Turns bytes of one encoding into UTF-8 piece by piece: a character split between two pieces is
// kept for the next; bytes that are not valid become U+FFFD.
class TextDecoder {
public:
    explicit TextDecoder(const std::string& encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // False when the encoding is unknown here; decoding then treats the bytes as UTF-8.
    bool known() const { return converter_ != reinterpret_cast<void*>(-1); }
    std::string decode(std::string_view bytes, bool last);

private:
    void* converter_;
    std::string pending_;
};

} // namespace quintarel
