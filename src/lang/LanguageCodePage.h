#pragma once

#include <string>
#include <string_view>

namespace quintarel {

// The Windows code page a system set to the locale's language writes 8-bit text in, as an iconv
// name: "windows-1251" for "ru_RU.UTF-8", "CP950" for "zh_TW"; "windows-1252" for Western European
// languages and for any locale not known here ("C", "POSIX", none).
std::string WindowsCodePageOf(std::string_view locale);

// The locale of the user's language: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, as the C library chooses; empty when none is.
std::string UserLanguageLocale();

} // namespace quintarel
