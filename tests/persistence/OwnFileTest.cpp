#include "TestFiles.h"
#include "persistence/FavoritesFile.h"
#include "persistence/SettingsFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace quintarel {
namespace {

using test::TempDir;

// The contents of the files set aside beside `name`, keyed by their names.
std::map<std::string, std::string> SetAside(const TempDir& folder, const std::string& name) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().starts_with(name + ".unreadable-"))
            files[entry.path().filename().string()] = test::ReadFile(entry.path());
    return files;
}

struct Reader {
    const char* name;
    std::function<std::optional<Error>(const std::filesystem::path&)> read;
};

std::vector<Reader> Readers() {
    return {
        {"Settings.xml",
         [](const std::filesystem::path& path) -> std::optional<Error> {
             auto read = ReadSettings(path);
             return read ? std::nullopt : std::optional(read.error());
         }},
        {"Favorites.xml",
         [](const std::filesystem::path& path) -> std::optional<Error> {
             auto read = ReadFavorites(path);
             return read ? std::nullopt : std::optional(read.error());
         }},
    };
}

TEST(OwnFileTest, AnUnreadableFileIsSetAsideAndTold) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        TempDir folder;
        const auto path = folder.write(reader.name, "<Settings><Files><File>/mine");
        const std::optional<Error> first = reader.read(path);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->kind, Error::Kind::Parse);
        EXPECT_FALSE(std::filesystem::exists(path));
        auto aside = SetAside(folder, reader.name);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside.begin()->second, "<Settings><Files><File>/mine");
        // The message names the file, why it did not parse and where it now lies.
        EXPECT_NE(first->message.find(path.string()), std::string::npos) << first->message;
        EXPECT_NE(first->message.find("not well-formed"), std::string::npos) << first->message;
        EXPECT_NE(first->message.find(aside.begin()->first), std::string::npos) << first->message;

        // Told once: the next start finds no file. A second broken file within the same second
        // does not replace the first one set aside.
        EXPECT_FALSE(reader.read(path));
        folder.write(reader.name, "\xEF\xBB\xBF garbage");
        EXPECT_TRUE(reader.read(path));
        aside = SetAside(folder, reader.name);
        ASSERT_EQ(aside.size(), 2u);
        std::set<std::string> contents;
        for (const auto& [name, content] : aside)
            contents.insert(content);
        EXPECT_EQ(contents, (std::set<std::string>{"<Settings><Files><File>/mine", "\xEF\xBB\xBF garbage"}));
    }
}

// A file is not past the parser's limits for a word in it.
TEST(OwnFileTest, AMismatchInANameWithLimitIsNotWellFormed) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        TempDir folder;
        const std::optional<Error> read =
            reader.read(folder.write(reader.name, "<Settings>\n<CreditLimit>1</CreditLimits></Settings>"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind, Error::Kind::Parse);
        EXPECT_NE(read->message.find("not well-formed (line 2, column"), std::string::npos) << read->message;
    }
}

} // namespace
} // namespace quintarel
