// A settings file, a favorites file and a columns fragment from the input, read as start-up reads
// them. Whatever they give must come back the same after being written and read again.
#include "FuzzCheck.h"
#include "TestFiles.h"
#include "persistence/FavoritesFile.h"
#include "persistence/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

namespace {

using namespace quintarel;

// Feeds the same bytes to the readers of settings, favorites and column fragments and checks that
// what they accept survives a round trip: read, write, read again, compare. The comparing
// functions define equality member by member, and the functions that read back abort through
// Require on a difference. A settings or favorites file that its reader rejects is no failure and
// is passed over.
bool SameColumns(const std::vector<QueryColumn>& a, const std::vector<QueryColumn>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const QueryColumn& x, const QueryColumn& y) {
        return x.name == y.name && x.xpath == y.xpath;
    });
}

// The values a written file holds exactly (the geometry's missing values are written as 0).
bool SameSettings(const Settings& a, const Settings& b) {
    // With both end iterators given, std::equal also returns false for lists of different length
    // instead of reading past the shorter one.
    const bool sameFiles = std::equal(
        a.files.begin(), a.files.end(), b.files.begin(), b.files.end(),
        [](const QuerySource& x, const QuerySource& y) { return x.path == y.path && x.checked == y.checked; });
    return sameFiles && SameColumns(a.columns, b.columns) &&
           std::tie(a.windowState, a.width, a.height, a.xPath, a.lastDir) ==
               std::tie(b.windowState, b.width, b.height, b.xPath, b.lastDir);
}

bool SameFavorites(const std::vector<FavoriteQuery>& a, const std::vector<FavoriteQuery>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FavoriteQuery& x, const FavoriteQuery& y) {
        // The columns of a favorite are compared as the stored fragment's text, not parsed, so
        // even a change of spelling counts as a difference.
        return std::tie(x.name, x.xPath, x.columns) == std::tie(y.name, y.xPath, y.columns);
    });
}

void ReadSettingsBack(const test::TempDir& folder, std::string_view text) {
    auto read = ReadSettings(folder.write("Settings.xml", text));
    // There are two ways to get nothing: the read fails, or it succeeds without settings. Neither
    // leaves values to write.
    if (!read || !*read)
        return;
    const std::filesystem::path again = folder.path() / "Again.xml";
    const Status written = WriteSettings(again, **read);
    fuzz::Require(written.ok(), "settings that were read cannot be written", written ? "" : written.error().message);
    auto reread = ReadSettings(again);
    // Settings were just written, so finding none now is a failure too.
    fuzz::Require(reread && *reread && SameSettings(**read, **reread), "settings do not read back as written");
}

// Starts from parsed columns, so the fragment built here may be spelled unlike the input; names,
// XPaths and order must stay the same.
void ReadColumnsBack(const std::vector<QueryColumn>& columns) {
    fuzz::Require(SameColumns(ReadColumnsFragment(BuildColumnsFragment(columns)), columns),
                  "columns do not read back as written");
}

void ReadFavoritesBack(const test::TempDir& folder, std::string_view text) {
    auto read = ReadFavorites(folder.write("Favorites.xml", text));
    if (!read)
        return;
    for (const FavoriteQuery& favorite : *read)
        ReadColumnsBack(ReadColumnsFragment(favorite.columns));
    const std::filesystem::path again = folder.path() / "AgainFavorites.xml";
    const Status written = WriteFavorites(again, *read);
    fuzz::Require(written.ok(), "favorites that were read cannot be written", written ? "" : written.error().message);
    auto reread = ReadFavorites(again);
    fuzz::Require(reread && SameFavorites(*read, *reread), "favorites do not read back as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so its size goes along; the view borrows the buffer for
    // this call only.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const test::TempDir folder;
    ReadSettingsBack(folder, text);
    ReadFavoritesBack(folder, text);
    ReadColumnsBack(ReadColumnsFragment(text));
    return 0;
}
