/*
 * Prepares an image file for import and cuts document frames from it. PrepareImportSource picks a
 * preparation by lower-case extension; each one decodes the file into the model, sets its
 * transparency and alpha options and lists its entries (image sizes, frames, or one picture). A
 * dialog callback may then edit the model. ChooseImportResize settles how a selection of another
 * size is fitted, and CutImportedFrames turns the selection, or every source frame, into TKExIcon
 * frames of the document's size and format through FrameFromCut. ImportImageFile runs this whole
 * path against the document's first step.
 */
#include "import/image_import.h"

#include "imaging/median_cut.h"
#include "import/conversions.h"
#include "import/psd_reader.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/jpeg_codec.h"
#include "platform/picture_limits.h"
#include "platform/stream.h"

#include <algorithm>
#include <random>

namespace quillaby {
namespace {

bool HasPartialTransparency(const PngPicture& png)
{
    // Grey-with-alpha and RGBA pictures count as partially transparent even when every pixel is
    // opaque; other colour types are scanned for an alpha strictly between 0 and 255.
    if (png.colorType == kPngGrayAlpha || png.colorType == kPngRgba)
        return true;
    for (Color32 c : png.pixels.Pixels())
        if (AlphaOf32(c) != 0 && AlphaOf32(c) != 255)
            return true;
    return false;
}

bool HasAnyTransparency(const PngPicture& png)
{
    // Any alpha below 255 counts, fully clear pixels included.
    for (Color32 c : png.pixels.Pixels())
        if (AlphaOf32(c) != 255)
            return true;
    return false;
}

// A colour no pixel of the picture shows, found with one pass and a bit per colour (2 MB)
// rather than a copy of the picture: fuchsia when it is free, as for every other source.
TColor UnusedColorOf(const Bitmap32& picture)
{
    // One bit per 24-bit colour, indexed by the pixel's RGB value.
    std::vector<bool> used(std::size_t{1} << 24);
    for (Color32 c : picture.Pixels())
        used[ColorOf32(c)] = true;
    if (!used[RgbOnly(clFuchsia)])
        return clFuchsia;
    // A fixed seed gives the same picture the same key every time. A thousand random tries usually
    // find a free colour quickly; only when all fail is every colour scanned in order. A picture
    // that uses all 16,777,216 colours falls back to fuchsia.
    std::mt19937 random(0x5eed);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const TColor candidate = random() & 0xFFFFFF;
        if (!used[candidate])
            return candidate;
    }
    for (TColor candidate = 0; candidate < used.size(); ++candidate)
        if (!used[candidate])
            return candidate;
    return clFuchsia;
}

// The colour that stands for transparency in a PNG: the single transparent colour where it has
// one, otherwise a colour the picture does not use.
TColor PngTransparentColor(const PngPicture& png)
{
    // In an RGB or grey PNG a clear pixel can only come from the one keyed colour, so the first
    // clear pixel found gives that colour. Other types, or no clear pixel, get a colour the
    // picture does not use.
    if (png.colorType == kPngRgb || png.colorType == kPngGray)
        for (Color32 c : png.pixels.Pixels())
            if (AlphaOf32(c) == 0)
                return ColorOf32(c);
    return UnusedColorOf(png.pixels);
}

// One entry, and the list is disabled, so there is nothing to pick.
void SetSingleEntry(ImportModel& model, const char* entry)
{
    model.entries = {entry};
    model.listEnabled = false;
}

// What every preparation is given: the file and the current document's first step.
struct PrepareContext
{
    const std::string& path;
    PixelFormat documentFormat;
    int frameHeight;
    bool DocumentTrueColor() const
    {
        return documentFormat == pf24bit || documentFormat == pf32bit;
    }
};

// Lists each image as width x height x bits and preselects the last one whose height equals the
// document frame's, else the first. Keeping alpha is offered only when that image and the target
// are both 32-bit, and then the key colour is turned off.
void PrepareIconLike(ImportModel& model, TKExIconCursor& file, int frameHeight)
{
    model.makeTransparent = true;
    file.TransparentColor = model.transparencyColor;
    model.entries.clear();
    int defaultEntry = 0;
    for (int i = 0; i < file.ImageCount(); ++i) {
        const TKExIconImage& image = *file.Images()[static_cast<std::size_t>(i)];
        model.entries.push_back(Format("%ux%ux%u", static_cast<unsigned>(image.Width),
                                       static_cast<unsigned>(image.Height),
                                       static_cast<unsigned>(BitsPerPixel(image.PixelFormat))));
        if (image.Height == frameHeight)
            defaultEntry = i;
    }
    model.listEnabled = true;
    model.keepAlphaEnabled = false;
    model.keepAlpha = false;
    if (!file.Images().empty() &&
        file.Images()[static_cast<std::size_t>(defaultEntry)]->PixelFormat == pf32bit &&
        model.targetFormat == pf32bit) {
        model.makeTransparent = false;
        model.keepAlphaEnabled = true;
        model.keepAlpha = true;
    }
    model.SelectEntry(defaultEntry);
}

void PrepareBmp(ImportModel& model, const PrepareContext& context)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(context.path);
    model.workImage = DecodeBmp(bytes.data(), bytes.size());
    model.makeTransparent = false;
    // Only a 32-bit BMP offers and turns on keeping alpha; a BMP never turns on the key colour.
    model.keepAlphaEnabled = model.keepAlpha = model.workImage.Format() == pf32bit;
    SetSingleEntry(model, "Frame 1");
}

