#pragma once

#include "common/Expected.h"
#include "common/TemporaryFile.h"
#include "query/QueryRun.h"

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace quintarel::cli {

// A FILE as given ("-" for standard input), or the LIST of --files-from.
struct SourceArgument {
    std::string text;
    bool isList = false;
};

// What a folder named as a source gives.
struct FolderRule {
    bool recursive = false;
    std::vector<std::string> include; // globs matched against file names without regard to case
};

// The sources the arguments name, in order, and those set aside before the run.
struct Sources {
    std::vector<std::string> paths;
    std::vector<SkippedSource> skipped;
    std::optional<TemporaryFile> standardInput; // where standard input was copied, when read

    // How a path of the run is told to the user: "-" for the copy of standard input.
    std::string shownName(const std::string& path) const;
};

// Expands the arguments in order: "-" is standard input, copied to a temporary file so that it
// reads like any file; a list gives one path a line (blank lines and a CR before the LF left out; a
// listed "-" is a file of that name; a line holding a NUL byte is skipped, its reason naming the
// line); a folder gives its files at any depth whose names match an include glob, in path order,
// with `rule.recursive`, and is skipped without. The error says which list could not be read, or
// which of its lines is longer than a path can be.
Expected<Sources, std::string> CollectSources(const std::vector<SourceArgument>& arguments, const FolderRule& rule,
                                              std::istream& standardInput);

} // namespace quintarel::cli
