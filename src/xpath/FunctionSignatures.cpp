#include "xpath/FunctionSignatures.h"

#include <algorithm>
#include <array>

namespace quintarel {
namespace {

constexpr std::array<FunctionSignature, 27> kCore{{
    {"boolean", 1, 1},
    {"ceiling", 1, 1},
    {"concat", 2, -1},
    {"contains", 2, 2},
    {"count", 1, 1},
    {"false", 0, 0},
    {"floor", 1, 1},
    {"id", 1, 1},
    {"lang", 1, 1},
    {"last", 0, 0},
    {"local-name", 0, 1},
    {"name", 0, 1},
    {"namespace-uri", 0, 1},
    {"normalize-space", 0, 1},
    {"not", 1, 1},
    {"number", 0, 1},
    {"position", 0, 0},
    {"round", 1, 1},
    {"starts-with", 2, 2},
    {"string", 0, 1},
    {"string-length", 0, 1},
    {"substring", 2, 3},
    {"substring-after", 2, 2},
    {"substring-before", 2, 2},
    {"sum", 1, 1},
    {"translate", 3, 3},
    {"true", 0, 0},
}};

constexpr std::array<FunctionSignature, 11> kMore{{
    {"abs", 1, 1},
    {"avg", 1, 1},
    {"document-uri", 0, 1},
    {"ends-with", 2, 2},
    {"lower-case", 1, 1},
    {"matches", 2, 3},
    {"max", 1, 1},
    {"min", 1, 1},
    {"replace", 3, 4},
    {"string-join", 1, 2},
    {"upper-case", 1, 1},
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

constexpr std::array<FunctionSignature, 3> kRegularExpressions{{
    {"match", 2, 3},
    {"replace", 4, 4},
    {"test", 2, 3},
}};

constexpr std::array<FunctionModule, 6> kModules{{
    {"str", "http://exslt.org/strings", kStrings},
    {"math", "http://exslt.org/math", kMath},
    {"date", "http://exslt.org/dates-and-times", kDates},
    {"set", "http://exslt.org/sets", kSets},
    {"dyn", "http://exslt.org/dynamic", kDynamic},
    {"regexp", "http://exslt.org/regular-expressions", kRegularExpressions},
}};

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

const FunctionSignature* FindFunction(std::string_view prefix, std::string_view name) {
    if (prefix.empty()) {
        const FunctionSignature* core = FindIn(kCore, name);
        return core != nullptr ? core : FindIn(kMore, name);
    }
    for (const FunctionModule& module : kModules)
        if (module.prefix == prefix)
            return FindIn(module.functions, name);
    return nullptr;
}

} // namespace quintarel