void PreparePng(ImportModel& model, const PrepareContext& context)
{
    PngSource png;
    {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(context.path);
        png.picture = DecodePng(bytes.data(), bytes.size());
    }
    const PngPicture& picture = png.picture;
    model.keepAlphaEnabled = model.keepAlpha = false;
    // Partial alpha is kept only in a true-colour document, and the target then becomes 32-bit.
    // Otherwise any transparency, partial or not, becomes key-colour transparency, and an opaque
    // PNG uses no key.
    if (HasPartialTransparency(picture) && context.DocumentTrueColor()) {
        model.keepAlphaEnabled = model.keepAlpha = true;
        model.makeTransparent = false;
        // The key is still chosen on the alpha path, so it is ready if the user turns keeping
        // alpha off.
        model.transparencyColor = PngTransparentColor(picture);
        model.targetFormat = pf32bit;
    } else if (HasAnyTransparency(picture)) {
        model.makeTransparent = true;
        model.transparencyColor = PngTransparentColor(picture);
    } else {
        model.makeTransparent = false;
    }
    model.source = std::move(png);
    SetSingleEntry(model, "Frame 1");
    model.SelectEntry(0);
}

void PrepareJpeg(ImportModel& model, const PrepareContext& context)
{
    {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(context.path);
        model.workImage = DecodeJpeg(bytes.data(), bytes.size());
    }
    model.keepAlphaEnabled = model.keepAlpha = false;
    model.makeTransparent = false;
    // A JPEG has no transparency. Its bottom-right pixel is offered as the colour to key out
    // should the user turn that on; an empty picture leaves the earlier colour.
    if (!model.workImage.Empty())
        model.transparencyColor =
            model.workImage.Pixel(model.workImage.Width() - 1, model.workImage.Height() - 1);
    SetSingleEntry(model, "Frame 1");
}

void PrepareGif(ImportModel& model, const PrepareContext& context)
{
    GifSource gif;
    gif.animation = std::make_unique<GifAnimation>(LoadGifFile(context.path));
    model.makeTransparent = gif.animation->HasTransparency();
    model.keepAlphaEnabled = model.keepAlpha = false;
    // The key is chosen absent from every palette, so it cannot match any colour a frame shows.
    model.transparencyColor = FindUnusedColor(GifColorsBitmap(*gif.animation));
    model.SetFrameEntries(static_cast<int>(gif.animation->frames.size()));
    model.source = std::move(gif);
    model.SelectEntry(0);
}

void PrepareAvi(ImportModel& model, const PrepareContext& context)
{
    // The model owns the reader before it opens, so a failed open is closed all the same.
    model.source = AviSource{std::make_unique<TKAVIReader>()};
    TKAVIReader& reader = *model.Avi();
    // Open may throw; the reader already belongs to model.source, so it is released with the model
    // either way.
    reader.Open(context.path);
    model.makeTransparent = model.keepAlpha = model.keepAlphaEnabled = false;
    // Frame numbers run from FirstFrame to LastFrame inclusive: 0 to 9 gives ten entries.
    model.SetFrameEntries(reader.LastFrame() - reader.FirstFrame() + 1);
    model.SelectEntry(0);
}

