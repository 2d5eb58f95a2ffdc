#include "import/image_import.h"

#include "imaging/median_cut.h"
#include "import/psd_reader.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/jpeg_codec.h"
#include "platform/stream.h"

#include <algorithm>

namespace quillaby {
namespace {

bool HasPartialTransparency(const PngPicture& png)
{
    if (png.colorType == kPngGrayAlpha || png.colorType == kPngRgba)
        return true;
    for (Color32 c : png.pixels.Pixels())
        if (AlphaOf32(c) != 0 && AlphaOf32(c) != 255)
            return true;
    return false;
}

bool HasAnyTransparency(const PngPicture& png)
{
    for (Color32 c : png.pixels.Pixels())
        if (AlphaOf32(c) != 255)
            return true;
    return false;
}

// The colour that stands for transparency in a PNG: the single transparent colour where it has
// one, otherwise a colour the picture does not use.
TColor PngTransparentColor(const PngPicture& png)
{
    if (png.colorType == kPngRgb || png.colorType == kPngGray)
        for (Color32 c : png.pixels.Pixels())
            if (AlphaOf32(c) == 0)
                return ColorOf32(c);
    const Bitmap32& p = png.pixels;
    Bitmap colors(p.Width(), p.Height(), pf24bit);
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            colors.SetRaw(x, y, ColorOf32(p.Pixel(x, y)));
    return FindUnusedColor(colors);
}

void SetSingleEntry(ImportModel& model, const char* entry)
{
    model.entries = {entry};
    model.listEnabled = false;
}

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

} // namespace

void PrepareImportSource(ImportModel& model, const std::string& path, PixelFormat documentFormat,
                         int frameHeight)
{
    model.caption = Format("Import frame from \"%s\"", FileNameOf(path).c_str());
    model.sourceKind = SourceKind::Picture;
    model.targetFormat = documentFormat;
    model.entries.clear();
    const std::string ext = LowerExtension(path);
    const bool documentTrueColor = documentFormat == pf24bit || documentFormat == pf32bit;

    if (ext == ".bmp") {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        model.workImage = DecodeBmp(bytes.data(), bytes.size());
        model.makeTransparent = false;
        model.keepAlphaEnabled = model.keepAlpha = model.workImage.Format() == pf32bit;
        SetSingleEntry(model, "Frame 1");
    }
    else if (ext == ".png") {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        model.png = DecodePng(bytes.data(), bytes.size());
        model.sourceKind = SourceKind::Png;
        model.keepAlphaEnabled = model.keepAlpha = false;
        if (HasPartialTransparency(*model.png) && documentTrueColor) {
            model.keepAlphaEnabled = model.keepAlpha = true;
            model.makeTransparent = false;
            model.transparencyColor = PngTransparentColor(*model.png);
            model.targetFormat = pf32bit;
        }
        else if (HasAnyTransparency(*model.png)) {
            model.makeTransparent = true;
            model.transparencyColor = PngTransparentColor(*model.png);
        }
        else {
            model.makeTransparent = false;
        }
        SetSingleEntry(model, "Frame 1");
        model.SelectEntry(0);
    }
    else if (ext == ".jpg" || ext == ".jpeg") {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        model.workImage = DecodeJpeg(bytes.data(), bytes.size());
        model.keepAlphaEnabled = model.keepAlpha = false;
        model.makeTransparent = false;
        if (!model.workImage.Empty())
            model.transparencyColor =
                model.workImage.Pixel(model.workImage.Width() - 1, model.workImage.Height() - 1);
        SetSingleEntry(model, "Frame 1");
    }
    else if (ext == ".gif") {
        model.gif = LoadGifFile(path);
        model.makeTransparent = model.gif->HasTransparency();
        model.sourceKind = SourceKind::Gif;
        model.keepAlphaEnabled = model.keepAlpha = false;
        model.transparencyColor = FindUnusedColor(GifColorsBitmap(*model.gif));
        for (std::size_t k = 1; k <= model.gif->frames.size(); ++k)
            model.entries.push_back("Frame " + std::to_string(k));
        model.listEnabled = true;
        model.SelectEntry(0);
    }
    else if (ext == ".avi") {
        model.aviReader = std::make_unique<TKAVIReader>();
        model.aviReader->Open(path);
        model.sourceKind = SourceKind::Avi;
        model.makeTransparent = model.keepAlpha = model.keepAlphaEnabled = false;
        for (int k = model.aviReader->FirstFrame() + 1; k <= model.aviReader->LastFrame() + 1; ++k)
            model.entries.push_back("Frame " + std::to_string(k));
        model.listEnabled = true;
        model.SelectEntry(0);
    }
    else if (ext == ".psd") {
        model.psdImage = std::make_unique<TKExIcon>();
        model.psdImage->TransparentColor = model.transparencyColor;
        LoadPsdImage(path, *model.psdImage);
        model.sourceKind = SourceKind::Psd;
        SetSingleEntry(model, "Frame 0");
        model.makeTransparent = true;
        model.keepAlphaEnabled = model.keepAlpha = false;
        if (model.psdImage->GetPixelFormat() == pf32bit && model.targetFormat == pf32bit) {
            model.makeTransparent = false;
            model.keepAlphaEnabled = model.keepAlpha = true;
        }
        model.SelectEntry(0);
    }
    else if (ext == ".cur") {
        model.cursorFile = std::make_unique<TKExCursor>();
        model.cursorFile->LoadFromFile(path);
        model.sourceKind = SourceKind::Cursor;
        PrepareIconLike(model, *model.cursorFile, frameHeight);
    }
    else if (ext == ".ico") {
        model.iconFile = std::make_unique<TKExIcon>();
        model.iconFile->LoadFromFile(path);
        model.sourceKind = SourceKind::Icon;
        PrepareIconLike(model, *model.iconFile, frameHeight);
    }
    else if (ext == ".ani") {
        model.aniSource = std::make_unique<TKAniCur>();
        model.aniSource->LoadFromFile(path);
        model.sourceKind = SourceKind::Ani;
        model.makeTransparent = true;
        for (int k = 1; k <= model.aniSource->StepCount(); ++k)
            model.entries.push_back("Frame " + std::to_string(k));
        model.listEnabled = true;
        if (model.aniSource->FrameCount() > 0 && model.aniSource->StepCount() > 0 &&
            model.aniSource->StepFrame(0).GetPixelFormat() == pf32bit) {
            model.makeTransparent = false;
            model.keepAlphaEnabled = model.keepAlpha = true;
        }
        else {
            model.transparencyColor = clFuchsia;
            model.keepAlphaEnabled = model.keepAlpha = false;
        }
        model.SelectEntry(0);
    }
    model.SelectAll();
}

std::unique_ptr<TKExIcon> BuildImportedFrame(ImportModel& model, int frameWidth, int frameHeight,
                                             ResizeSetting& resize, const ImportCallbacks& callbacks)
{
    model.StoreSelection();
    const PixelFormat target = model.targetFormat;
    const Bitmap cut = model.CutSelection();
    Bitmap color = ConvertedTo(cut, pf24bit);

    // Without "Set the color as transparent" no colour of the picture may turn into a hole, so
    // the key is one the picture does not use.
    TColor key = model.transparencyColor;
    if (!model.makeTransparent)
        key = FindUnusedColor(color);

    auto frame = std::make_unique<TKExIcon>();
    frame->CursorMode = true;
    frame->SetPixelFormat(target);
    frame->TransparentColor = key;

    Bitmap second;
    if (target == pf32bit) {
        second = model.CutAlpha(cut);
        // Fully transparent pixels carry the key, so they are masked as well as see-through.
        for (int y = 0; y < color.Height(); ++y)
            for (int x = 0; x < color.Width(); ++x)
                if (RedOf(second.Pixel(x, y)) == 0)
                    color.SetRaw(x, y, key);
    }
    else {
        second = model.CutMask(cut);
        for (int y = 0; y < color.Height(); ++y)
            for (int x = 0; x < color.Width(); ++x)
                if (second.Raw(x, y))
                    color.SetRaw(x, y, key);
    }

    bool fitted = false;
    if (color.Width() != frameWidth || color.Height() != frameHeight) {
        ResizeOption option = resize.option;
        if (resize.ask && callbacks.askResize) {
            const auto answer = callbacks.askResize(color.Width(), color.Height(), frameWidth, frameHeight);
            if (!answer)
                return nullptr;
            option = answer->option;
            resize.ask = !answer->dontAskAgain;
            resize.option = option;
        }
        FitPictureToFrame(color, second, option, frameWidth, frameHeight, target, key);
        fitted = true;
    }

    frame->SetHeight(frameHeight);
    frame->SetWidth(frameWidth);
    if (target == pf32bit) {
        frame->SetPixelFormat(pf32bit);
        Bitmap color24 = ConvertedTo(color, pf24bit);
        color24.SetTransparentColor(key);
        frame->FromColorAlpha(color24, second);
    }
    else if (IsPaletted(target)) {
        Bitmap reduced;
        if (fitted && IsPaletted(color.Format()))
            reduced = color;
        else if (!fitted && IsPaletted(cut.Format()) &&
                 cut.GetPalette().size() <= static_cast<std::size_t>(ColorCount(target)))
            reduced = cut;
        else
            reduced = ReduceBitmapColors(ConvertedTo(color, pf24bit), BitsPerPixel(target), second);
        frame->FromColorMaskPalette(reduced, second, reduced.GetPalette());
    }
    else {
        frame->FromColorMask(color, second);
    }
    frame->Rate = 10;
    return frame;
}

std::unique_ptr<TKExIcon> ImportImageFile(const std::string& path, const TKAniCur& document,
                                          ResizeSetting& resize, const ImportCallbacks& callbacks)
{
    if (document.FrameCount() == 0 || document.StepCount() == 0)
        throw Error("No frame was found in this animated cursor or this is not a valid one.");
    TKExIcon& first = document.StepFrame(0);
    ImportModel model;
    PrepareImportSource(model, path, first.GetPixelFormat(), first.GetHeight());
    if (callbacks.runDialog && !callbacks.runDialog(model))
        return nullptr;
    auto frame = BuildImportedFrame(model, first.GetWidth(), first.GetHeight(), resize, callbacks);
    if (model.aviReader) {
        try {
            model.aviReader->Close();
        }
        catch (const Error&) {
        }
    }
    return frame;
}

} // namespace quillaby
