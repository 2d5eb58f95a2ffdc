/*
 * Holds one import source in a variant and renders its selected entry into `workImage`, either
 * keyed by the transparency colour or with the alpha channel kept. Each transparency setter stores
 * its value and renders again. `Render` uses std::visit to reach the `RenderSource` overload for
 * the alternative held, and each overload leaves `workImage` unchanged for an entry it does not
 * have. The rectangle edits are checked by `CheckSelection`, copied by `StoreSelection` and then
 * cut from the work image, and `CutMask` and `CutAlpha` derive the transparency planes from that
 * cut. `TakeSelection` and `ReleaseSource` empty the model, so they run last.
 */
#include "import/import_model.h"

#include "imaging/frame_access.h"
#include "imaging/median_cut.h"
#include "platform/errors.h"
#include "platform/picture_limits.h"

#include <algorithm>
#include <cstdlib>

namespace quillaby {

ImportModel::ImportModel() = default;

ImportModel::~ImportModel()
{
    // The reader of an AVI source is closed before the variant's members are destroyed.
    ReleaseSource();
}

SourceKind ImportModel::Kind() const
{
    struct Visitor
    {
        SourceKind operator()(const PictureSource&) const { return SourceKind::Picture; }
        SourceKind operator()(const StripSource&) const { return SourceKind::Strip; }
        SourceKind operator()(const GifSource&) const { return SourceKind::Gif; }
        SourceKind operator()(const AviSource&) const { return SourceKind::Avi; }
        SourceKind operator()(const PngSource&) const { return SourceKind::Png; }
        SourceKind operator()(const CursorSource&) const { return SourceKind::Cursor; }
        SourceKind operator()(const IconSource&) const { return SourceKind::Icon; }
        SourceKind operator()(const PsdSource&) const { return SourceKind::Psd; }
        SourceKind operator()(const AniSource&) const { return SourceKind::Ani; }
    };
    // The visitor must handle every alternative of the variant, so a new source type added to
    // `ImportSource` will not compile until it has an overload here.
    return std::visit(Visitor{}, source);
}

const GifAnimation* ImportModel::Gif() const
{
    const auto* gif = std::get_if<GifSource>(&source);
    return gif ? gif->animation.get() : nullptr;
}

TKAVIReader* ImportModel::Avi() const
{
    const auto* avi = std::get_if<AviSource>(&source);
    return avi ? avi->reader.get() : nullptr;
}

void ImportModel::SetFrameEntries(int count)
{
    entries.clear();
    // Entries are numbered from 1: a count of 3 gives "Frame 1", "Frame 2" and "Frame 3". A count
    // of zero or less leaves the list empty but still enabled.
    for (int k = 1; k <= count; ++k)
        entries.push_back("Frame " + std::to_string(k));
    listEnabled = true;
}

void ImportModel::OfferEveryFrame()
{
    const SourceKind kind = Kind();
    const bool animation =
        kind == SourceKind::Gif || kind == SourceKind::Avi || kind == SourceKind::Ani;
    // `SourceFrameCount` counts the entries, so `SetFrameEntries` has to run first. Both flags get
    // the same value, so the option is offered and checked together. A one-frame GIF leaves both
    // off.
    everyFrameEnabled = everyFrame = animation && SourceFrameCount() > 1;
}

void ImportModel::ReleaseSource()
{
    if (TKAVIReader* reader = Avi()) {
        try {
            reader->Close();
        }
        catch (const Error&) {
            // Closing a clip that failed to open has nothing left to report.
        }
    }
    // After the reset the empty `PictureSource` overload makes `Render` a no-op, so the work image
    // rendered last is kept.
    source = PictureSource{};
}

void ImportModel::SelectEntry(int index)
{
    // No range check is done here. A negative index makes `Render` do nothing, and an index past
    // the end is ignored by each overload.
    selectedEntry = index;
    Render();
}

void ImportModel::SetTransparencyColor(TColor color)
{
    transparencyColor = RgbOnly(color);
    Render();
}

void ImportModel::SetMakeTransparent(bool on)
{
    makeTransparent = on;
    Render();
}

void ImportModel::SetKeepAlpha(bool on)
{
    // The option cannot be turned on while `keepAlphaEnabled` is false.
    keepAlpha = on && keepAlphaEnabled;
    Render();
}

void ImportModel::ApplyTransparentColor(Bitmap& bitmap) const
{
    if (makeTransparent) {
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(transparencyColor);
    } else {
        bitmap.SetTransparent(false);
        bitmap.ClearTransparentColor();
    }
}

Bitmap ImportModel::RenderFrameImage(const TKExIconCursor& frame, int index) const
{
    // A file with no images renders as an empty bitmap. Otherwise the index is clamped into range:
    // index 5 of a 3-image file picks image 2, and -1 picks image 0.
    if (frame.ImageCount() == 0)
        return Bitmap();
    const TKExIconImage& image =
        *frame.Images()[static_cast<std::size_t>(std::clamp(index, 0, frame.ImageCount() - 1))];
    // With the alpha channel kept the result stays 32-bit, and no transparent key is set on it.
    if (keepAlpha) {
        Bitmap32 argb;
        TKExIconCursor::ToBitmap32(image, argb);
        return FromBitmap32(argb);
    }
    Bitmap rendering;
    // A 32-bit image without kept alpha is flattened by `KeyedByAlpha` against the transparency
    // colour. Other formats are drawn through `AssignTo` with that same colour.
    if (image.PixelFormat == pf32bit) {
        Bitmap32 argb;
        TKExIconCursor::ToVisibleBitmap32(image, argb);
        rendering = KeyedByAlpha(argb, transparencyColor);
    } else {
        TKExIconCursor::AssignTo(image, transparencyColor, rendering);
    }
    ApplyTransparentColor(rendering);
    return rendering;
}

void ImportModel::Render()
{
    // The initial `selectedEntry` of -1 renders nothing, which is also why the overloads only
    // bound their index from above.
    if (selectedEntry >= 0)
        std::visit([this](auto& kind) { RenderSource(kind, selectedEntry); }, source);
}

void ImportModel::RenderSource(StripSource& strip, int i)
{
    if (i >= static_cast<int>(strip.frames.size()))
        return;
    // The frame is copied, so the strip keeps its original for later renders with other settings.
    workImage = strip.frames[static_cast<std::size_t>(i)];
    ApplyTransparentColor(workImage);
}

void ImportModel::RenderSource(GifSource& gif, int i)
{
    if (!gif.animation || i >= static_cast<int>(gif.animation->frames.size()))
        return;
    // Frames that build on earlier ones are shown composed, as a viewer shows them; stepping
    // forward through the entries composes each frame once.
    if (!gif.composer || gif.composedFill != transparencyColor) {
        // A composer built with the old fill colour would show it in composed areas, so it is
        // rebuilt whenever `transparencyColor` changes.
        gif.composer = std::make_unique<GifComposer>(*gif.animation, transparencyColor);
        gif.composedFill = transparencyColor;
    }
    workImage = gif.composer->Show(i);
    ApplyTransparentColor(workImage);
}

void ImportModel::RenderSource(AviSource& avi, int i)
{
    // Entry i is the i-th frame of the clip, whatever position the stream starts at.
    const int position = avi.reader ? avi.reader->FirstFrame() + i : 0;
    if (!avi.reader || position > avi.reader->LastFrame())
        return;
    Bitmap frame = avi.reader->GetFrame(position);
    // The target is 24 bits for clips; a clip with alpha keeps its colours.
    if (frame.Format() == pf32bit)
        frame = ConvertedTo(frame, pf24bit);
    // A paletted target with fewer bits than the frame has its colours reduced to the target's
    // depth. For example, a 24-bit frame with an 8-bit target is reduced to 8 bits.
    if (IsPaletted(targetFormat) && BitsPerPixel(frame.Format()) > BitsPerPixel(targetFormat))
        frame = ReduceBitmapColors(frame, BitsPerPixel(targetFormat));
    workImage = std::move(frame);
    ApplyTransparentColor(workImage);
}

void ImportModel::RenderSource(PngSource& png, int)
{
    // The old rendering goes first, so a large picture is never held three times.
    workImage = Bitmap();
    if (keepAlpha) {
        // A PNG is a single picture, so the index is ignored.
        workImage = FromBitmap32(png.picture.pixels);
    } else {
        workImage = KeyedByAlpha(png.picture.pixels, transparencyColor);
        ApplyTransparentColor(workImage);
    }
}

void ImportModel::RenderSource(CursorSource& cursor, int i)
{
    if (cursor.file)
        workImage = RenderFrameImage(*cursor.file, i);
}

void ImportModel::RenderSource(IconSource& icon, int i)
{
    if (icon.file)
        workImage = RenderFrameImage(*icon.file, i);
}

void ImportModel::RenderSource(PsdSource& psd, int i)
{
    if (psd.image)
        workImage = RenderFrameImage(*psd.image, i);
}

void ImportModel::RenderSource(AniSource& ani, int i)
{
    // Entries count animation steps: step i's frame is rendered from its first image. Documents
    // with no frames are skipped.
    if (ani.document && ani.document->FrameCount() > 0 && i < ani.document->StepCount())
        workImage = RenderFrameImage(ani.document->StepFrame(i), 0);
}

void ImportModel::SelectAll()
{
    // The work image's size can change with each render, so the edits only cover it as of this
    // call.
    selectionEdits = Rect{0, 0, workImage.Width(), workImage.Height()};
}

void ImportModel::CheckSelection() const
{
    const Rect& r = selectionEdits;
    // The edits may be given reversed. Left 10 and right 4 give width 6 starting at 4, and the
    // same abs/min rule is used when cutting.
    const int w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
    if (w == 0 || h == 0)
        throw Error(texts::kEmptySelection);
    if (const auto problem = PictureSizeProblem(w, h))
        throw Error(Format(texts::kSelectionTooLarge, problem->c_str()));
    const int left = std::min(r.left, r.right), top = std::min(r.top, r.bottom);
    // A selection only partly over the picture is accepted. On a 100-wide image, left 99 with
    // width 5 passes, but left 100, or left -5 with width 5, is outside.
    if (left >= workImage.Width() || top >= workImage.Height() || left + w <= 0 || top + h <= 0)
        throw Error(texts::kSelectionOutside);
}

void ImportModel::StoreSelection()
{
    // The cutting methods read `selection`, not the edits, so this must follow a successful
    // `CheckSelection`.
    selection = selectionEdits;
}

int ImportModel::SelectionWidth() const
{
    return std::abs(selection.right - selection.left);
}
int ImportModel::SelectionHeight() const
{
    return std::abs(selection.bottom - selection.top);
}

Bitmap ImportModel::CutSelection() const
{
    const int w = SelectionWidth(), h = SelectionHeight();
    const int left = std::min(selection.left, selection.right);
    const int top = std::min(selection.top, selection.bottom);
    Bitmap cut(w, h, workImage.Format());
    cut.SetPalette(workImage.GetPalette());
    // Outside the picture the cut shows the transparency colour, as the empty view does.
    cut.Fill(transparencyColor);
    // In a 32-bit cut the area outside the picture also gets alpha 0, so it counts as transparent
    // when the alpha channel is used.
    if (workImage.Format() == pf32bit)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                cut.SetAlpha(x, y, 0);
    // Raw values are copied, so paletted cuts keep their indices against the copied palette.
    for (int y = 0; y < h; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= workImage.Height())
            continue;
        for (int x = 0; x < w; ++x) {
            const int sx = left + x;
            if (sx >= 0 && sx < workImage.Width())
                cut.SetRaw(x, y, workImage.Raw(sx, sy));
        }
    }
    if (workImage.HasTransparentColor())
        cut.SetTransparentColor(workImage.TransparentColor());
    cut.SetTransparent(workImage.Transparent());
    return cut;
}

