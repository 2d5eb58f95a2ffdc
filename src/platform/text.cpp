/*
 * ASCII-only text helpers: folding of A to Z, case-blind comparison, trimming, and ParseInteger,
 * which reads an optional sign and digits in base 2 to 16 into an unsigned magnitude, refuses
 * overflow before it happens, then negates and range-checks the result.
 */
#include "platform/text.h"

namespace quillaby {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string Trim(std::string_view text)
{
    // The cast keeps bytes from 0x80 upward, which are negative where char is signed, from
    // counting as blank.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t low, std::int64_t high,
                                         int base)
{
    bool negative = false;
    if (low < 0 && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || base < 2 || base > 16)
        return std::nullopt;
    // The magnitude may reach one past the largest int64 so that the smallest one is readable.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        // 16 stands for any character that is not a hex digit, so the check below rejects it in
        // every allowed base; a '+' left in place because low is not negative fails the same way.
        int digit = 16;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= base)
            return std::nullopt;
        const auto b = static_cast<std::uint64_t>(base), d = static_cast<std::uint64_t>(digit);
        // Checked before multiplying: in base 10 with magnitude 922337203685477580, digit 8 passes
        // since (2^63 - 8) / 10 equals it, giving exactly 2^63; digit 9 fails.
        if (magnitude > (kLimit - d) / b)
            return std::nullopt;
        magnitude = magnitude * b + d;
    }
    if (!negative && magnitude == kLimit)
        return std::nullopt;
    const std::int64_t value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace quillaby