void PreparePsd(ImportModel& model, const PrepareContext& context)
{
    PsdSource psd{std::make_unique<TKExIcon>()};
    psd.image->TransparentColor = model.transparencyColor;
    LoadPsdImage(context.path, *psd.image);
    SetSingleEntry(model, "Frame 0");
    model.makeTransparent = true;
    model.keepAlphaEnabled = model.keepAlpha = false;
    // A 32-bit PSD keeps its alpha only into a 32-bit target; otherwise the model's transparency
    // colour is keyed.
    if (psd.image->GetPixelFormat() == pf32bit && model.targetFormat == pf32bit) {
        model.makeTransparent = false;
        model.keepAlphaEnabled = model.keepAlpha = true;
    }
    model.source = std::move(psd);
    model.SelectEntry(0);
}

// A cursor or an icon file: the source owns the file, the model lists its images.
template <typename Source, typename File>
void PrepareIconFile(ImportModel& model, const PrepareContext& context)
{
    Source source{std::make_unique<File>()};
    // The file loads before it is moved into the model, so a file that fails to load never reaches
    // the model.
    source.file->LoadFromFile(context.path);
    File& file = *source.file;
    // Only the unique_ptr moves, not the object it owns, so the file reference stays valid for
    // PrepareIconLike.
    model.source = std::move(source);
    PrepareIconLike(model, file, context.frameHeight);
}

void PrepareCursor(ImportModel& model, const PrepareContext& context)
{
    PrepareIconFile<CursorSource, TKExCursor>(model, context);
}

void PrepareIcon(ImportModel& model, const PrepareContext& context)
{
    PrepareIconFile<IconSource, TKExIcon>(model, context);
}

void PrepareAni(ImportModel& model, const PrepareContext& context)
{
    AniSource ani{std::make_unique<TKAniCur>()};
    ani.document->LoadFromFile(context.path);
    const TKAniCur& document = *ani.document;
    model.makeTransparent = true;
    model.SetFrameEntries(document.StepCount());
    // Both counts are checked before StepFrame(0) is read. A 32-bit first step keeps its alpha;
    // anything else keys out fuchsia.
    if (document.FrameCount() > 0 && document.StepCount() > 0 &&
        document.StepFrame(0).GetPixelFormat() == pf32bit) {
        model.makeTransparent = false;
        model.keepAlphaEnabled = model.keepAlpha = true;
    } else {
        model.transparencyColor = clFuchsia;
        model.keepAlphaEnabled = model.keepAlpha = false;
    }
    model.source = std::move(ani);
    model.SelectEntry(0);
}

using Preparation = void (*)(ImportModel&, const PrepareContext&);

struct PreparationByExtension
{
    const char* extension;
    Preparation prepare;
};

// Matched against the lower-case extension. A file whose extension is not listed leaves the model
// with no source and no entries.
constexpr PreparationByExtension kPreparations[] = {
    {".bmp", PrepareBmp},  {".png", PreparePng}, {".jpg", PrepareJpeg}, {".jpeg", PrepareJpeg},
    {".gif", PrepareGif},  {".avi", PrepareAvi}, {".psd", PreparePsd},  {".cur", PrepareCursor},
    {".ico", PrepareIcon}, {".ani", PrepareAni},
};

} // namespace

void PrepareImportSource(ImportModel& model, const std::string& path, PixelFormat documentFormat,
                         int frameHeight)
{
    model.caption = Format("Import frame from \"%s\"", FileNameOf(path).c_str());
    // The previous source is released before a new one is prepared, so a failed preparation does
    // not leave the old file in the model.
    model.ReleaseSource();
    model.targetFormat = documentFormat;
    model.entries.clear();
    const std::string ext = LowerExtension(path);
    const PrepareContext context{path, documentFormat, frameHeight};
    for (const PreparationByExtension& entry : kPreparations)
        if (ext == entry.extension) {
            try {
                entry.prepare(model, context);
            }
            catch (const std::bad_alloc&) {
                throw Error(OutOfMemoryMessage("\"" + FileNameOf(path) + "\""));
            }
            break;
        }
    model.SelectAll();
}

