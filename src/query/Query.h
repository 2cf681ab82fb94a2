#pragma once

#include <string>
#include <vector>

namespace quintarel {

// One result column: a display name and a local XPath evaluated with each row node as context
// (empty: the row node itself). Neither is trimmed or validated.
struct QueryColumn {
    std::string name;
    std::string xpath;
};

// One entry of the source list; only checked entries take part in a run.
struct QuerySource {
    std::string path;
    bool checked = true;
    std::string documentUri = {}; // what document-uri() gives for its nodes when not the path
};

enum class SourceChoice { Files, Clipboard };

// Everything a run reads, taken from the window (or the command line) at the moment of the run.
struct Query {
    std::string rowExpression; // as typed; the run trims it
    std::vector<QueryColumn> columns;
    SourceChoice source = SourceChoice::Files;
    std::vector<QuerySource> files;
    std::string scratchFilePath; // the clipboard's copy, read when the clipboard is the source
};

} // namespace quintarel
