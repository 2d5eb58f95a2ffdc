#pragma once

#include "app/image_editor.h"
#include "app/prompts.h"
#include "document/ex_icon.h"
#include "export/frame_export.h"
#include "imaging/drawing/canvas_image.h"
#include "platform/bitmap32.h"

#include <memory>
#include <optional>
#include <string>

namespace quillaby {

struct DrawingContext;

namespace texts {
inline constexpr const char* kClipboardNotBitmap =
    "Invalid format in clipboard: only a bitmap compatible format is accepted.";
inline constexpr const char* kEditorConfirm =
    "The frame has been saved to a temporary bitmap file and your image editor (set in the "
    "Quillaby Program Options) has been opened to let you edit this bitmap file.\r\nSave your "
    "changes back to the same file and click OK to let Quillaby update the frame using the new "
    "saved bitmap.";
} // namespace texts

// The Edit Frame tab without its widgets: the frame being edited and what the tab's buttons do
// to it. The dialog shows `Preview()` and fills the settings; the Frames page's edit command
// puts a step's frame in and takes the edited one out.
class FrameEditor
{
public:
    FrameEditor(Prompts& prompts, ProgramOptions& options);

    // "Background Color (useful for transparency):" and the hidden alpha option.
    EditedFrameSettings settings;
    // "Frame Timing:" in jiffies.
    int timing = 0;
    // What the pixel editor shows around the frame; null for a frame outside a document.
    std::shared_ptr<const DrawingContext> drawingContext;
    // Where the pixel editor put the hotspot; committed with the frame.
    std::optional<drawing::Point> movedHotspot;
    // The pixel editor left for the next or previous step: the page that opens there opens the
    // editor again, so moving through the frames stays inside it.
    bool drawOnOpen = false;

    void SetFrame(const TKExIconCursor& frame);
    bool HasFrame() const { return m_frame != nullptr; }
    const TKExIcon& Frame() const { return *m_frame; }
    std::unique_ptr<TKExIcon> TakeFrame();
    // The Program Options the editor asks its questions by.
    ProgramOptions& Options() const { return m_options; }

    // The working frame over the chosen background, as the preview draws it.
    Bitmap32 Preview();
    // Picks a background colour the frame does not use and makes it the chosen one.
    TColor FindTransparentColor();
    // "&Copy...": the frame's picture onto the clipboard.
    void Copy();
    // "&Paste": the clipboard's picture into the frame, fitted to its size; false when nothing
    // changed (no picture, resize question cancelled).
    bool Paste();
    // "&Edit image...": the frame through the external editor and back; false when nothing
    // changed. The temporary file is gone afterwards on every path.
    bool EditImage(const std::string& temporaryFolder);

    // "&Import...": a picture file through the Import Picture page into the current image, in
    // its size and format, keeping its hotspot; the frame's other sizes stay. False when the
    // user cancelled.
    bool ImportPicture(const std::string& path);

    // The pixel editor's picture into the frame, pixel for pixel.
    void StoreCanvas(const drawing::CanvasImage& image);

    // The picture as a file for the editor, and back (".png" or ".bmp" by the name).
    void WriteForEditor(const std::string& path);
    void ReadFromEditor(const std::string& path);

private:
    void KeyWithBackground();
    // Puts a picture of any size into the frame: fitted (asking how, when it may) and reduced
    // to the frame's format. False when the user cancelled.
    bool SetPicture(const Bitmap32& picture);

    Prompts& m_prompts;
    ProgramOptions& m_options;
    std::unique_ptr<TKExIcon> m_frame;
};

} // namespace quillaby
