#include "query/DocumentLoader.h"

#include <exception>

namespace quintarel {

bool LoadDocument(QueryDocument* target, const std::filesystem::path& path, LoadFailure* failure,
                  xml::Decoding decoding, const xml::ReadControl& control) {
    if (target == nullptr)
        return false;
    target->prefixes.clear();
    try {
        if (!target->document.parseFile(path, failure, decoding, control))
            return false;
        target->prefixes = target->document.detachDefaultNamespaces();
        target->document.indexForQueries();
        return true;
    } catch (const std::exception& error) {
        target->document.clear();
        if (failure != nullptr)
            *failure = {LoadFailure::Kind::LimitExceeded, error.what(), 0, 0};
        return false;
    }
}

} // namespace quintarel
