/*
 * Checks how file times are written, how the encoding of XML is detected and decoded, and how the
 * lexer splits lines into tokens. Lexer state passes from one line to the next, so a test that
 * spans lines keeps one state variable and its calls must stay in order. Inputs that might make
 * the lexer loop run on a separate thread with a time limit.
 */
#include "TestFiles.h"
#include "common/TextDecoder.h"
#include "sources/FileTime.h"
#include "sources/LexerChecks.h"
#include "sources/XmlLexer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <thread>

namespace quintarel {
namespace {

TEST(FileTimeTest, FormatsLocalTimeAtTwoSecondResolution) {
    // The expected texts are in UTC; without this they would depend on the time zone of the
    // machine.
    setenv("TZ", "UTC", 1);
    tzset();
    // An odd second goes down to the even one below, 05 to 04, and an even one stays. The
    // character passed separates only the parts of the time.
    EXPECT_EQ(FormatFileTime(1781834645, ':'), "2026.06.19 02:04:04");
    EXPECT_EQ(FormatFileTime(1781834644, '.'), "2026.06.19 02.04.04");
    test::TempDir folder;
    EXPECT_TRUE(FileTimeText(folder.write("a.xml", "<a/>"), ':'));
    EXPECT_FALSE(FileTimeText(folder.path() / "missing.xml", ':'));
    EXPECT_FALSE(FileTimeText(folder.path(), ':'));
}

TEST(TextDecoderTest, DetectsTheEncodingAsTheParserDoes) {
    struct Case {
        std::string head;
        std::string name;
        std::size_t mark;
    };
    // A byte order mark decides first, then zero bytes around the opening characters, then the
    // declaration. A declaration that reads as single bytes cannot be UTF-16, so that name gives
    // UTF-8, and an encoding attribute outside the declaration does not count. The explicit 6
    // keeps the zero bytes, where a plain literal would end at the first.
    const Case cases[] = {
        {"<a/>", "UTF-8", 0},
        {"\xEF\xBB\xBF<a/>", "UTF-8", 3},
        {"\xFF\xFE<\0", "UTF-16LE", 2},
        {"\xFE\xFF\0<", "UTF-16BE", 2},
        {std::string("<\0?\0x\0", 6), "UTF-16LE", 0},
        {std::string("\0<\0?\0x", 6), "UTF-16BE", 0},
        {"<?xml version='1.0' encoding='windows-1251'?><a/>", "windows-1251", 0},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "UTF-8", 0},
        {"<?xml version=\"1.0\"?><a encoding='x'/>", "UTF-8", 0},
        {"<?xml version='1.0' encoding='UTF-16LE'?><a/>", "UTF-8", 0},
    };
    for (const Case& c : cases) {
        DetectedEncoding detected = DetectXmlEncoding(c.head);
        EXPECT_EQ(detected.name, c.name) << c.head;
        EXPECT_EQ(detected.byteOrderMark, c.mark) << c.head;
    }
}

TEST(TextDecoderTest, DecodesPieceByPiece) {
    TextDecoder cyrillic("windows-1251");
    EXPECT_EQ(cyrillic.decode("\xC6\xE8", false) + cyrillic.decode("\xE7", true), "\xD0\x96\xD0\xB8\xD0\xB7");

    TextDecoder utf16("UTF-16LE");
    const std::string bytes("\x16\x04\x38\x04", 4);
    // Three bytes are one and a half code units: the decoder has to hold 0x38 until 0x04 arrives
    // in the next piece.
    std::string text = utf16.decode(bytes.substr(0, 3), false);
    text += utf16.decode(bytes.substr(3), true);
    EXPECT_EQ(text, "\xD0\x96\xD0\xB8");

    TextDecoder utf8("UTF-8");
    // The literal is split because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(utf8.decode("a\xFF"
                          "b",
                          true),
              "a\xEF\xBF\xBD"
              "b");
    // The second argument marks the last piece. Without it a lone lead byte yields nothing yet,
    // and the next call completes the letter.
    EXPECT_EQ(utf8.decode("\xD0", false), "");
    EXPECT_EQ(utf8.decode("\x96", true), "\xD0\x96");
    EXPECT_EQ(utf8.decode("a\xD0", true), "a\xEF\xBF\xBD"); // cut short at the end: told, not lost
}

