#pragma once

#include "xml/SourceSplit.h"
#include "xml/XPath.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct _xmlPattern;

namespace quintarel::xml {

// A row expression that a reader can match element by element as it goes: an absolute location
// path of element name tests without predicates or prefixes ("//Item", "/Catalog/Items/Item").
class RowPattern {
public:
    // Nothing when the expression is not of that form.
    static std::optional<RowPattern> Compile(const std::string& expression);

    _xmlPattern* raw() const { return pattern_.get(); }
    // The expression it was compiled from.
    const std::string& expression() const { return expression_; }

private:
    struct Deleter {
        void operator()(_xmlPattern* pattern) const;
    };
    std::shared_ptr<_xmlPattern> pattern_;
    std::string expression_;
};

// Where a row stands in the reading: its depth (the root element's is 0), and the shallowest depth
// of any node read since the previous row, this one included: every element open at the previous
// row at that depth or deeper has closed since.
struct RowPlace {
    int depth = 0;
    int shallowestSince = 0;
};

// Called for each row element with an evaluator over the reader's document and the row's place;
// returns false to stop.
using RowVisitor = std::function<bool(XPathEvaluator& evaluator, Node row, const RowPlace& place)>;

// Reads the file from start to end without keeping it: every element the pattern matches is
// expanded with its subtree (default namespaces detached, as LoadDocument does) and handed to
// `row` in document order, nested matches included; what was read is then let go, so memory stays
// flat however big the file is. A row's ancestors are still there with their names, attributes and
// namespace declarations, but what they held before the row has been let go. The nodes'
// document-uri() is `sourceName`. Fails with why the file could not be read to its end.
ParseStatus StreamRows(const std::filesystem::path& path, const std::string& sourceName, Decoding decoding,
                       const RowPattern& pattern, const RowVisitor& row, const ReadControl& control = {});

// Reads one part of a source cut by a SourceSplitter (whose prologue is given) as StreamRows reads
// the whole, handing on the rows that start in the part. Fails on anything the part's reader meets,
// in words that need not be those of the whole source. `fileBytesRead` is set to the source's bytes
// read (counted in the control's progress too).
ParseStatus StreamPartRows(const std::filesystem::path& path, const std::string& prologue, const SourcePart& part,
                           const std::string& sourceName, const RowPattern& pattern, const RowVisitor& row,
                           const ReadControl& control, std::uint64_t& fileBytesRead);

} // namespace quintarel::xml
