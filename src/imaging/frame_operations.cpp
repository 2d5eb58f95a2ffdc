/*
 * Carries out per-frame edits (merging another picture, free rotation, flips and quarter turns)
 * and applies one to chosen steps of a document. 32-bit frames are edited as ARGB with alpha and
 * written back with FromBitmap32. Other frames are rendered, changed as a plain bitmap, and
 * written back by AssignResult. AssignResult keys the result with the frame's transparent colour
 * and reduces it for paletted formats. FrameOperation chooses the edit. ApplyFrameOperation runs
 * it inside RebuildDocument for each step in the set and returns the other frames unchanged.
 */
#include "imaging/frame_operations.h"

#include "imaging/document_rebuild.h"
#include "imaging/drop_shadow.h"
#include "imaging/frame_access.h"
#include "imaging/median_cut.h"
#include "platform/text.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace quillaby {
namespace {

// The fill is cut down to the raw width of the format. For example, pf4bit keeps the low 4 bits,
// so 0x1F becomes 15; 24-bit and other formats keep the RGB bytes.
std::uint32_t FillRaw(PixelFormat format, std::uint32_t fill)
{
    switch (format) {
    case pf1bit:
        return fill & 1;
    case pf4bit:
        return fill & 15;
    case pf8bit:
        return fill & 0xFF;
    case pf15bit:
    case pf16bit:
        return fill & 0xFFFF;
    case pf32bit:
        return fill;
    default:
        return RgbOnly(fill);
    }
}

// The last steps of every operation on a frame of up to 24 bits: the result is read back
// through the frame's key colour. A paletted frame takes its mask before the reduction and
// reduces only the colours it shows, so the key neither hides nor tints a picture colour that
// shares its palette box.
void AssignResult(TKExIconCursor& frame, Bitmap result)
{
    const TColor key = RgbOnly(frame.TransparentColor);
    result.SetTransparent(true);
    result.SetTransparentColor(key);
    const PixelFormat format = frame.GetPixelFormat();
    // 15- and 16-bit frames keep their own colours, as 24-bit ones do.
    if (!IsPaletted(format) || IsPaletted(result.Format())) {
        frame.Assign(result);
        return;
    }
    // The mask is taken before reduction: white where the key shows, black elsewhere.
    Bitmap mask(result.Width(), result.Height(), pf24bit);
    for (int y = 0; y < result.Height(); ++y)
        for (int x = 0; x < result.Width(); ++x)
            mask.SetRaw(x, y, result.Pixel(x, y) == key ? clWhite : clBlack);
    // The mask is passed into the reduction alongside the key colour.
    Bitmap reduced = ReduceBitmapColors(result, BitsPerPixel(format), mask);
    reduced.SetTransparent(true);
    reduced.SetTransparentColor(key);
    frame.FromColorMaskPalette(reduced, mask, reduced.GetPalette());
}

Bitmap Rendered(const TKExIconCursor& frame)
{
    Bitmap b;
    frame.AssignTo(b);
    return b;
}

// Flips and quarter turns of a 32-bit frame move every pixel's stored colour, alpha and mask
// bit together, so nothing about a pixel depends on the colour of another.
void RemapStored32(TKExIconCursor& frame, int newWidth, int newHeight, const PixelMapping& mapping)
{
    // Both bitmaps get the same mapping and fill 0, so each pixel's colour, alpha and mask bit
    // stay together.
    const Bitmap argb = RemapPixels(StoredArgb(frame), newWidth, newHeight, mapping, 0);
    const Bitmap mask = RemapPixels(AndMaskBitmap(frame), newWidth, newHeight, mapping, 0);
    frame.FromBitmap32(ToBitmap32(argb), &mask);
}

// Bilinear sample of a non-premultiplied picture at a position in pixel units; weights go by
// alpha, so hidden pixels lend no colour. Outside the picture everything is transparent.
Color32 SampleBilinear(const Bitmap32& picture, double sx, double sy)
{
    // Positions that land on a pixel (a turn by a multiple of 90 degrees) take it exactly.
    auto snap = [](double v) {
        const double r = std::round(v);
        return std::fabs(v - r) < 1e-6 ? r : v;
    };
    sx = snap(sx);
    sy = snap(sy);
    const int x0 = static_cast<int>(std::floor(sx));
    const int y0 = static_cast<int>(std::floor(sy));
    const double fx = sx - x0;
    const double fy = sy - y0;
    double alpha = 0, red = 0, green = 0, blue = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            // Bilinear weight; zero weights and neighbours outside the picture are skipped.
            const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const int x = x0 + dx, y = y0 + dy;
            if (w == 0 || x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
                continue;
            const Color32 c = picture.Pixel(x, y);
            const double a = AlphaOf32(c) * w;
            alpha += a;
            red += RedOf32(c) * a;
            green += GreenOf32(c) * a;
            blue += BlueOf32(c) * a;
        }
    // No visible neighbour gives the zero pixel.
    if (alpha <= 0)
        return 0;
    auto channel = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
    // Colours are averaged by alpha weight. Half-way between (alpha 255, red 200) and (alpha 0,
    // red 0): alpha 127.5 rounds to 128, and red stays 200.
    return MakeColor32(channel(alpha), channel(red / alpha), channel(green / alpha),
                       channel(blue / alpha));
}

// Turns the picture clockwise by `degrees` about its exact centre; what leaves it is lost.
Bitmap32 RotateArgb(const Bitmap32& picture, int degrees)
{
    Bitmap32 result(picture.Width(), picture.Height(), 0);
    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    // The centre is exact, with halves for even sizes, so the turn is symmetric.
    const double cx = (picture.Width() - 1) / 2.0, cy = (picture.Height() - 1) / 2.0;
    for (int y = 0; y < result.Height(); ++y)
        for (int x = 0; x < result.Width(); ++x) {
            // Each destination pixel samples the source turned back. At 90 degrees on a 3×3
            // picture, destination (0,0) reads source (0,2), the bottom-left: a clockwise turn.
            const double sx = cx + c * (x - cx) + s * (y - cy);
            const double sy = cy - s * (x - cx) + c * (y - cy);
            result.SetPixel(x, y, SampleBilinear(picture, sx, sy));
        }
    return result;
}

// Porter-Duff "over" for non-premultiplied pixels.
Color32 BlendOver(Color32 top, Color32 bottom)
{
    const int ta = AlphaOf32(top), ba = AlphaOf32(bottom);
    // Shortcuts: an opaque top or empty bottom returns top, and an empty top returns bottom.
    if (ta == 255 || ba == 0)
        return top;
    if (ta == 0)
        return bottom;
    // Example: top alpha 128 red 255 over bottom alpha 255 red 0. outA255 = 65025, so alpha 255,
    // and red = (8323200 + 32512) / 65025 = 128.
    const int outA255 = ta * 255 + ba * (255 - ta); // alpha × 255
    auto mix = [&](int t, int b) {
        return static_cast<int>((static_cast<std::int64_t>(t) * ta * 255 +
                                 static_cast<std::int64_t>(b) * ba * (255 - ta) + outA255 / 2) /
                                outA255);
    };
    return MakeColor32((outA255 + 127) / 255, mix(RedOf32(top), RedOf32(bottom)),
                       mix(GreenOf32(top), GreenOf32(bottom)),
                       mix(BlueOf32(top), BlueOf32(bottom)));
}

bool Merge(TKExIconCursor& frame, const TKExIconCursor* picture)
{
    // There is nothing to merge without a non-empty picture that has images; the frame is left as
    // it is and false is returned.
    if (!picture || picture->ImageCount() == 0 || picture->GetEmpty())
        return false;
    if (frame.GetPixelFormat() == pf32bit) {
        Bitmap32 base = VisibleArgb(frame);
        const Bitmap32 top = VisibleArgb(*picture);
        // Only the overlap is blended.
        const int w = std::min(base.Width(), top.Width());
        const int h = std::min(base.Height(), top.Height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                base.SetPixel(x, y, BlendOver(top.Pixel(x, y), base.Pixel(x, y)));
        frame.FromBitmap32(base);
        return true;
    }
    Bitmap result = Rendered(frame);
    // The picture is rendered over the frame's own key, and that key is then skipped, so the frame
    // shows through wherever the picture is transparent.
    DrawTransparent(result, RenderedOver(*picture, frame.TransparentColor),
                    RgbOnly(frame.TransparentColor));
    AssignResult(frame, std::move(result));
    return true;
}

void Rotate(TKExIconCursor& frame, int degrees)
{
    if (frame.GetPixelFormat() == pf32bit) {
        frame.FromBitmap32(RotateArgb(VisibleArgb(frame), degrees));
        return;
    }
    const Bitmap rendered = Rendered(frame);
    // Nearest-pixel rotation about an integer centre. Uncovered pixels take the key colour, so
    // AssignResult makes them transparent.
    const PixelMapping mapping = RotationMapping(degrees * std::numbers::pi / 180.0,
                                                 rendered.Width() / 2, rendered.Height() / 2);
    AssignResult(frame, RemapPixels(rendered, rendered.Width(), rendered.Height(), mapping,
                                    RgbOnly(frame.TransparentColor)));
}

void FlipOrTurn(TKExIconCursor& frame, FrameOperationKind operation)
{
    const bool is32 = frame.GetPixelFormat() == pf32bit;
    const int w = frame.GetWidth(), h = frame.GetHeight();
    PixelMapping mapping;
    int newWidth = w, newHeight = h;
    switch (operation) {
    case FrameOperationKind::HorizontalFlip:
        mapping = HorizontalFlipMapping(w, h);
        break;
    case FrameOperationKind::VerticalFlip:
        mapping = VerticalFlipMapping(w, h);
        break;
    default:
        // "Rotate Right" turns 32-bit frames clockwise and the others counter-clockwise, and
        // "Rotate Left" the opposite way.
        mapping = QuarterTurnMapping(w, h, (operation == FrameOperationKind::RotateRight) == is32);
        // A quarter turn swaps the width and the height.
        std::swap(newWidth, newHeight);
        break;
    }
    if (is32)
        RemapStored32(frame, newWidth, newHeight, mapping);
    else
        AssignResult(frame, RemapPixels(Rendered(frame), newWidth, newHeight, mapping, 0));
}

} // namespace

PixelMapping HorizontalFlipMapping(int width, int /*height*/)
{
    // Example: width 4 maps x 0 to 3 and x 3 to 0.
    return [width](int x, int y) { return SourcePosition{width - 1 - x, y}; };
}

PixelMapping VerticalFlipMapping(int /*width*/, int height)
{
    return [height](int x, int y) { return SourcePosition{x, height - 1 - y}; };
}

PixelMapping QuarterTurnMapping(int width, int height, bool clockwise)
{
    if (clockwise)
        return [height](int x, int y) { return SourcePosition{y, height - 1 - x}; };
    return [width](int x, int y) { return SourcePosition{width - 1 - y, x}; };
}

PixelMapping RotationMapping(double radians, double cx, double cy)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return [=](int x, int y) {
        // Rounded to the nearest source pixel.
        return SourcePosition{static_cast<int>(std::lround(cx + c * (x - cx) + s * (y - cy))),
                              static_cast<int>(std::lround(cy - s * (x - cx) + c * (y - cy)))};
    };
}

