/*
 * Holds the option table, the usage text and the argument reader to one another. The test walks
 * OptionTable(), so a new option is covered as soon as it is in the table: its usage line, its
 * long and short spelling, and its error are checked in turn.
 */
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace quintarel::cli {
namespace {

// A value each option with a value takes; an option added to the table needs one here.
const std::map<std::string_view, std::string> kSampleValues = {
    {"--xpath", "//a"},  {"--column", "N=."},   {"--format", "csv"},  {"--table", "t"},
    {"--output", "out"}, {"--files-from", "-"}, {"--include", "*.x"},
};

TEST(CliOptionsTest, EveryOptionIsInTheUsageAndParses) {
    const std::string usage = UsageText();
    for (const CliOption& option : OptionTable()) {
        const std::string name(option.name);
        SCOPED_TRACE(name);
        const bool takesValue = !option.valueName.empty();
        ASSERT_EQ(takesValue, option.take != nullptr) << "a value name goes with a value, and only with one";
        ASSERT_EQ(!takesValue, option.flag != nullptr);
        // The line break before and the two blanks after make this match a whole entry of the
        // usage, not a mention of the option elsewhere in the text.
        const std::string shown = "\n  " + name + (takesValue ? " " + std::string(option.valueName) : "") + "  ";
        EXPECT_NE(usage.find(shown), std::string::npos) << "the usage has no line \"" << shown.substr(1) << "\"";

        std::vector<std::vector<std::string>> spellings = {{name}};
        if (!option.shortName.empty())
            spellings.push_back({std::string(option.shortName)});
        for (std::vector<std::string>& arguments : spellings) {
            if (takesValue) {
                ASSERT_TRUE(kSampleValues.contains(option.name)) << "no sample value";
                arguments.push_back(kSampleValues.at(option.name));
            }
            Options options;
            EXPECT_EQ(ReadArguments(arguments, options), std::nullopt) << arguments.front();
            // A value the option didn't take would be left over as a source; --files-from is
            // exempt, as its value may rightly end up there.
            EXPECT_TRUE(options.sources.empty() || option.name == "--files-from") << "the value was read as a FILE";
        }

        Options options;
        // The opposite mistake for each kind: an option at the end without its value, a flag with
        // "=x".
        const Problem wrong = ReadArguments({takesValue ? name : name + "=x"}, options);
        ASSERT_TRUE(wrong) << (takesValue ? "a missing value" : "a value given to a flag") << " goes unnoticed";
        EXPECT_TRUE(wrong->starts_with(name)) << *wrong;
    }
}

} // namespace
} // namespace quintarel::cli