std::string Kinds(std::u16string_view line, XmlLexState& state) {
    // Indexed by the numeric value of the token kind, so the order here must follow that
    // enumeration.
    static const char* const names[] = {"M", "N", "V", "C", "D", "P"};
    std::string text;
    for (const XmlToken& token : LexXmlLine(line, state))
        text += std::string(names[static_cast<int>(token.kind)]) + std::to_string(token.start) + "+" +
                std::to_string(token.length) + " ";
    return text;
}

// Each token reads as letter, start, plus sign and length. Text and spaces give none: in the first
// line nothing covers 15 to 18, where "text" stands.
TEST(XmlLexerTest, ColoursMarkupAcrossLines) {
    XmlLexState state = XmlLexState::Content;
    EXPECT_EQ(Kinds(u"<a b='1' c=\"x\">text</a>", state), "M0+2 N3+1 M4+1 V5+3 N9+1 M10+1 V11+3 M14+1 M19+3 M22+1 ");
    EXPECT_EQ(state, XmlLexState::Content);
    EXPECT_EQ(Kinds(u"<!-- one", state), "C0+8 ");
    EXPECT_EQ(state, XmlLexState::Comment);
    EXPECT_EQ(Kinds(u"two --><b/>", state), "C0+7 M7+2 M9+2 ");
    EXPECT_EQ(Kinds(u"<x v='multi", state), "M0+2 N3+1 M4+1 V5+6 ");
    EXPECT_EQ(state, XmlLexState::SingleQuoted);
    // The value left open on the line before ends after 5 characters, and the <no> inside the
    // CDATA section starts no tag.
    EXPECT_EQ(Kinds(u"line'/><![CDATA[<no>]]><?pi x?>", state), "V0+5 M5+2 D7+16 P23+8 ");
    EXPECT_EQ(state, XmlLexState::Content);
}

// The result of `work` run on a thread of its own, or nothing when it does not end within a few
// seconds: a lexer that loops keeps spinning on its own copy of the line, and the other cases run.
std::optional<std::string> Ended(std::function<std::string()> work) {
    std::packaged_task<std::string()> task(std::move(work));
    std::future<std::string> result = task.get_future();
    // The future of a packaged_task does not wait when destroyed, unlike one from std::async, so
    // giving up after the time limit really returns.
    std::thread(std::move(task)).detach();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

TEST(XmlLexerTest, ATagLeftOpenEndsWhereTheNextOneBegins) {
    // In the first line <a at 6 is still open when <b begins at 8, so a new tag starts there and
    // </root is still found at 12.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"<root><a<b/></root>", "M0+5 M5+1 M6+2 M8+2 M10+2 M12+6 M18+1 "},
        {u"<a x=\"1\" <c>", "M0+2 N3+1 M4+1 V5+3 M9+2 M11+1 "},
    };
    for (const auto& [line, kinds] : cases) {
        EXPECT_EQ(Ended([line] {
                      XmlLexState state = XmlLexState::Content;
                      return Kinds(line, state) + (state == XmlLexState::Content ? "" : "(not in content)");
                  }),
                  kinds);
    }
}

TEST(XmlLexerTest, EndsOnEveryLineWhateverItHolds) {
    std::vector<std::string> lines = {
        "<a<b>", "<a <", "<a x=\"1\" <", "<",        "</",
        "<!",    "<?",   "<![CDATA[",    "<!--",     "<a/",
        "<a =",  "<a '", "<<<<",         "<a\t<\t<", std::string("\x1F\x8B\x08\0<\xFF<\0", 8)};
    const std::string sample = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r a='1' b=\"2\"><!-- c -->"
                               "<![CDATA[<x>]]><?pi d?><s/></r>";
    // Cuts the sample at every length, from the empty line to the whole, so it breaks off once
    // inside each construct.
    for (std::size_t length = 0; length <= sample.size(); ++length)
        lines.push_back(sample.substr(0, length));
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 random(20261217);
    const std::string steering = "<>/!?-[]'\"= \tCDATA";
    for (int i = 0; i < 300; ++i) {
        std::string line(random() % 40, '\0');
        for (char& c : line)
            c = random() % 2 == 0 ? steering[random() % steering.size()] : static_cast<char>(random());
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        const std::optional<std::string> faults = Ended([line] { return test::LexedFaults(line); });
        // A line that never ends stops the test here, while wrong tokens are only noted and the
        // next line is tried.
        ASSERT_TRUE(faults) << "the lexer does not end on \"" << line << "\"";
        EXPECT_EQ(*faults, "") << "on \"" << line << "\"";
    }
}

} // namespace
} // namespace quintarel