Bitmap RemapPixels(const Bitmap& source, int newWidth, int newHeight, const PixelMapping& mapping,
                   std::uint32_t fill)
{
    Bitmap result(newWidth, newHeight, source.Format());
    // Raw values are copied without conversion, so the palette comes along to keep the indices
    // meaning the same colours.
    result.SetPalette(source.GetPalette());
    const std::uint32_t fillRaw = FillRaw(source.Format(), fill);
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x) {
            const SourcePosition p = mapping(x, y);
            const bool inside =
                p.x >= 0 && p.y >= 0 && p.x < source.Width() && p.y < source.Height();
            result.SetRaw(x, y, inside ? source.Raw(p.x, p.y) : fillRaw);
        }
    return result;
}

int RotationAngle(const std::string& text)
{
    const auto value =
        ParseInteger(Trim(text), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Text that is not a whole number gives 360, a full turn.
    return value ? static_cast<int>(*value) : 360;
}

bool FrameOperation(FrameOperationKind operation, TKExIconCursor& frame,
                    const FrameOperationOptions& options)
{
    switch (operation) {
    case FrameOperationKind::Merge:
        return Merge(frame, options.mergePicture);
    case FrameOperationKind::Rotate:
        Rotate(frame, RotationAngle(options.angleText));
        return true;
    // Every other kind is a flip or a quarter turn. Only Merge can report failure.
    default:
        FlipOrTurn(frame, operation);
        return true;
    }
}

std::unique_ptr<TKAniCur>
ApplyFrameOperation(const TKAniCur& document, const DocumentProperties& properties,
                    const std::set<int>& steps, FrameOperationKind operation,
                    const FrameOperationOptions& options, TColor key, const ProgressFn& progress)
{
    return RebuildDocument(
        document, properties, key,
        [&](int step, std::unique_ptr<TKExIcon> frame) -> std::unique_ptr<TKExIcon> {
            // Only steps in the set are edited. A failed operation hands null back to
            // RebuildDocument.
            if (steps.count(step) && !FrameOperation(operation, *frame, options))
                return nullptr;
            return frame;
        },
        progress, [&steps](int step) { return steps.count(step) ? 1 : 0; });
}

} // namespace quillaby