namespace {

// One cut of the selection into a frame of the document's size and format; `option` fits it
// when the sizes differ.
std::unique_ptr<TKExIcon> FrameFromCut(const ImportModel& model, Bitmap cut, int frameWidth,
                                       int frameHeight, ResizeOption option)
{
    // The second picture is cut from the same selection: an alpha picture for a 32-bit target, a
    // mask otherwise.
    const PixelFormat target = model.targetFormat;
    Bitmap second = target == pf32bit ? model.CutAlpha(cut) : model.CutMask(cut);
    // The cut is kept beside its colours only where its own palette may serve the frame.
    const bool keepCut = IsPaletted(target) && IsPaletted(cut.Format()) &&
                         cut.GetPalette().size() <= static_cast<std::size_t>(ColorCount(target));
    Bitmap color;
    if (keepCut)
        color = ConvertedTo(cut, pf24bit);
    else {
        color = std::move(cut);
        color.SetFormat(pf24bit);
        // The cut was moved into color, so it is reset to an empty Bitmap rather than left
        // moved-from.
        cut = Bitmap();
    }

    // Without "Set the color as transparent" no colour of the picture may turn into a hole, so
    // the key is one the picture does not use.
    TColor key = model.transparencyColor;
    if (!model.makeTransparent)
        key = FindUnusedColor(color);

    auto frame = std::make_unique<TKExIcon>();
    frame->CursorMode = true;
    frame->SetPixelFormat(target);
    frame->TransparentColor = key;

    if (target == pf32bit) {
        // Fully transparent pixels carry the key, so they are masked as well as see-through.
        for (int y = 0; y < color.Height(); ++y)
            for (int x = 0; x < color.Width(); ++x)
                if (RedOf(second.Pixel(x, y)) == 0)
                    color.SetRaw(x, y, key);
    } else {
        // A set mask pixel is a transparent one, so its colour becomes the key and stays
        // transparent through fitting.
        for (int y = 0; y < color.Height(); ++y)
            for (int x = 0; x < color.Width(); ++x)
                if (second.Raw(x, y))
                    color.SetRaw(x, y, key);
    }

    bool fitted = false;
    // A picture of the frame's exact size is used as cut; any other size goes through the chosen
    // fit.
    if (color.Width() != frameWidth || color.Height() != frameHeight) {
        // Fitting builds a mask from the key colour alone: the cut's one can go first.
        if (target != pf32bit)
            second = Bitmap();
        FitPictureToFrame(color, second, option, frameWidth, frameHeight, target, key);
        fitted = true;
    }

    frame->SetHeight(frameHeight);
    frame->SetWidth(frameWidth);
    if (target == pf32bit) {
        frame->SetPixelFormat(pf32bit);
        // The colours go in as 24-bit with the key named as transparent, beside the alpha picture.
        Bitmap color24 = ConvertedTo(color, pf24bit);
        color24.SetTransparentColor(key);
        frame->FromColorAlpha(color24, second);
    } else if (IsPaletted(target)) {
        Bitmap reduced;
        // The palette comes, in this order, from a picture that fitting left paletted, from the
        // untouched cut's own palette, or else from a new reduction to the target's bit depth that
        // takes the mask into account.
        if (fitted && IsPaletted(color.Format()))
            reduced = color;
        else if (!fitted && keepCut)
            reduced = cut;
        else
            reduced = ReduceBitmapColors(ConvertedTo(color, pf24bit), BitsPerPixel(target), second);
        frame->FromColorMaskPalette(reduced, second, reduced.GetPalette());
    } else {
        frame->FromColorMask(color, second);
    }
    // The default step rate; CutImportedFrames replaces it with the source's own timing where
    // there is one.
    frame->Rate = 10;
    return frame;
}

// The jiffies the source gives its frame `index`, or nothing where it has no timing of its own.
std::optional<std::uint32_t> SourceFrameJiffies(const ImportModel& model, int index)
{
    const auto at = static_cast<std::size_t>(index);
    // A GIF frame without a control extension has no timing of its own. AVI gives every frame the
    // one frame duration, and ANI gives each step its own rate.
    if (const auto* gif = std::get_if<GifSource>(&model.source)) {
        const DecodedGifFrame& frame = gif->animation->frames[at];
        if (frame.hasControl)
            return GifDelayToJiffies(frame.delay);
    } else if (const auto* avi = std::get_if<AviSource>(&model.source)) {
        return AviDurationToJiffies(avi->reader->FrameDuration());
    } else if (const auto* ani = std::get_if<AniSource>(&model.source)) {
        return ani->document->StepRate(index);
    }
    return std::nullopt;
}

} // namespace

