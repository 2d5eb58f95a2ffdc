/*
 * Holds the Edit Frame tab's working frame and brings pictures into it from the clipboard, picture
 * files, the pixel editor or an external editor. Clipboard pictures and non-32-bit bitmaps back
 * from the editor go through SetPicture, which fits them to the frame's size and converts them to
 * its pixel format. 32-bit frames take colour plus alpha, other direct-colour frames take colour
 * keyed by the background, and paletted frames get a mask and a reduced palette. The frame's
 * transparent colour is re-synced from settings.background before previews, copies and editor
 * round trips. Most methods dereference m_frame, so SetFrame must come first.
 */
#include "app/frame_editor.h"

#include "app/picture_import.h"
#include "imaging/drawing/canvas_frame.h"
#include "imaging/frame_access.h"
#include "imaging/median_cut.h"
#include "imaging/rescale.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/stream.h"

#include <filesystem>

namespace quillaby {

FrameEditor::FrameEditor(Prompts& prompts, ProgramOptions& options)
    : m_prompts(prompts), m_options(options)
{
}

void FrameEditor::SetFrame(const TKExIconCursor& frame)
{
    m_frame = CopyFrame(frame);
}

// m_frame is null afterwards: HasFrame turns false, and Frame() or any editing method must wait
// for the next SetFrame.
std::unique_ptr<TKExIcon> FrameEditor::TakeFrame()
{
    return std::move(m_frame);
}

void FrameEditor::KeyWithBackground()
{
    // The dialog may have changed settings.background since the last call, so the key is taken
    // from it each time.
    m_frame->TransparentColor = RgbOnly(settings.background);
}

Bitmap32 FrameEditor::Preview()
{
    KeyWithBackground();
    Bitmap32 argb;
    m_frame->ToBitmap32(argb);
    return argb;
}

TColor FrameEditor::FindTransparentColor()
{
    KeyWithBackground();
    Bitmap drawn;
    m_frame->AssignTo(drawn);
    // The frame was keyed before drawing; it is keyed again after the new colour is chosen, so the
    // frame and the returned setting agree.
    settings.background = FindUnusedColor(drawn);
    KeyWithBackground();
    return settings.background;
}

void FrameEditor::Copy()
{
    KeyWithBackground();
    const Bitmap32 shown = VisibleArgb(*m_frame);
    // The clipboard gets both the picture with its alpha and a version made opaque over the chosen
    // background.
    m_prompts.SetClipboardPicture(shown, OpaqueOver(shown, settings.background));
}

bool FrameEditor::SetPicture(const Bitmap32& picture)
{
    const int width = m_frame->Image().Width;
    const int height = m_frame->GetHeight();
    const PixelFormat format = m_frame->GetPixelFormat();
    const TColor key = RgbOnly(settings.background);

    // Only a picture of another size asks the question; at the frame's size Stretch is passed
    // along.
    ResizeOption option = ResizeOption::Stretch;
    if (picture.Width() != width || picture.Height() != height) {
        const std::optional<ResizeAnswer> answer = AskResizeQuestion(
            m_prompts, &m_options, picture.Width(), picture.Height(), width, height);
        if (!answer)
            return false;
        option = answer->option;
    }

    // Colour over the background (which keys what is transparent) and the alpha as grey. A
    // frame without alpha shows a pixel in its own colour or not at all.
    const int hiddenBelow = format == pf32bit ? 1 : kShownFromAlpha;
    Bitmap color(picture.Width(), picture.Height(), pf24bit);
    Bitmap alpha(picture.Width(), picture.Height(), pf24bit);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Color32 c = picture.Pixel(x, y);
            const int a = AlphaOf32(c);
            // For a 32-bit frame only alpha 0 becomes the key; for other formats any alpha below
            // kShownFromAlpha does, so alpha 0 always turns into the key colour.
            color.SetPixel(x, y, a < hiddenBelow ? key : ColorOf32(c));
            alpha.SetPixel(x, y, MakeColor(a, a, a));
        }
    color.SetTransparent(true);
    color.SetTransparentColor(key);
    // Only a 32-bit frame hands the grey alpha to the fitting; other formats pass an empty bitmap,
    // which for paletted frames becomes the mask below.
    Bitmap maskOrAlpha = format == pf32bit ? alpha : Bitmap();
    FitPictureToFrame(color, maskOrAlpha, option, width, height, format, key);

