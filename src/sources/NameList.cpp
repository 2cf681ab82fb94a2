/*
 * Keeps names sorted by CompareText, so one binary search finds either the spelling already
 * present or the place to insert a new one.
 */
#include "sources/NameList.h"

#include "common/Text.h"

#include <algorithm>

namespace quintarel {

bool NameList::add(std::string_view name) {
    auto at =
        std::lower_bound(names_.begin(), names_.end(), name, [](const std::string& present, std::string_view wanted) {
            return CompareText(present, wanted) < 0;
        });
    if (at != names_.end() && CompareText(*at, name) == 0)
        return false;
    names_.insert(at, std::string(name));
    return true;
}

} // namespace quintarel
