#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillaby {

// Case folding of the letters A to Z only: names in files and on the command line compare the
// same whatever locale the program runs in.
char AsciiLower(char c);
std::string AsciiLower(std::string text);
bool EqualNoCase(std::string_view a, std::string_view b);

// Without the spaces and control characters (bytes up to 0x20) at either end.
std::string Trim(std::string_view text);

// The one reading of a whole number, for options, typed fields, files and preferences alike:
// - digits of `base` only (10 unless a format says otherwise; a prefix such as "$" or "0x"
//   belongs to that format and is removed by its reader);
// - a sign, '-' or '+', only when the range reaches below zero: counts, sizes and indexes
//   take digits alone;
// - nothing before or after: no spaces, no second number, no units;
// - within [low, high], never wrapped round.
// Any other text is not a number.
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t low, std::int64_t high,
                                         int base = 10);

} // namespace quillaby