    if (format == pf32bit) {
        m_frame->FromColorAlpha(color, maskOrAlpha);
        return true;
    }
    // Non-32-bit frames are keyed with the background first, because the key pixels written above
    // stand for transparency.
    KeyWithBackground();
    if (!IsPaletted(format)) {
        m_frame->FromGraphic(color);
        return true;
    }
    // The mask is taken before the colours are reduced: a reduced palette need not hold the key
    // as it was, and the key takes no share of it.
    Bitmap mask = std::move(maskOrAlpha);
    // When fitting left no mask, one is built from the colours: a pixel equal to the key becomes
    // white, any other pixel black.
    if (mask.Empty()) {
        mask = Bitmap(color.Width(), color.Height(), pf24bit);
        for (int y = 0; y < color.Height(); ++y)
            for (int x = 0; x < color.Width(); ++x)
                mask.SetRaw(x, y, color.Pixel(x, y) == key ? clWhite : clBlack);
    }
    // A picture that is already paletted is used as it is; otherwise its colours are reduced to
    // the frame's bit depth with the mask, and the reduced bitmap's palette becomes the frame's.
    const Bitmap reduced =
        IsPaletted(color.Format()) ? color : ReduceBitmapColors(color, BitsPerPixel(format), mask);
    m_frame->FromColorMaskPalette(reduced, mask, reduced.GetPalette());
    return true;
}

bool FrameEditor::Paste()
{
    const std::optional<Bitmap32> picture = m_prompts.ClipboardPicture();
    // A missing or empty clipboard picture raises an error; false is kept for a cancelled resize
    // question.
    if (!picture || picture->Empty())
        throw Error(texts::kClipboardNotBitmap);
    return SetPicture(*picture);
}

bool FrameEditor::ImportPicture(const std::string& path)
{
    const std::unique_ptr<TKExIcon> picture =
        ImportPictureLike(m_prompts, &m_options, path, *m_frame);
    if (!picture)
        return false;
    // A frame with fewer than two images is replaced outright by the imported one; otherwise only
    // its current image is swapped, so the other sizes stay.
    if (m_frame->ImageCount() < 2) {
        SetFrame(*picture);
        return true;
    }
    m_frame->SetImage(m_frame->ImageIndex(),
                      picture->Images()[static_cast<std::size_t>(picture->ImageIndex())]);
    return true;
}

void FrameEditor::StoreCanvas(const drawing::CanvasImage& image)
{
    drawing::StoreCanvasInFrame(image, *m_frame);
}

void FrameEditor::WriteForEditor(const std::string& path)
{
    KeyWithBackground();
    // The lowered extension decides the format: ".png" goes through the PNG helpers, and any other
    // name is written as BMP.
    if (LowerExtension(path) == ".png") {
        if (m_frame->GetPixelFormat() != pf32bit)
            settings.includeAlpha = false; // the tab's hidden option, unticked as the export does
        SaveEditedFrameAsPng(*m_frame, settings, path);
        return;
    }
    SafeFileWriter writer(path);
    writer.Out().WriteBytes(EncodeBmp(EditedFrameBitmap(*m_frame, settings.background)));
    writer.Commit();
}

void FrameEditor::ReadFromEditor(const std::string& path)
{
    KeyWithBackground();
    if (LowerExtension(path) == ".png") {
        LoadEditedFrameFromPng(*m_frame, path);
        return;
    }
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    const Bitmap bitmap = DecodeBmp(bytes.data(), bytes.size());
    // A 32-bit bitmap is taken pixel for pixel without a resize question; other depths are
    // converted to 32 bits and go through SetPicture, which fits them to the frame.
    if (bitmap.Format() == pf32bit) {
        m_frame->FromBitmap32(ToBitmap32(bitmap));
        return;
    }
    // A cancelled resize question keeps the frame as it was.
    SetPicture(ToBitmap32(ConvertedTo(bitmap, pf32bit)));
}

bool FrameEditor::EditImage(const std::string& temporaryFolder)
{
    const std::string path =
        UnusedFileName(temporaryFolder, "quillaby-frame-", m_options.editAsPng ? ".png" : ".bmp");
    // Cleanup is declared before the file is written, so it is in scope for every exit, including
    // a throw from WriteForEditor.
    RemoveOnExit cleanup{path};
    WriteForEditor(path);
    if (m_options.useDefaultEditor)
        m_prompts.OpenWithDefaultApplication(path);
    else
        m_prompts.StartProgram(EditorArguments(m_options.editorCommand, path));
    // Declining leaves the frame untouched and returns false without reading the file back.
    if (!m_prompts.Confirm(texts::kEditorConfirm))
        return false;
    // The copy lets a failed read restore the frame and rethrow the same exception, so a bad file
    // never leaves a half-loaded frame.
    const std::unique_ptr<TKExIcon> before = CopyFrame(*m_frame);
    try {
        ReadFromEditor(path);
    }
    catch (...) {
        m_frame->Assign(*before);
        throw;
    }
    return true;
}

} // namespace quillaby
