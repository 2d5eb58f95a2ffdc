/*
 * Converts between colour values and the names or hexadecimal text written for them, and resolves
 * a value to the RGB it stands for. One table of named colours serves both directions; it is
 * searched in order, so the first matching row wins. System colours carry a flag in the top byte
 * and an index in the low byte, and ColorToRGB looks that index up in a fixed light desktop
 * scheme.
 */
#include "import/color_names.h"

#include "import/ini_file.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace quillaby {
namespace {

struct NamedColor
{
    const char* name;
    ColorValue value;
};

// Sys(13) is 0xFF00000D.
constexpr ColorValue Sys(int index)
{
    return kSystemColorFlag | static_cast<ColorValue>(index);
}

// The standard and extended colours first: a colour with a name is written by it.
constexpr NamedColor kNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", Sys(0)},
    {"clBackground", Sys(1)},
    {"clActiveCaption", Sys(2)},
    {"clInactiveCaption", Sys(3)},
    {"clMenu", Sys(4)},
    {"clWindow", Sys(5)},
    {"clWindowFrame", Sys(6)},
    {"clMenuText", Sys(7)},
    {"clWindowText", Sys(8)},
    {"clCaptionText", Sys(9)},
    {"clActiveBorder", Sys(10)},
    {"clInactiveBorder", Sys(11)},
    {"clAppWorkSpace", Sys(12)},
    {"clHighlight", Sys(13)},
    {"clHighlightText", Sys(14)},
    {"clBtnFace", Sys(15)},
    {"clBtnShadow", Sys(16)},
    {"clGrayText", Sys(17)},
    {"clBtnText", Sys(18)},
    {"clInactiveCaptionText", Sys(19)},
    {"clBtnHighlight", Sys(20)},
    {"cl3DDkShadow", Sys(21)},
    {"cl3DLight", Sys(22)},
    {"clInfoText", Sys(23)},
    {"clInfoBk", Sys(24)},
    {"clHotLight", Sys(26)},
    {"clGradientActiveCaption", Sys(27)},
    {"clGradientInactiveCaption", Sys(28)},
    {"clMenuHighlight", Sys(29)},
    {"clMenuBar", Sys(30)},
    {"clNone", clNone},
    {"clDefault", clDefault},
};

// A light desktop scheme for the system colours, indexed by system-colour number.
constexpr TColor kSystemScheme[31] = {
    MakeColor(200, 200, 200), MakeColor(0, 0, 0),       MakeColor(153, 180, 209),
    MakeColor(191, 205, 219), MakeColor(240, 240, 240), MakeColor(255, 255, 255),
    MakeColor(100, 100, 100), MakeColor(0, 0, 0),       MakeColor(0, 0, 0),
    MakeColor(0, 0, 0),       MakeColor(180, 180, 180), MakeColor(244, 247, 252),
    MakeColor(171, 171, 171), MakeColor(0, 120, 215),   MakeColor(255, 255, 255),
    MakeColor(240, 240, 240), MakeColor(160, 160, 160), MakeColor(109, 109, 109),
    MakeColor(0, 0, 0),       MakeColor(0, 0, 0),       MakeColor(255, 255, 255),
    MakeColor(105, 105, 105), MakeColor(227, 227, 227), MakeColor(0, 0, 0),
    MakeColor(255, 255, 225), MakeColor(0, 0, 0),       MakeColor(0, 102, 204),
    MakeColor(185, 209, 234), MakeColor(215, 228, 242), MakeColor(51, 153, 255),
    MakeColor(240, 240, 240),
};

} // namespace

std::string ColorToString(ColorValue color)
{
    // A linear search in table order; values without a row come out as hexadecimal: Sys(25), which
    // has no name, gives "$FF000019", and 0x123456 gives "$00123456".
    for (const NamedColor& named : kNames)
        if (named.value == color)
            return named.name;
    return Format("$%.8X", color);
}

std::optional<ColorValue> StringToColor(const std::string& text)
{
    // Names are tried before numbers and without regard to case, so "CLRED" gives 0x0000FF.
    for (const NamedColor& named : kNames)
        if (EqualNoCase(named.name, text))
            return named.value;
    std::string number = text;
    // "0x1E" is rewritten to "$1E", the form TryStrToInt reads, giving 30; a bare "0x" is too
    // short and is passed on unchanged.
    if (number.size() >= 3 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
        number = "$" + number.substr(2);
    int value = 0;
    if (!TryStrToInt(number, value))
        return std::nullopt;
    // The int is converted to unsigned, so "-1" becomes 0xFFFFFFFF; its top bit is set, so
    // ColorToRGB treats it as system colour 255 and returns black.
    return static_cast<ColorValue>(value);
}

TColor ColorToRGB(ColorValue color)
{
    // Only the top bit is tested, so clNone (0x1FFFFFFF) and clDefault (0x20000000) go to RgbOnly
    // like ordinary colours.
    if (color & 0x80000000u) {
        const ColorValue index = color & 0xFF;
        // Indices past the 31-entry scheme give black; Sys(13) gives (0, 120, 215).
        return index < std::size(kSystemScheme) ? kSystemScheme[index] : clBlack;
    }
    return RgbOnly(color);
}

} // namespace quillaby
