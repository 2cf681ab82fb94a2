/*
 * Maps UTF-8 text to upper, lower or folded case through ICU. The three public functions differ
 * only in the ICU call they pass to one shared routine, which handles the buffer, the retry and
 * the fallback to unchanged text.
 */
#include "xpath/CaseMapping.h"

#include <unicode/ucasemap.h>

#include <memory>

namespace quintarel {
namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

const UCaseMap* RootCaseMap() {
    // Opened on a thread's first call and closed when that thread ends; a failed open stays null
    // and is not retried there.
    thread_local const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
    }();
    return map.get();
}

using Mapping = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string Map(std::string_view text, Mapping mapping) {
    const UCaseMap* map = RootCaseMap();
    // The cap keeps the buffer size below, one and a half times the text plus 8, within int32_t.
    if (map == nullptr || text.empty() || text.size() > INT32_MAX / 4)
        return std::string(text);
    std::string mapped(text.size() + text.size() / 2 + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = mapping(map, mapped.data(), static_cast<int32_t>(mapped.size()), text.data(),
                                       static_cast<int32_t>(text.size()), &status);
        // ICU has put the full length needed in the result, so the second attempt has room.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            mapped.resize(static_cast<std::size_t>(length));
            continue;
        }
        if (U_FAILURE(status))
            break;
        mapped.resize(static_cast<std::size_t>(length));
        return mapped;
    }
    return std::string(text);
}

} // namespace

std::string UpperCase(std::string_view text) {
    return Map(text, ucasemap_utf8ToUpper);
}

std::string LowerCase(std::string_view text) {
    return Map(text, ucasemap_utf8ToLower);
}

std::string FoldedCase(std::string_view text) {
    return Map(text, ucasemap_utf8FoldCase);
}

} // namespace quintarel