Bitmap ImportModel::TakeSelection()
{
    // The selection equals the whole image only when it starts at (0,0) and has exactly the
    // image's size. Then the image is moved instead of copied.
    const bool whole = std::min(selection.left, selection.right) == 0 &&
                       std::min(selection.top, selection.bottom) == 0 &&
                       SelectionWidth() == workImage.Width() &&
                       SelectionHeight() == workImage.Height();
    Bitmap cut = whole ? std::move(workImage) : CutSelection();
    // Both paths leave `workImage` empty, the moved-from one included.
    workImage = Bitmap();
    return cut;
}

Bitmap ImportModel::CutMask(const Bitmap& cut) const
{
    Bitmap mask(cut.Width(), cut.Height(), pf1bit);
    // Alpha decides only for a 32-bit cut with alpha kept. Otherwise only the key decides, and
    // with `makeTransparent` off every pixel is opaque (0).
    const bool alpha = keepAlpha && cut.Format() == pf32bit;
    for (int y = 0; y < cut.Height(); ++y)
        for (int x = 0; x < cut.Width(); ++x) {
            const bool transparent = alpha
                                         ? cut.Alpha(x, y) < kShownFromAlpha
                                         : makeTransparent && cut.Pixel(x, y) == transparencyColor;
            mask.SetRaw(x, y, transparent ? 1 : 0);
        }
    return mask;
}

