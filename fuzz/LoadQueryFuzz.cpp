// A source document from the input, loaded and queried as a run does: built as a tree (without what
// the query cannot read), and read as a stream where the query allows it, which must give the same
// outcome.
#include "FuzzCheck.h"
#include "TestFiles.h"
#include "query/RunHelpers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace quintarel;

// A streamable row path, with columns that stay inside each row.
const Query kStreamable{.rowExpression = "//Item | //a",
                        .columns = {{"Self", ""},
                                    {"Attributes", "@*"},
                                    {"Text", "text()"},
                                    {"Child", "*[1]"},
                                    {"Last", ".//node()[last()]"},
                                    {"Comment", "comment()"},
                                    {"Instruction", "processing-instruction()"},
                                    {"Language", "@xml:lang"}}};

// A streamable row path whose columns name all they read: the tree is built without the rest.
const Query kNamed{.rowExpression = "//Item | //a",
                   .columns = {{"Attribute", "@n"},
                               {"Child", "b"},
                               {"Descendant's attribute", "c/d/@k"},
                               {"Children", "count(b)"},
                               {"Parent", "name(..)"},
                               {"Parent's attribute", "../@id"}}};

// Every element, with columns that look around the row or at the DTD: only the tree answers them.
const Query kTreeOnly{.rowExpression = "//*",
                      .columns = {{"Parent", ".."},
                                  {"Namespace", "namespace::*[last()]"},
                                  {"Id", "id(@*)"},
                                  {"Before", "preceding-sibling::node()[1]"},
                                  {"English", "self::*[lang('en')]"}}};

void RequireStreamAsTree(const Query& query) {
    const std::string tree = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Never});
    const std::string stream = test::OutcomeText(query, RunOptions{1, RunOptions::Streaming::Always});
    fuzz::Require(stream == tree, "the stream's outcome differs from the tree's",
                  "tree:\n" + tree + "stream:\n" + stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const test::TempDir folder;
    const std::string path =
        folder.write("source.xml", std::string_view(reinterpret_cast<const char*>(data), size)).string();

    Query fromFile = kStreamable;
    fromFile.files = {{path, true}};
    RequireStreamAsTree(fromFile);

    // The clipboard's copy is read as UTF-8 whatever its declaration says.
    Query fromClipboard = kStreamable;
    fromClipboard.source = SourceChoice::Clipboard;
    fromClipboard.scratchFilePath = path;
    RequireStreamAsTree(fromClipboard);

    Query named = kNamed;
    named.files = {{path, true}};
    RequireStreamAsTree(named);

    Query overTree = kTreeOnly;
    overTree.files = {{path, true}};
    (void)test::OutcomeText(overTree, RunOptions{1, RunOptions::Streaming::Never});
    return 0;
}
