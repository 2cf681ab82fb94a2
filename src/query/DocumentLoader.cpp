#include "query/DocumentLoader.h"

#include <exception>
#include <new>

namespace quintarel {

Expected<QueryDocument, LoadFailure> LoadDocument(const std::filesystem::path& path, xml::Decoding decoding,
                                                  const xml::ReadControl& control) {
    try {
        QueryDocument loaded;
        if (auto parsed = loaded.document.parseFile(path, decoding, control); !parsed)
            return std::move(parsed).error();
        loaded.prefixes = loaded.document.detachDefaultNamespaces();
        loaded.document.indexForQueries();
        return loaded;
    } catch (const std::bad_alloc&) {
        return LoadFailure{LoadFailure::Kind::OutOfMemory, "out of memory", 0, 0};
    } catch (const std::exception& error) {
        return LoadFailure{LoadFailure::Kind::LimitExceeded, error.what(), 0, 0};
    }
}

} // namespace quintarel