std::optional<ResizeOption> ChooseImportResize(ImportModel& model, int frameWidth, int frameHeight,
                                               ResizeSetting& resize,
                                               const ImportCallbacks& callbacks)
{
    // The selection is stored first so its size can be read. No question is asked when the sizes
    // already match, when asking is off, or when there is no callback; the stored option is used
    // then.
    model.StoreSelection();
    const int width = model.SelectionWidth(), height = model.SelectionHeight();
    if ((width == frameWidth && height == frameHeight) || !resize.ask || !callbacks.askResize)
        return resize.option;
    const auto answer = callbacks.askResize(width, height, frameWidth, frameHeight);
    // A cancelled question returns nothing, and the caller builds no frame.
    if (!answer)
        return std::nullopt;
    // "Don't ask again" turns asking off for later imports, which then reuse this option.
    resize.ask = !answer->dontAskAgain;
    resize.option = answer->option;
    return answer->option;
}

std::vector<std::unique_ptr<TKExIcon>> CutImportedFrames(ImportModel& model, int frameWidth,
                                                         int frameHeight, ResizeOption option,
                                                         const ProgressFn& progress)
{
    model.StoreSelection();
    std::vector<std::unique_ptr<TKExIcon>> frames;
    try {
        // With one frame the source is released before cutting, so only the work image stays in
        // memory while the frame is built.
        if (!model.everyFrame) {
            // From here on the work image is all that is read: a large source is let go of
            // first.
            model.ReleaseSource();
            if (progress)
                progress(1, 1);
            frames.push_back(
                FrameFromCut(model, model.TakeSelection(), frameWidth, frameHeight, option));
            return frames;
        }
        const int count = model.SourceFrameCount();
        // The whole animation's size is checked before any frame is cut, so an import that is too
        // large fails before any work is done.
        if (const auto problem = AnimationSizeProblem(count, frameWidth, frameHeight))
            throw Error("The frames cannot be imported: " + *problem + ".");
        // Each source frame is selected in turn and cut with the same stored selection. The source
        // is released only after the last frame.
        for (int i = 0; i < count; ++i) {
            if (progress)
                progress(i + 1, count);
            model.SelectEntry(i);
            auto frame = FrameFromCut(model, model.CutSelection(), frameWidth, frameHeight, option);
            frame->Rate = SourceFrameJiffies(model, i).value_or(frame->Rate);
            frames.push_back(std::move(frame));
        }
        model.ReleaseSource();
        return frames;
    }
    catch (const std::bad_alloc&) {
        // Within the limits, but other programs may hold the memory.
        throw Error(OutOfMemoryMessage("the imported picture"));
    }
}

std::unique_ptr<TKExIcon> BuildImportedFrame(ImportModel& model, int frameWidth, int frameHeight,
                                             ResizeSetting& resize,
                                             const ImportCallbacks& callbacks)
{
    // everyFrame is forced off, so CutImportedFrames returns exactly one frame and front() always
    // exists.
    model.everyFrame = false;
    const std::optional<ResizeOption> option =
        ChooseImportResize(model, frameWidth, frameHeight, resize, callbacks);
    if (!option)
        return nullptr;
    // No progress is reported for a single frame.
    return std::move(CutImportedFrames(model, frameWidth, frameHeight, *option, {}).front());
}

std::unique_ptr<TKExIcon> ImportImageFile(const std::string& path, const TKAniCur& document,
                                          ResizeSetting& resize, const ImportCallbacks& callbacks)
{
    // The first step's frame gives the target format and size, so a document without frames or
    // steps cannot take an import.
    if (document.FrameCount() == 0 || document.StepCount() == 0)
        throw Error(texts::kNoFrameFound);
    const TKExIcon& first = document.StepFrame(0);
    ImportModel model;
    PrepareImportSource(model, path, first.GetPixelFormat(), first.GetHeight());
    // A dialog that returns false cancels with nullptr; without a dialog the prepared defaults are
    // used as they are.
    if (callbacks.runDialog && !callbacks.runDialog(model))
        return nullptr;
    return BuildImportedFrame(model, first.GetWidth(), first.GetHeight(), resize, callbacks);
}

} // namespace quillaby
