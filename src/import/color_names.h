#pragma once

#include "platform/color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillaby {

// Values as the colour-name table stores them: a colour (0x00BBGGRR), a system colour
// (0xFF000000 plus its index), clNone or clDefault.
using ColorValue = std::uint32_t;

inline constexpr ColorValue kSystemColorFlag = 0xFF000000u;
inline constexpr ColorValue clNone = 0x1FFFFFFFu;
inline constexpr ColorValue clDefault = 0x20000000u;

// The name of a colour of the table, else "$" and eight upper-case hexadecimal digits.
std::string ColorToString(ColorValue color);
// A name of the table (case-insensitive) or an integer in the INI reader's forms ("$1E",
// "0x1E", "30"); nothing for anything else.
std::optional<ColorValue> StringToColor(const std::string& text);
// The 24-bit colour a value stands for: system colours take this platform's fixed scheme.
TColor ColorToRGB(ColorValue color);

} // namespace quillaby
