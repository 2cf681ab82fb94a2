/*
 * Tests the reading of strings files and the choice of the code page for those that are not UTF-8.
 * The first two tests put real files into a temporary folder and check what ReadStringsFile()
 * refuses and how it decodes the rest. The other two check which code page a locale gives and
 * which environment variable the locale is taken from. The last one changes variables of the whole
 * process, so it saves them first and puts them back at the end.
 */
#include "lang/StringsFile.h"
#include "TestFiles.h"
#include "lang/LanguageCodePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace quintarel {
namespace {

TEST(StringsFileTest, APipeADeviceOrAHugeFileIsRefusedWithoutWaiting) {
    test::TempDir folder;
    const auto fifo = folder.path() / "fifo.ini";
    // Opening a fifo for reading normally blocks until somebody opens it for writing, which is the
    // wait this test looks for.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = folder.path() / "zero.ini";
    std::filesystem::create_symlink("/dev/zero", zero);
    const auto huge = folder.write("huge.ini", "");
    // One byte over the limit; the file below is padded with zero bytes to exactly the limit and
    // must still be read.
    std::filesystem::resize_file(huge, kLargestStringsFile + 1);
    const auto justSmallEnough = folder.write("large.ini", "[frmMain]\n__Caption=x\n");
    std::filesystem::resize_file(justSmallEnough, kLargestStringsFile);
    const std::pair<std::filesystem::path, std::string> refused[] = {{fifo, "not a regular file"},
                                                                     {zero, "not a regular file"},
                                                                     {folder.path(), "not a regular file"},
                                                                     {huge, "larger than 1 MB"},
                                                                     {folder.path() / "none.ini", "No such file"}};
    for (const auto& [path, reason] : refused) {
        auto read = std::async(std::launch::async, [&path] { return ReadStringsFile(path, "windows-1252"); });
        // A future from std::async waits for its thread when it is destroyed, so FAIL() alone
        // would hang as long as the read does.
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Waits on a writer that never comes: give it one, so that the test can end.
            ::close(::open(path.c_str(), O_WRONLY));
            FAIL() << path << " is waited on";
        }
        const Expected<IniFile> file = read.get();
        // Ends the test if there is a value, so error() is asked only when there is an error.
        ASSERT_FALSE(file) << path;
        EXPECT_NE(file.error().message.find(reason), std::string::npos) << path << ": " << file.error().message;
    }
    EXPECT_TRUE(ReadStringsFile(justSmallEnough, "windows-1252"));
}

TEST(StringsFileTest, TextThatIsNotUtf8IsReadInTheGivenCodePage) {
    struct Case {
        std::string bytes;
        std::string codePage;
        std::string caption;
    };
    // In windows-1251 the byte CF is the letter whose UTF-8 form is D0 9F. In the last case D0 9F
    // would be valid UTF-8, but the lone C0 after it has all three bytes decoded singly, to D0 A0,
    // D1 9F and D0 90. Literals are cut before "es" because a hex escape takes in every hex digit
    // that follows, and e is one.
    const Case cases[] = {
        {"__Caption=\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0", "windows-1251",
         "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0"},
        {"__Caption=Donn\xE9"
         "es",
         "windows-1252",
         "Donn\xC3\xA9"
         "es"},
        // UTF-8 stays as it is in any code page, a written U+FFFD included.
        {"__Caption=\xD0\x9F \xEF\xBF\xBD", "windows-1252", "\xD0\x9F \xEF\xBF\xBD"},
        {"__Caption=Donn\xC3\xA9"
         "es",
         "windows-1251",
         "Donn\xC3\xA9"
         "es"},
        {"__Caption=\x80 5", "windows-1252", "\xE2\x82\xAC 5"},
        // One byte that is not UTF-8 makes the whole file a code page's text.
        {"__Caption=\xD0\x9F \xC0", "windows-1251", "\xD0\xA0\xD1\x9F \xD0\x90"},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        // The lines end in \r\n while the expected captions have no \r, so the line ending must
        // not become part of a value.
        const auto read = ReadStringsFile(folder.write("Strings.ini", "[frmMain]\r\n" + c.bytes + "\r\n"), c.codePage);
        ASSERT_TRUE(read) << c.bytes;
        EXPECT_EQ(read->section("frmMain").valueOf("__Caption"), c.caption) << c.bytes << " in " << c.codePage;
    }
}

TEST(LanguageCodePageTest, TheCodePageOfTheUsersLanguage) {
    // The encoding after the dot does not decide: ja_JP.eucJP still gives CP932. Script and
    // country can: sr_RS@latin differs from sr_RS, and zh_CN from zh_TW. Letter case is ignored,
    // and "ruby" shows that the whole language is compared, not its first two letters.
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "windows-1251"}, {"uk_UA", "windows-1251"},
        {"de_DE.UTF-8", "windows-1252"}, {"fr", "windows-1252"},
        {"pt_BR.UTF-8", "windows-1252"}, {"pl_PL.UTF-8", "windows-1250"},
        {"sr_RS@latin", "windows-1250"}, {"sr_RS", "windows-1251"},
        {"el_GR.UTF-8", "windows-1253"}, {"tr_TR", "windows-1254"},
        {"zh_CN.UTF-8", "CP936"},        {"zh_TW.UTF-8", "CP950"},
        {"ja_JP.eucJP", "CP932"},        {"C.UTF-8", "windows-1252"},
        {"POSIX", "windows-1252"},       {"", "windows-1252"},
        {"RU_ru", "windows-1251"},       {"ruby", "windows-1252"},
    };
    for (const auto& [locale, codePage] : cases)
        EXPECT_EQ(WindowsCodePageOf(locale), codePage) << locale;
}

TEST(LanguageCodePageTest, TheUsersLanguageComesFromTheFirstLocaleVariableSet) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        std::string locale;
    };
    // A null pointer stands for an unset variable. An empty one is passed over in the same way:
    // with LC_ALL empty, LC_MESSAGES decides.
    const Case cases[] = {{"ru_RU.UTF-8", "de_DE", "fr_FR", "ru_RU.UTF-8"},
                          {"", "de_DE", "fr_FR", "de_DE"},
                          {nullptr, nullptr, "fr_FR", "fr_FR"},
                          {nullptr, "", "", ""}};
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The optional keeps a variable that was unset apart from one that was empty, and the string
    // is a copy that later setenv() calls cannot change.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names)
        saved.push_back(std::getenv(name) != nullptr ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    auto set = [&](int i, const char* value) {
        if (value != nullptr)
            ::setenv(names[i], value, 1);
        else
            ::unsetenv(names[i]);
    };
    for (const Case& c : cases) {
        set(0, c.all);
        set(1, c.messages);
        set(2, c.lang);
        // EXPECT and not ASSERT: a failure must not return before the variables are restored
        // below.
        EXPECT_EQ(UserLanguageLocale(), c.locale) << c.locale;
    }
    for (int i = 0; i < 3; ++i)
        set(i, saved[static_cast<std::size_t>(i)] ? saved[static_cast<std::size_t>(i)]->c_str() : nullptr);
}

} // namespace
} // namespace quintarel
