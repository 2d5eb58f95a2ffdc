#include "imaging/color_depth.h"

#include "imaging/document_rebuild.h"
#include "imaging/drop_shadow.h"
#include "imaging/frame_access.h"
#include "imaging/median_cut.h"

#include <vector>

namespace quillaby {
namespace {

TColor BottomRight(const Bitmap& b)
{
    return b.Pixel(b.Width() - 1, b.Height() - 1);
}

// White where the rendering shows the key colour, that is where the source is transparent.
Bitmap KeyMask(const Bitmap& rendering, TColor key)
{
    Bitmap mask(rendering.Width(), rendering.Height(), pf24bit);
    for (int y = 0; y < rendering.Height(); ++y)
        for (int x = 0; x < rendering.Width(); ++x)
            mask.SetRaw(x, y, rendering.Pixel(x, y) == key ? clWhite : clBlack);
    return mask;
}

void ToPaletted(TKExIconCursor& result, const Bitmap& working, const ColorDepthOptions& options)
{
    const Bitmap mask = KeyMask(working, working.TransparentColor());
    Bitmap reduced = ReduceBitmapColors(working, BitsPerPixel(options.format), mask);
    if (options.keepTransparency && !working.Empty()) {
        const TColor k = BottomRight(working);
        const std::uint32_t t = reduced.Raw(reduced.Width() - 1, reduced.Height() - 1);
        for (int y = 0; y < working.Height(); ++y)
            for (int x = 0; x < working.Width(); ++x)
                if (working.Pixel(x, y) == k)
                    reduced.SetRaw(x, y, t);
    }
    // Each reduced colour goes to its nearest colour of the frame's fixed palette, found once
    // per palette entry rather than once per pixel.
    const Palette target = result.GetPalette().value_or(DefaultPaletteOf(options.format));
    std::vector<TColor> nearest;
    for (TColor c : reduced.GetPalette())
        nearest.push_back(target[static_cast<std::size_t>(NearestPaletteIndex(target, c))]);
    Bitmap mapped(reduced.Width(), reduced.Height(), pf24bit);
    for (std::size_t i = 0; i < mapped.Pixels().size(); ++i) {
        const std::uint32_t index = reduced.Pixels()[i];
        mapped.Pixels()[i] = index < nearest.size() ? nearest[index] : clBlack;
    }
    // The mask comes from the rendering, not from the reduced colours, and the key takes no
    // part in the reduction: it shares a palette box with picture colours more often than not,
    // and those must neither turn transparent nor be averaged with it.
    result.FromColorMask(mapped, mask);
}

void To32Bits(TKExIconCursor& result, const Bitmap& working, bool shadow)
{
    if (shadow) {
        DropShadow layers = AddDropShadow(working);
        layers.alpha.SetTransparent(false);
        result.FromColorAlpha(layers.color, layers.alpha);
        return;
    }
    Bitmap opaque(working.Width(), working.Height(), pf24bit);
    opaque.Fill(clWhite);
    result.FromColorAlpha(working, opaque);
}

} // namespace

std::unique_ptr<TKExIcon> ConvertFrameColorFormat(const TKExIconCursor& frame,
                                                  const ColorDepthOptions& options)
{
    Bitmap working;
    if (frame.GetPixelFormat() == pf32bit && options.format != pf32bit)
        working = KeyedByAlpha(VisibleArgb(frame), frame.TransparentColor);
    else
        frame.AssignTo(working);
    auto result = NewFrame(working.Width(), working.Height(), options.format);
    // The new frame keeps the key it was rendered with, whatever colour its corner has.
    result->TransparentColor = frame.TransparentColor;
    switch (options.format) {
    case pf1bit:
    case pf4bit:
    case pf8bit:
        ToPaletted(*result, working, options);
        break;
    case pf32bit:
        To32Bits(*result, working, options.shadow);
        break;
    default:
        result->Assign(working);
        break;
    }
    return result;
}

std::unique_ptr<TKAniCur> ChangeDocumentColorDepth(const TKAniCur& document,
                                                   const DocumentProperties& properties,
                                                   const ColorDepthOptions& options, TColor key,
                                                   const ProgressFn& progress)
{
    return RebuildDocument(
        document, properties, key,
        [&](int, std::unique_ptr<TKExIcon> frame) {
            return ConvertFrameColorFormat(*frame, options);
        },
        progress);
}

} // namespace quillaby
