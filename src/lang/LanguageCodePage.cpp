/*
 * Chooses the Windows code page for text that declares none, from the language part of a POSIX
 * locale name. UserLanguageLocale finds the locale in the environment and WindowsCodePageOf maps
 * it; an empty result from the first leads to windows-1252 in the second. Exceptions that depend
 * on script or territory are tested before the table, which knows languages only.
 */
#include "lang/LanguageCodePage.h"

#include "common/Text.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace quintarel {
namespace {

// Languages by their ISO 639 code, with the code page Windows gives them; the rest take windows-1252.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kCodePages{{
    {"cs", "windows-1250"}, {"hu", "windows-1250"}, {"pl", "windows-1250"}, {"ro", "windows-1250"},
    {"hr", "windows-1250"}, {"sk", "windows-1250"}, {"sl", "windows-1250"}, {"sq", "windows-1250"},
    {"bs", "windows-1250"}, {"ru", "windows-1251"}, {"uk", "windows-1251"}, {"be", "windows-1251"},
    {"bg", "windows-1251"}, {"mk", "windows-1251"}, {"sr", "windows-1251"}, {"kk", "windows-1251"},
    {"ky", "windows-1251"}, {"tt", "windows-1251"}, {"mn", "windows-1251"}, {"el", "windows-1253"},
    {"tr", "windows-1254"}, {"az", "windows-1254"}, {"he", "windows-1255"}, {"ar", "windows-1256"},
    {"fa", "windows-1256"}, {"ur", "windows-1256"}, {"et", "windows-1257"}, {"lv", "windows-1257"},
    {"lt", "windows-1257"}, {"vi", "windows-1258"}, {"th", "CP874"},        {"ja", "CP932"},
    {"ko", "CP949"},        {"zh", "CP936"},
}};

} // namespace

std::string WindowsCodePageOf(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = name.find('_');
    const std::string language = LowerAscii(name.substr(0, underscore));
    const std::string territory = underscore == std::string_view::npos ? "" : LowerAscii(name.substr(underscore + 1));
    // The modifier has been cut from `name`, so the full locale is tested: "sr_RS.UTF-8@latin"
    // gives windows-1250, while plain "sr_RS" goes on to the table and gets windows-1251.
    if (language == "sr" && locale.ends_with("@latin"))
        return "windows-1250";
    // These territories use traditional characters; other Chinese locales, such as "zh_CN", fall
    // through to CP936 in the table.
    if (language == "zh" && (territory == "tw" || territory == "hk" || territory == "mo"))
        return "CP950";
    for (const auto& [code, page] : kCodePages)
        if (language == code)
            return std::string(page);
    return "windows-1252";
}

std::string UserLanguageLocale() {
    // A variable set to nothing counts as unset, so an empty LC_ALL does not hide LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return value;
    return {};
}

} // namespace quintarel
