#pragma once

// One big source read in parts on several threads, its rows handed on in document order as if it
// had been read on one.

#include "query/SourceEvaluation.h"
#include "xml/SourceSplit.h"

#include <optional>
#include <string>

namespace quintarel {

// The splitter of a source that may be read in parts, or nothing when it is to be read on one
// thread: every rule in one place. The query streams (so nothing looks outside the row and its
// ancestors' tags) without a position, the row path is plain, the run has threads to spare for it,
// the source is XML read by its declaration, not documents back to back, big enough to gain (a
// compressed one weighed by what it commonly holds), and its content passes the splitter's rules
// (ASCII-compatible, no DTD outside it).
std::optional<xml::SourceSplitter> SplitsSafely(const RunPlan& plan, const std::string& path);

// Reads the parts on the plan's threads per source and hands their rows on through `handed` in
// document order. Nothing, with what it handed withdrawn and its progress taken back, when any
// part failed or the splitter found the source doubtful: the source is then to be read on one
// thread, which tells its errors and skips as ever.
std::optional<SourceOutcome> StreamSplit(const RunPlan& plan, const std::string& path, std::size_t index,
                                         xml::SourceSplitter& splitter, SourceRows& handed);

} // namespace quintarel
