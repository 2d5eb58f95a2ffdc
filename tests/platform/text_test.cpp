/*
 * Tests ParseInteger against a table of texts, inclusive ranges and bases, and the ASCII-only case
 * folding and trimming helpers. Every row must give exactly its expected result: std::nullopt
 * means the text is rejected, never clamped or partly read.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace quillaby {
namespace {

// The extreme int64 values bound the rows that probe overflow at both ends.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(ParseInteger, OneRuleForEveryWholeNumber)
{
    const struct
    {
        const char* text;
        std::int64_t low, high;
        int base;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"10", 0, 100, 10, 10},
        {"0", 0, 100, 10, 0},
        {"007", 0, 100, 10, 7},
        {"100", 0, 100, 10, 100},
        {"101", 0, 100, 10, std::nullopt}, // above the range
        {"5", 6, 100, 10, std::nullopt},   // below it
        {"", 0, 100, 10, std::nullopt},
        {"$A", 0, 100, 10, std::nullopt}, // a format's prefix is its reader's business
        {"0x10", 0, 100, 10, std::nullopt},
        {"A", 0, 100, 10, std::nullopt},
        {" 7", 0, 100, 10, std::nullopt}, // no junk either side
        {"7 ", 0, 100, 10, std::nullopt},
        {"7px", 0, 100, 10, std::nullopt},
        {"1.5", 0, 100, 10, std::nullopt},
        {"-3", 0, 100, 10, std::nullopt}, // a count takes no sign...
        {"+3", 0, 100, 10, std::nullopt},
        {"-3", -10, 10, 10, -3}, // ...a signed quantity does
        {"+3", -10, 10, 10, 3},
        {"-", -10, 10, 10, std::nullopt},
        {"--3", -10, 10, 10, std::nullopt},
        {"-11", -10, 10, 10, std::nullopt},
        {"9223372036854775807", 0, kMax, 10, kMax},
        {"9223372036854775808", 0, kMax, 10, std::nullopt}, // never wraps round
        {"-9223372036854775808", kMin, kMax, 10, kMin},
        {"-9223372036854775809", kMin, kMax, 10, std::nullopt},
        {"99999999999999999999999", 0, kMax, 10, std::nullopt},
        {"1E", 0, 0xFFFFFFFF, 16, 30},
        {"ffFFffFF", 0, 0xFFFFFFFF, 16, 0xFFFFFFFF},
        {"100000000", 0, 0xFFFFFFFF, 16, std::nullopt},
        {"1G", 0, 0xFFFFFFFF, 16, std::nullopt},
        {"FFFFFFFFFFFFFFFFFF", 0, kMax, 16, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in [" + std::to_string(c.low) + ", " +
                     std::to_string(c.high) + "] base " + std::to_string(c.base));
        EXPECT_EQ(ParseInteger(c.text, c.low, c.high, c.base), c.expected);
    }
}

TEST(AsciiText, FoldsAndTrimsOnlyAscii)
{
    EXPECT_EQ(AsciiLower("Arrow.ANI"), "arrow.ani");
    EXPECT_EQ(AsciiLower("\xC9T\xC9"), "\xC9t\xC9"); // bytes past ASCII stay whatever the locale
    EXPECT_TRUE(EqualNoCase("clWhite", "CLWHITE"));
    EXPECT_FALSE(EqualNoCase("clWhite", "clWhit"));
    EXPECT_EQ(Trim(" \t name = x \r\n"), "name = x");
    // Trim drops these control bytes along with whitespace, so a string of them trims to empty.
    EXPECT_EQ(Trim("\x1A\x01"), "");
    EXPECT_EQ(Trim("a b"), "a b");
}

} // namespace
} // namespace quillaby
