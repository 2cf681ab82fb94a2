/*
 * Judges an encoding from a text's first bytes and converts text to UTF-8 through iconv. The
 * byte-order mark is tried first, as it outranks what the declaration says. A TextDecoder owns one
 * iconv handle and carries unfinished bytes in pending_ between calls, so pieces must come in
 * order, the final one with `last` set.
 */
#include "common/TextDecoder.h"

#include "common/Text.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace quintarel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string DeclaredEncoding(std::string_view head) {
    if (!head.starts_with("<?xml"))
        return {};
    // Without a "?>" the end is npos and the whole head is searched.
    const std::size_t end = head.find("?>");
    std::string_view declaration = head.substr(0, end);
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos)
        return {};
    // The closing quote must be the same character as the opening one, so both encoding="KOI8-R"
    // and encoding='KOI8-R' give KOI8-R.
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(declaration.substr(at + 1, close - at - 1));
}

} // namespace

std::optional<DetectedEncoding> DetectByteOrderMark(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF"))
        return DetectedEncoding{"UTF-8", 3};
    if (head.starts_with("\xFF\xFE"))
        return DetectedEncoding{"UTF-16LE", 2};
    if (head.starts_with("\xFE\xFF"))
        return DetectedEncoding{"UTF-16BE", 2};
    return std::nullopt;
}

DetectedEncoding DetectXmlEncoding(std::string_view head) {
    if (auto marked = DetectByteOrderMark(head))
        return std::move(*marked);
    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end.
    if (head.starts_with(std::string_view("<\0?\0", 4)))
        return {"UTF-16LE", 0};
    if (head.starts_with(std::string_view("\0<\0?", 4)))
        return {"UTF-16BE", 0};
    std::string declared = DeclaredEncoding(head);
    // The capitals serve only the comparison; the name is returned as it was declared.
    const std::string upper = FoldedAscii(declared);
    // A declaration of UTF-16 in single-byte text cannot be true; the parser reads such a file as UTF-8.
    if (declared.empty() || upper.starts_with("UTF-16") || upper == "UTF8")
        return {"UTF-8", 0};
    return {declared, 0};
}

TextDecoder::TextDecoder(const std::string& encoding) : converter_(iconv_open("UTF-8", encoding.c_str())) {}

TextDecoder::~TextDecoder() {
    if (known())
        iconv_close(static_cast<iconv_t>(converter_));
}

std::string TextDecoder::decode(std::string_view bytes, bool last) {
    pending_.append(bytes);
    std::string out;
    if (!known()) {
        out.swap(pending_);
        return out;
    }
    // Three bytes for each input byte cover a text in which every byte turns into U+FFFD; should
    // the room still run out, the loop doubles it.
    out.resize(pending_.size() * 3 + 16);
    char* in = pending_.data();
    std::size_t inLeft = pending_.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    while (inLeft > 0) {
        if (iconv(static_cast<iconv_t>(converter_), &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the write position is kept as an offset and turned
            // back into a pointer afterwards.
            const std::size_t used = static_cast<std::size_t>(to - out.data());
            out.resize(out.size() * 2);
            to = out.data() + used;
            toLeft = out.size() - used;
        } else if (errno == EINVAL && !last) {
            break; // an incomplete character: wait for the next piece
        } else {
            if (toLeft < kReplacement.size()) {
                const std::size_t used = static_cast<std::size_t>(to - out.data());
                out.resize(out.size() + 16);
                to = out.data() + used;
                toLeft = out.size() - used;
            }
            to = std::copy(kReplacement.begin(), kReplacement.end(), to);
            toLeft -= kReplacement.size();
            // Only one byte is skipped, so that a valid character right after a bad byte is not
            // lost. With `last` set, a UTF-8 character cut after two of its three bytes, such as
            // E2 82, ends as two U+FFFD.
            ++in;
            --inLeft;
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    // `in` points into pending_, so the bytes already converted are dropped only after the loop.
    pending_.erase(0, pending_.size() - inLeft);
    return out;
}

} // namespace quintarel
