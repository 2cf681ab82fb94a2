#pragma once

#include "common/TextDecoder.h"

#include <string_view>

namespace quintarel {

// The encoding standard's "replacement": labels of encodings that let markup hide in their escape
// sequences name it, and the whole page then reads as one U+FFFD.
inline constexpr std::string_view kReplacementEncoding = "replacement";

// The encoding of an HTML page as a browser decides it for a file of its own (an iconv name, or
// kReplacementEncoding), its bytes read from the first: by a byte-order mark; else by a <meta
// charset> or a <meta http-equiv="Content-Type" content="...; charset=..."> in the first 1,024
// bytes, found as the HTML standard's prescan finds it; else UTF-8 when every byte belongs to a
// UTF-8 character; else windows-1252. Without `complete` the bytes are the page's start only, and
// a character they cut short still counts as UTF-8.
DetectedEncoding SniffHtmlEncoding(std::string_view bytes, bool complete = true);

} // namespace quintarel
