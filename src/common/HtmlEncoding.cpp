#include "common/HtmlEncoding.h"

#include "common/Text.h"
#include "common/Utf8.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quintarel {
namespace {

// The prescan looks no further: a browser must decide before it has much of the page.
constexpr std::size_t kPrescanBytes = 1024;

// Each encoding the encoding standard defines, as iconv names it where its decoder is one iconv
// has under another name, with every label that names it.
struct Labels {
    std::string_view encoding;
    std::string_view labels; // separated by blanks
};
constexpr Labels kLabels[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
                   "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
                   "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    // ISO-8859-8-I differs from ISO-8859-8 only in the direction of the text, not in its characters.
    {"ISO-8859-8", "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
                   "iso_8859-8 iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"MACINTOSH", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
                     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
                     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"MAC-CYRILLIC", "x-mac-cyrillic x-mac-ukrainian"},
    // The standard decodes GBK as gb18030, Big5 with the Hong Kong additions, Shift_JIS and EUC-KR
    // as Windows extends them.
    {"GB18030", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk gb18030"},
    {"BIG5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"WINDOWS-31J", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"CP949", "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
              "windows-949"},
    {kReplacementEncoding, "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", "x-user-defined"},
};

// The HTML standard's white space in markup: TAB, LF, FF, CR and space.
constexpr bool IsSpace(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The encoding a label names, as the encoding standard maps labels; nothing when it is unknown.
std::optional<std::string> EncodingForLabel(std::string_view label) {
    const std::string wanted = LowerAscii(TrimSpaces(label));
    if (wanted.empty())
        return std::nullopt;
    for (const Labels& entry : kLabels) {
        std::string_view rest = entry.labels;
        while (!rest.empty()) {
            const std::size_t blank = std::min(rest.find(' '), rest.size());
            if (rest.substr(0, blank) == wanted)
                return std::string(entry.encoding);
            rest.remove_prefix(std::min(blank + 1, rest.size()));
        }
    }
    return std::nullopt;
}

struct Attribute {
    std::string name;
    std::string value;
};

void SkipSpaces(std::string_view bytes, std::size_t& at) {
    while (at < bytes.size() && IsSpace(bytes[at]))
        ++at;
}

// The HTML standard's "get an attribute", names and values in lower case: nothing at the tag's '>'
// or at the end of the bytes.
std::optional<Attribute> NextAttribute(std::string_view bytes, std::size_t& at) {
    while (at < bytes.size() && (IsSpace(bytes[at]) || bytes[at] == '/'))
        ++at;
    if (at >= bytes.size() || bytes[at] == '>')
        return std::nullopt;
    Attribute attribute;
    bool equals = false;
    for (; !equals; ++at) {
        if (at >= bytes.size())
            return std::nullopt;
        const char c = bytes[at];
        if (c == '=' && !attribute.name.empty())
            equals = true;
        else if (IsSpace(c))
            break;
        else if (c == '/' || c == '>')
            return attribute;
        else
            attribute.name += Lower(c);
    }
    if (!equals) {
        SkipSpaces(bytes, at);
        if (at >= bytes.size())
            return std::nullopt;
        if (bytes[at] != '=')
            return attribute;
        ++at;
    }
    SkipSpaces(bytes, at);
    if (at >= bytes.size())
        return std::nullopt;
    if (const char quote = bytes[at]; quote == '"' || quote == '\'') {
        for (++at; at < bytes.size(); ++at) {
            if (bytes[at] == quote) {
                ++at;
                return attribute;
            }
            attribute.value += Lower(bytes[at]);
        }
        return std::nullopt;
    }
    for (; at < bytes.size(); ++at) {
        if (IsSpace(bytes[at]) || bytes[at] == '>')
            return attribute;
        attribute.value += Lower(bytes[at]);
    }
    return std::nullopt;
}

// The HTML standard's "extract a character encoding from a meta element", over a content value.
std::optional<std::string> EncodingInContent(std::string_view content) {
    std::size_t at = 0;
    while ((at = content.find("charset", at)) != std::string_view::npos) {
        at += 7;
        SkipSpaces(content, at);
        if (at >= content.size() || content[at] != '=')
            continue;
        ++at;
        SkipSpaces(content, at);
        if (at >= content.size())
            return std::nullopt;
        if (const char quote = content[at]; quote == '"' || quote == '\'') {
            const std::size_t close = content.find(quote, at + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            return EncodingForLabel(content.substr(at + 1, close - at - 1));
        }
        const std::size_t end = std::min(content.find_first_of("\t\n\f\r ;", at), content.size());
        return EncodingForLabel(content.substr(at, end - at));
    }
    return std::nullopt;
}

// The attributes of a <meta> from `at` on; the encoding they name, when they name it in a way that counts.
std::optional<std::string> MetaEncoding(std::string_view bytes, std::size_t& at) {
    std::vector<std::string> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    std::optional<std::string> charset;
    while (auto attribute = NextAttribute(bytes, at)) {
        if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end())
            continue;
        seen.push_back(attribute->name);
        if (attribute->name == "http-equiv") {
            gotPragma = gotPragma || attribute->value == "content-type";
        } else if (attribute->name == "content") {
            auto named = EncodingInContent(attribute->value);
            if (named && !charset) {
                charset = std::move(named);
                needPragma = true;
            }
        } else if (attribute->name == "charset") {
            charset = EncodingForLabel(attribute->value);
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma) || !charset)
        return std::nullopt;
    if (charset->starts_with("UTF-16"))
        return "UTF-8";
    if (*charset == "x-user-defined")
        return "windows-1252";
    return charset;
}

// The encoding a <meta> of the page's first bytes names, found as the HTML standard's prescan finds
// it; nothing when none names one that is known.
std::optional<std::string> PrescanHtmlEncoding(std::string_view page) {
    const std::string_view bytes = page.substr(0, kPrescanBytes);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        if (rest.starts_with("<!--")) {
            // "<!-->" is a whole comment: its dashes may close it.
            at = bytes.find("-->", at + 2);
            if (at == std::string_view::npos)
                return std::nullopt;
            at += 3;
            continue;
        }
        if (rest.size() > 5 && StartsWithFoldedAscii(rest, "<meta") && (IsSpace(rest[5]) || rest[5] == '/')) {
            at += 5;
            if (auto named = MetaEncoding(bytes, at))
                return named;
        } else if (rest.size() > 2 && rest[0] == '<' &&
                   (IsAsciiLetter(rest[1]) || (rest[1] == '/' && IsAsciiLetter(rest[2])))) {
            // Another tag: its attributes are passed over as a whole, so a quoted '>' ends nothing.
            at = bytes.find_first_of("\t\n\f\r >", at);
            if (at == std::string_view::npos)
                return std::nullopt;
            while (NextAttribute(bytes, at)) {
            }
        } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
            at = bytes.find('>', at + 1);
            if (at == std::string_view::npos)
                return std::nullopt;
        }
        ++at;
    }
    return std::nullopt;
}

// The bytes without a character cut short at their end.
std::string_view WithoutCutCharacter(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? bytes.substr(0, bytes.size() - back) : bytes;
    }
    return bytes;
}

} // namespace

DetectedEncoding SniffHtmlEncoding(std::string_view bytes, bool complete) {
    if (auto marked = DetectByteOrderMark(bytes))
        return std::move(*marked);
    if (auto declared = PrescanHtmlEncoding(bytes))
        return {std::move(*declared), 0};
    return {IsValidUtf8(complete ? bytes : WithoutCutCharacter(bytes)) ? "UTF-8" : "windows-1252", 0};
}

} // namespace quintarel
