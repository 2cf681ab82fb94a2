#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace quintarel::test {

// Whether `actual` holds exactly the bytes of `expected`. When not, it says where in two lines,
// however long the texts: both sizes, the first byte that differs and a little of each side from
// just before it, escaped; never the whole outputs.
testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected);

} // namespace quintarel::test