Bitmap ImportModel::CutAlpha(const Bitmap& cut) const
{
    Bitmap alpha(cut.Width(), cut.Height(), pf24bit);
    const bool fromAlpha = keepAlpha && cut.Format() == pf32bit;
    for (int y = 0; y < cut.Height(); ++y)
        for (int x = 0; x < cut.Width(); ++x) {
            // Pixels start opaque. The same value goes into all three channels, so the picture is
            // grey.
            int a = 255;
            if (fromAlpha)
                a = cut.Alpha(x, y);
            else if (makeTransparent && cut.Pixel(x, y) == transparencyColor)
                a = 0;
            alpha.SetRaw(x, y, MakeColor(a, a, a));
        }
    return alpha;
}

Color32 ImportModel::ShownPixel(int x, int y) const
{
    const TColor c = workImage.Pixel(x, y);
    int a = 255;
    // This follows the same rule as `CutAlpha`, so the view matches what a cut would produce.
    if (workImage.Format() == pf32bit && keepAlpha)
        a = workImage.Alpha(x, y);
    else if (makeTransparent && c == transparencyColor)
        a = 0;
    return Color32Of(c, a);
}

Bitmap32 ImportModel::DisplayImage() const
{
    Bitmap32 out(workImage.Width(), workImage.Height());
    for (int y = 0; y < workImage.Height(); ++y)
        for (int x = 0; x < workImage.Width(); ++x) {
            const Color32 c = ShownPixel(x, y);
            const int a = AlphaOf32(c);
            // The square in the top-left corner is grey.
            const bool grey = (((x >> 3) ^ (y >> 3)) & 1) == 0;
            const int back = grey ? 0xB0 : 0xFF;
            // The pixel is blended over the backdrop with rounding. At alpha 0 the backdrop shows,
            // at 255 the colour does, and alpha 128 over white with v = 0 gives (32385 + 127) /
            // 255 = 127.
            auto mix = [a, back](int v) { return (v * a + back * (255 - a) + 127) / 255; };
            out.SetPixel(x, y,
                         MakeColor32(255, mix(RedOf32(c)), mix(GreenOf32(c)), mix(BlueOf32(c))));
        }
    return out;
}

Bitmap32 ImportModel::ShownPart(const Rect& part) const
{
    // Right and bottom are clamped to at least left and top, so a reversed rectangle gives an
    // empty bitmap. Part (-10,-10,50,50) of a 40x30 image gives the whole 40x30.
    const int left = std::clamp(part.left, 0, workImage.Width());
    const int top = std::clamp(part.top, 0, workImage.Height());
    const int right = std::clamp(part.right, left, workImage.Width());
    const int bottom = std::clamp(part.bottom, top, workImage.Height());
    Bitmap32 out(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.SetPixel(x - left, y - top, ShownPixel(x, y));
    return out;
}

} // namespace quillaby
