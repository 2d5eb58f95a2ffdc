#pragma once
// Frames the benchmarks build: 32-bit pictures that differ per number, with varying alpha.

#include "document/ex_icon.h"
#include "platform/bitmap32.h"

#include <memory>

namespace quillaby::bench {

inline std::unique_ptr<TKExIcon> MakeArgbFrame(int picture, int side)
{
    Bitmap32 argb(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            argb.SetPixel(x, y,
                          MakeColor32((x + y) & 0xFF, picture & 0xFF, (picture >> 8) & 0xFF,
                                      (x * y + picture) & 0xFF));
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(pf32bit);
    frame->SetWidth(side);
    frame->SetHeight(side);
    frame->FromBitmap32(argb);
    return frame;
}

} // namespace quillaby::bench
