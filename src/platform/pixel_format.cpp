/*
 * Translates pixel-format codes into bits per pixel and palette colour counts, and bit depths back
 * into codes.
 */
#include "platform/pixel_format.h"

namespace quillaby {

int BitsPerPixel(int code)
{
    // The top bit of the code is masked off here, but not in ColorCount. pf15bit and pf16bit both
    // take 16 bits, and pfDevice, pfCustom and unknown codes give 0.
    switch (code & 0x7F) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    case pf32bit:
        return 32;
    default:
        return 0;
    }
}

int ColorCount(int code)
{
    switch (code) {
    case pf1bit:
        return 2;
    case pf4bit:
        return 16;
    case pf8bit:
        return 256;
    default:
        return 0;
    }
}

PixelFormat PixelFormatOfBits(int bits)
{
    switch (bits) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    // A depth of 16 always maps to pf16bit, never to pf15bit, and unlisted depths give pfCustom.
    case 16:
        return pf16bit;
    case 24:
        return pf24bit;
    case 32:
        return pf32bit;
    default:
        return pfCustom;
    }
}

} // namespace quillaby
