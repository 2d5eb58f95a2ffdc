/*
 * Turns cursor texts into JSON values: Cp1252ToUtf8 recodes single-byte Windows text to UTF-8,
 * JsonString quotes and escapes that UTF-8, and JsonArray writes a list of integers.
 */
#include "cli/json_writer.h"

#include <cstdio>

namespace quillaby::cli {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c)
{
    // One to three bytes: 0x41 stays 0x41, 0xE9 becomes C3 A9, 0x1234 becomes E1 88 B4.
    if (c < 0x80) {
        out += static_cast<char>(c);
    }
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    for (unsigned char b : text) {
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0)
            c = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : b;
        AppendUtf8(out, c);
    }
    return out;
}

std::string JsonString(const std::string& utf8)
{
    std::string out = "\"";
    // Bytes of 0x80 and above pass through unchanged, so the input must already be UTF-8.
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            }
            else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonArray(const std::vector<std::int64_t>& values)
{
    // Values are joined by ", "; an empty list gives "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        out += std::to_string(values[i]);
    }
    return out + "]";
}

} // namespace quillaby::cli
