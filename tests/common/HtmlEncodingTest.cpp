/*
 * Feeds short pages to SniffHtmlEncoding and checks the encoding it names and the length of the
 * byte order mark. The cases show the order of precedence: a byte order mark beats a meta, a meta
 * beats the guess from the bytes, and that guess is UTF-8 where the bytes are valid and
 * windows-1252 otherwise.
 */
#include "common/HtmlEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quintarel {
namespace {

struct SniffCase {
    const char* what;
    std::string bytes;
    const char* encoding;
    std::size_t byteOrderMark = 0;
    // False when the bytes are only the start of a page. A final C3 may then be half of a
    // character and the page still UTF-8; at the end of a whole page it is an error, which leaves
    // windows-1252.
    bool complete = true;
};

TEST(HtmlEncodingTest, DecidesAsABrowserDoes) {
    // The tag starts at byte 1020, so only its first four characters, "<met", fall within the
    // first 1,024 bytes and it must not count.
    const std::string filler(1020, ' ');
    // A lone E9 is not valid UTF-8, so it rules out that guess: UTF-8 for the utf-16le case can
    // only come from the meta, and windows-1252 after an ignored meta from the fallback.
    const SniffCase cases[] = {
        {"UTF-8 BOM over a contradicting meta", "\xEF\xBB\xBF<meta charset=windows-1251>", "UTF-8", 3},
        {"UTF-16LE BOM", "\xFF\xFE<\0h\0", "UTF-16LE", 2},
        {"UTF-16BE BOM", "\xFE\xFF\0<\0h", "UTF-16BE", 2},
        {"meta charset", "<html><head><meta charset=\"windows-1251\">", "windows-1251"},
        {"unquoted, upper case", "<META CHARSET=KOI8-R>", "KOI8-R"},
        {"a slash before the attribute", "<meta/charset=koi8-r>", "KOI8-R"},
        {"a label with blanks around it", "<meta charset=' x-cp1250 '>", "windows-1250"},
        {"latin1 is windows-1252", "<meta charset=latin1>", "windows-1252"},
        {"ascii is windows-1252", "<meta charset=us-ascii>\xE9", "windows-1252"},
        {"gbk is gb18030", "<meta charset=gbk>", "GB18030"},
        {"UTF-16 named in a meta is UTF-8", "<meta charset=utf-16le>\xE9", "UTF-8"},
        {"x-user-defined is windows-1252", "<meta charset=x-user-defined>", "windows-1252"},
        {"an escaping encoding is the replacement", "<meta charset=iso-2022-kr>", "replacement"},
        {"http-equiv with content", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-5\">",
         "ISO-8859-5"},
        {"content first, then http-equiv", "<meta content='text/html;charset=windows-1253' http-equiv=content-type>",
         "windows-1253"},
        {"charset in content quoted, with blanks",
         "<meta http-equiv=content-type content=\"text/html; charset = 'koi8-u'\">", "KOI8-U"},
        {"content without http-equiv counts for nothing", "<meta name=x content=\"charset=koi8-r\">\xE9",
         "windows-1252"},
        {"an unknown label, then a known one", "<meta charset=bogus><meta charset=windows-1254>", "windows-1254"},
        {"the first of a repeated attribute", "<meta charset=koi8-r charset=windows-1251>", "KOI8-R"},
        {"a meta in a comment", "<!-- <meta charset=koi8-r> --><p>\xC3\xA9", "UTF-8"},
        {"a comment closed by its own dashes", "<!--><meta charset=koi8-r>", "KOI8-R"},
        {"a meta in another tag's attribute", "<div title='<meta charset=koi8-r>'>\xE9", "windows-1252"},
        {"not a meta tag", "<metadata charset=koi8-r>\xE9", "windows-1252"},
        {"an instruction is passed over", "<?xml version='1.0' encoding='koi8-r'?><meta charset=windows-1257>",
         "windows-1257"},
        {"a meta past the first 1,024 bytes", filler + "<meta charset=koi8-r>\xC3\xA9", "UTF-8"},
        {"no declaration, valid UTF-8", "<p>caf\xC3\xA9 \xE2\x82\xAC", "UTF-8"},
        {"no declaration, windows-1252", "<p>caf\xE9 \x80", "windows-1252"},
        {"a start cut inside a character", "<p>caf\xC3", "UTF-8", 0, false},
        {"a whole page ending in half a character", "<p>caf\xC3", "windows-1252"},
    };
    for (const SniffCase& c : cases) {
        const DetectedEncoding decided = SniffHtmlEncoding(c.bytes, c.complete);
        EXPECT_EQ(decided.name, c.encoding) << c.what;
        EXPECT_EQ(decided.byteOrderMark, c.byteOrderMark) << c.what;
    }
}

} // namespace
} // namespace quintarel
