#pragma once

#include <span>
#include <string_view>

namespace quintarel {

// A function expressions may call, with how many arguments it takes.
struct FunctionSignature {
    std::string_view name;
    int minimum;
    int maximum; // -1: no upper bound
};

// Functions in a namespace, called with the prefix an expression may use for it without declaring it.
struct FunctionModule {
    std::string_view prefix;
    std::string_view uri;
    std::span<const FunctionSignature> functions;
};

// The XPath 1.0 core function library.
std::span<const FunctionSignature> CoreFunctions();
// Functions beyond XPath 1.0, called without a prefix: XPath 2.0's string, regular-expression,
// number and document functions under their usual names.
std::span<const FunctionSignature> MoreFunctions();
// The EXSLT modules (str, math, date, set, dyn) and the regular expressions (regexp).
std::span<const FunctionModule> FunctionModules();

// The function `prefix:name` (no prefix: a core function or one of MoreFunctions), or null.
const FunctionSignature* FindFunction(std::string_view prefix, std::string_view name);

} // namespace quintarel
