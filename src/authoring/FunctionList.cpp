/*
 * Sorts the function catalogue into the picker's groups and turns a shown call form into the text
 * to insert.
 */
#include "authoring/FunctionList.h"

#include "xpath/FunctionSignatures.h"

namespace quintarel {

namespace {

FunctionGroup GroupOf(std::string caption, PickerGroup group) {
    FunctionGroup shown{std::move(caption), {}, {}};
    // Both catalogues are searched for each group, so a function's own group decides where it
    // appears, not the catalogue it comes from.
    for (std::span<const FunctionSignature> functions : {CoreFunctions(), MoreFunctions()})
        for (const FunctionSignature& function : functions)
            if (function.group == group) {
                shown.functions.emplace_back(function.caption);
                shown.descriptions.emplace_back(function.hint);
            }
    return shown;
}

} // namespace

const std::vector<FunctionGroup>& FunctionGroups() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<FunctionGroup> groups = {
        GroupOf("Number functions", PickerGroup::Numbers),
        GroupOf("String functions", PickerGroup::Strings),
        GroupOf("More functions", PickerGroup::More),
    };
    return groups;
}

std::string FunctionCallText(std::string_view shown) {
    // "substring(s, n)" becomes "substring()"; without a "(" the whole text is the name.
    std::string_view name = shown.substr(0, shown.find('('));
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return "()";
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return std::string(name) + "()";
}

} // namespace quintarel
