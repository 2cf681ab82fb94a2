/*
 * Holds the catalogue of callable XPath functions as constant tables and looks entries up in them.
 * Functions called without a prefix sit in two tables, core and additional ones; the others are
 * grouped by module, each tied to a prefix and a namespace URI. A lookup first uses the prefix to
 * choose the tables, then compares names one by one. Spans and pointers handed out refer to these
 * tables, which last for the whole program, so callers need not copy or free anything.
 */
#include "xpath/FunctionSignatures.h"

#include <algorithm>
#include <array>

namespace quintarel {
namespace {

// The array size must follow the number of rows: one row too many does not compile, while one too
// few leaves a blank entry with an empty name. Lookup is linear, so the alphabetical order serves
// readers only. Rows that stop after the two counts keep PickerGroup::None and have no caption.
// The -1 of concat is a marker, to be tested before an argument count is compared with the
// maximum.
constexpr std::array<FunctionSignature, 28> kCore{{
    {"boolean", 1, 1},
    {"ceiling", 1, 1, PickerGroup::Numbers, "ceiling ( number )"},
    {"concat", 2, -1, PickerGroup::Strings, "concat ( string1, string2, string3 ... )"},
    {"contains", 2, 2, PickerGroup::Strings, "contains ( string, substring )"},
    {"count", 1, 1},
    {"false", 0, 0},
    {"floor", 1, 1, PickerGroup::Numbers, "floor ( number )"},
    {"id", 1, 1},
    {"lang", 1, 1},
    {"last", 0, 0},
    {"local-name", 0, 1},
    {"name", 0, 1},
    {"namespace-uri", 0, 1},
    {"normalize-space", 0, 1, PickerGroup::Strings, "normalize-space ( string )"},
    {"not", 1, 1},
    {"number", 0, 1},
    {"position", 0, 0},
    {"round", 1, 1, PickerGroup::Numbers, "round ( number )"},
    {"starts-with", 2, 2, PickerGroup::Strings, "starts-with ( string, substring )"},
    {"string", 0, 1},
    {"string-length", 0, 1, PickerGroup::Strings, "string-length ( string )"},
    {"substring", 2, 3, PickerGroup::Strings, "substring ( string, start, len )"},
    {"substring-after", 2, 2, PickerGroup::Strings, "substring-after ( string, after )"},
    {"substring-before", 2, 2, PickerGroup::Strings, "substring-before ( string, before ) "},
    {"sum", 1, 1, PickerGroup::Numbers, "sum ( node-set )"},
    // A node test, not a function, but offered with the string functions.
    {"text", 0, 0, PickerGroup::Strings, "text ()"},
    {"translate", 3, 3, PickerGroup::Strings, "translate ( string, findsymbols, replacesymbols ) "},
    {"true", 0, 0},
}};

// None of these names occurs in kCore, which is searched first and would hide an entry of the same
// name here.
constexpr std::array<FunctionSignature, 11> kMore{{
    {"abs", 1, 1, PickerGroup::More, "abs ( number )", "The number without its sign"},
    {"avg", 1, 1, PickerGroup::More, "avg ( node-set )", "The average of the nodes' numbers; nothing for no nodes"},
    {"document-uri", 0, 1, PickerGroup::More, "document-uri ( node )",
     "The path of the source file the node came from, or \"Clipboard\""},
    {"ends-with", 2, 2, PickerGroup::More, "ends-with ( string, substring )",
     "Whether the string ends with the substring"},
    {"lower-case", 1, 1, PickerGroup::More, "lower-case ( string )", "The string in lower case (all Unicode letters)"},
    {"matches", 2, 3, PickerGroup::More, "matches ( string, pattern, flags )",
     "Whether the regular expression matches the string; flags i, m, s, x"},
    {"max", 1, 1, PickerGroup::More, "max ( node-set )", "The largest of the nodes' numbers; nothing for no nodes"},
    {"min", 1, 1, PickerGroup::More, "min ( node-set )", "The smallest of the nodes' numbers; nothing for no nodes"},
    {"replace", 3, 4, PickerGroup::More, "replace ( string, pattern, replacement, flags )",
     "The string with every match of the pattern replaced; $1 is the first group"},
    {"string-join", 1, 2, PickerGroup::More, "string-join ( node-set, separator )",
     "The nodes' strings joined with the separator between them"},
    {"upper-case", 1, 1, PickerGroup::More, "upper-case ( string )",
     "The string in upper case (all Unicode letters; \"ß\" becomes \"SS\")"},
}};

// As the EXSLT library defines them.
constexpr std::array<FunctionSignature, 7> kStrings{{
    {"align", 2, 3},
    {"concat", 1, 1},
    {"decode-uri", 1, 2},
    {"encode-uri", 2, 3},
    {"padding", 1, 2},
    {"split", 1, 2},
    {"tokenize", 1, 2},
}};

// abs, max and min also stand in kMore; the prefix keeps them apart, so each pair may differ in
// argument counts.
constexpr std::array<FunctionSignature, 18> kMath{{
    {"abs", 1, 1},
    {"acos", 1, 1},
    {"asin", 1, 1},
    {"atan", 1, 1},
    {"atan2", 2, 2},
    {"constant", 2, 2},
    {"cos", 1, 1},
    {"exp", 1, 1},
    {"highest", 1, 1},
    {"log", 1, 1},
    {"lowest", 1, 1},
    {"max", 1, 1},
    {"min", 1, 1},
    {"power", 2, 2},
    {"random", 0, 0},
    {"sin", 1, 1},
    {"sqrt", 1, 1},
    {"tan", 1, 1},
}};

// A minimum of 0 with a maximum of 1 marks an argument that may be left out: date:year() and
// date:year(x) both fit, a call with two arguments does not.
constexpr std::array<FunctionSignature, 25> kDates{{
    {"add", 2, 2},
    {"add-duration", 2, 2},
    {"date", 0, 1},
    {"date-time", 0, 0},
    {"day-abbreviation", 0, 1},
    {"day-in-month", 0, 1},
    {"day-in-week", 0, 1},
    {"day-in-year", 0, 1},
    {"day-name", 0, 1},
    {"day-of-week-in-month", 0, 1},
    {"difference", 2, 2},
    {"duration", 0, 1},
    {"hour-in-day", 0, 1},
    {"leap-year", 0, 1},
    {"minute-in-hour", 0, 1},
    {"month-abbreviation", 0, 1},
    {"month-in-year", 0, 1},
    {"month-name", 0, 1},
    {"second-in-minute", 0, 1},
    {"seconds", 0, 1},
    {"sum", 1, 1},
    {"time", 0, 1},
    {"week-in-month", 0, 1},
    {"week-in-year", 0, 1},
    {"year", 0, 1},
}};

constexpr std::array<FunctionSignature, 6> kSets{{
    {"difference", 2, 2},
    {"distinct", 1, 1},
    {"has-same-node", 2, 2},
    {"intersection", 2, 2},
    {"leading", 2, 2},
    {"trailing", 2, 2},
}};

constexpr std::array<FunctionSignature, 2> kDynamic{{
    {"evaluate", 1, 1},
    {"map", 2, 2},
}};

// replace takes exactly four arguments here, while the one without a prefix in kMore accepts three
// or four.
constexpr std::array<FunctionSignature, 3> kRegularExpressions{{
    {"match", 2, 3},
    {"replace", 4, 4},
    {"test", 2, 3},
}};

// Each span views a table defined above, so a new module needs its table first and then a row
// here. Prefixes must differ, because the lookup stops at the first row whose prefix matches.
constexpr std::array<FunctionModule, 6> kModules{{
    {"str", "http://exslt.org/strings", kStrings},
    {"math", "http://exslt.org/math", kMath},
    {"date", "http://exslt.org/dates-and-times", kDates},
    {"set", "http://exslt.org/sets", kSets},
    {"dyn", "http://exslt.org/dynamic", kDynamic},
    {"regexp", "http://exslt.org/regular-expressions", kRegularExpressions},
}};

// Compares whole names with case respected, so "Count" does not find "count". The result points
// into the table behind the span, not to a copy, and is null when no name matches.
const FunctionSignature* FindIn(std::span<const FunctionSignature> functions, std::string_view name) {
    auto found = std::find_if(functions.begin(), functions.end(),
                              [&](const FunctionSignature& function) { return function.name == name; });
    return found != functions.end() ? &*found : nullptr;
}

} // namespace

std::span<const FunctionSignature> CoreFunctions() {
    return kCore;
}

std::span<const FunctionSignature> MoreFunctions() {
    return kMore;
}

std::span<const FunctionModule> FunctionModules() {
    return kModules;
}

// With no prefix, "abs" is missing from kCore and comes from kMore; with "math" it comes from
// kMath. An unknown prefix gives null, as does an unknown name.
const FunctionSignature* FindFunction(std::string_view prefix, std::string_view name) {
    if (prefix.empty()) {
        const FunctionSignature* core = FindIn(kCore, name);
        return core != nullptr ? core : FindIn(kMore, name);
    }
    // A matching prefix settles the answer, with no fallback to the tables without a prefix:
    // "str:contains" gives null although contains is a core function.
    for (const FunctionModule& module : kModules)
        if (module.prefix == prefix)
            return FindIn(module.functions, name);
    return nullptr;
}

} // namespace quintarel
