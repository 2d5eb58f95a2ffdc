#pragma once
// Frames and documents built in code for the imaging tests.

#include "document/ani_cursor.h"
#include "imaging/frame_access.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillaby::test {

// The key the test frames are built with, and the one they are looked at through; neither is
// a picture colour.
inline constexpr TColor kBuildKey = MakeColor(1, 254, 3);
inline constexpr TColor kShowKey = MakeColor(7, 77, 177);

// ARGB of a pixel, or nothing for a transparent one.
using PixelFn = std::function<std::optional<Color32>(int x, int y)>;

inline Color32 Opaque(TColor c)
{
    return Color32Of(c, 255);
}

// A frame of the format showing the pixels; alpha counts for 32-bit frames only.
inline std::unique_ptr<TKExIcon> MakeFrame(PixelFormat format, int width, int height,
                                           const PixelFn& pixel)
{
    auto frame = NewFrame(width, height, format);
    if (format == pf32bit) {
        Bitmap32 argb(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb.SetPixel(x, y, pixel(x, y).value_or(0));
        frame->FromBitmap32(argb);
        return frame;
    }
    Bitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto p = pixel(x, y);
            b.SetRaw(x, y, p ? ColorOf32(*p) : kBuildKey);
        }
    b.SetTransparent(true);
    b.SetTransparentColor(kBuildKey);
    frame->TransparentColor = kBuildKey;
    frame->Assign(b);
    return frame;
}

// A lower-left triangle with a black outline and a white inside, a red and a blue pixel:
// nothing about it is symmetric, and its four colours survive every palette.
inline std::optional<Color32> Arrow(int width, int height, int x, int y)
{
    const int fx = x * height, fy = y * width; // x / width <= y / height inside
    if (fx > fy || y >= height - 1 || x < 1)
        return std::nullopt;
    if (x == 2 && y == height - 3)
        return Opaque(clRed);
    if (x == 1 && y == height / 2)
        return Opaque(clBlue);
    const bool edge = x == 1 || y == height - 2 || (x + 1) * height > fy;
    return Opaque(edge ? clBlack : clWhite);
}

inline std::unique_ptr<TKExIcon> ArrowFrame(PixelFormat format, int width, int height)
{
    return MakeFrame(format, width, height,
                     [=](int x, int y) { return Arrow(width, height, x, y); });
}

// What the frame shows, transparent pixels in kShowKey.
inline Bitmap Shown(const TKExIconCursor& frame)
{
    TKExIcon copy;
    copy.Assign(frame);
    copy.TransparentColor = kShowKey;
    Bitmap b;
    copy.AssignTo(b);
    return b;
}

inline bool SameFrame(const TKExIconCursor& a, const TKExIconCursor& b)
{
    TKExIcon x, y;
    x.Assign(a);
    y.Assign(b);
    return SameIcon(x, y);
}

inline std::unique_ptr<TKAniCur> DocumentOf(std::vector<std::unique_ptr<TKExIcon>> frames)
{
    auto doc = std::make_unique<TKAniCur>();
    std::uint32_t rate = 5;
    for (auto& frame : frames) {
        frame->Rate = rate++;
        doc->AddFrame(std::move(frame));
    }
    doc->Pack(3, 4);
    return doc;
}

inline std::vector<std::uint8_t> Saved(const TKAniCur& doc)
{
    MemoryStream out;
    doc.SaveToStream(out);
    return out.Bytes();
}

// Written, read back and written again, the document gives the same bytes.
inline void ExpectRoundTrip(const TKAniCur& doc)
{
    const auto bytes = Saved(doc);
    MemoryStream in(bytes);
    TKAniCur back;
    back.LoadFromStream(in);
    EXPECT_EQ(back.StepCount(), doc.StepCount());
    EXPECT_EQ(Saved(back), bytes);
    for (const auto& frame : back.Frames)
        EXPECT_FALSE(frame->BadFormat);
}

inline void ExpectSameBitmap(const Bitmap& a, const Bitmap& b)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << "at " << x << "," << y;
}

} // namespace quillaby::test
