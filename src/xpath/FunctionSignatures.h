#pragma once

#include <span>
#include <string_view>

namespace quintarel {

// Where the function picker offers a function.
enum class PickerGroup { None, Numbers, Strings, More };

// A function expressions may call: how many arguments it takes, and how the function picker shows
// it. This one catalogue is what the check, the registration of our implementations and the
// picker all read.
struct FunctionSignature {
    std::string_view name;
    int minimum;
    int maximum; // -1: no upper bound
    PickerGroup group = PickerGroup::None;
    std::string_view caption = {}; // the call form with its parameter names, as the picker shows it
    std::string_view hint = {};    // what the function gives, as the picker's tip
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
