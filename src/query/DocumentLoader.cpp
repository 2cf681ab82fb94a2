/*
 * Parses a document from a file or from bytes and prepares it for queries. Both entry points
 * differ only in the parse call they pass to Load, which runs the shared steps and turns failures
 * of any of them, returned or thrown, into a LoadFailure.
 */
#include "query/DocumentLoader.h"

#include <exception>
#include <new>

namespace quintarel {

namespace {

// The document `parse` fills, made ready for queries.
template <typename Parse> Expected<QueryDocument, LoadFailure> Load(Parse parse) {
    try {
        QueryDocument loaded;
        if (auto parsed = parse(loaded.document); !parsed)
            return std::move(parsed).error();
        // Runs only after a successful parse. The prefixes it returns travel with the document,
        // and the index is built last, once this step is done.
        loaded.prefixes = loaded.document.detachDefaultNamespaces();
        loaded.document.indexForQueries();
        return loaded;
    } catch (const std::bad_alloc&) {
        return LoadFailure{LoadFailure::Kind::OutOfMemory, "out of memory", 0, 0};
    } catch (const std::exception& error) {
        return LoadFailure{LoadFailure::Kind::LimitExceeded, error.what(), 0, 0};
    }
}

} // namespace

Expected<QueryDocument, LoadFailure> LoadDocument(const std::filesystem::path& path, xml::Decoding decoding,
                                                  const xml::ReadControl& control) {
    return Load([&](xml::Document& document) { return document.parseFile(path, decoding, control); });
}

Expected<QueryDocument, LoadFailure> LoadDocumentBytes(std::string_view bytes, const std::filesystem::path& path,
                                                       xml::Decoding decoding, const xml::ReadOptions& options) {
    return Load([&](xml::Document& document) { return document.parseBytes(bytes, path, decoding, options); });
}

} // namespace quintarel
