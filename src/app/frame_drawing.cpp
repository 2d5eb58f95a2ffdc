/*
 * Prepares what the pixel editor needs around one frame and moves pictures between the Edit Frame
 * page's working frame and that editor. Each step of the document is rendered once, with its rate,
 * for the onion skin and preview, and the neighbours to layer under the current step are picked by
 * index. A frame goes into a PixelEditor and comes back only when the drawing was modified.
 * Clipboard pictures that need fitting pass through the shared resize question first.
 */
#include "app/frame_drawing.h"

#include "app/frame_editor.h"
#include "app/picture_import.h"
#include "document/ani_cursor.h"
#include "imaging/drawing/canvas_frame.h"

#include <algorithm>

namespace quillaby {

DrawingContext DrawingContextOf(const TKAniCur& document, int step, drawing::Point hotspot,
                                const ImageChoice& image)
{
    DrawingContext context;
    context.current = step;
    context.hotspot = hotspot;
    for (int i = 0; i < document.StepCount(); ++i) {
        const TKExIcon& frame = document.StepFrame(i);
        // Only an index from 1 to ImageCount()-1 selects a particular image; 0 (also the result
        // without a chooser) and any index out of range fall back to the frame's own
        // ToVisibleBitmap32.
        const int index = image ? image(frame) : 0;
        Bitmap32 shown;
        if (index > 0 && index < frame.ImageCount())
            TKExIconCursor::ToVisibleBitmap32(*frame.Images()[static_cast<std::size_t>(index)],
                                              shown);
        else
            frame.ToVisibleBitmap32(shown);
        context.steps.push_back(std::move(shown));
        // Steps and rates are pushed together, so index i in both vectors always describes step i.
        context.rates.push_back(static_cast<int>(document.StepRate(i)));
    }
    return context;
}

OnionSteps OnionStepsOf(int current, int count, int stepCount)
{
    OnionSteps steps;
    // The clamp keeps 1 to 3 neighbours; e.g. current 1, count 5, stepCount 4 gives before {0} and
    // after {2, 3}, since index -1 and index 4 are skipped.
    count = std::clamp(count, 1, 3);
    for (int i = 1; i <= count; ++i) {
        if (current - i >= 0)
            steps.before.push_back(current - i);
        if (current + i < stepCount)
            steps.after.push_back(current + i);
    }
    return steps;
}

bool PasteIntoDrawing(drawing::PixelEditor& editor, Prompts& prompts, ProgramOptions* options)
{
    const std::optional<Bitmap32> picture = prompts.ClipboardPicture();
    if (!picture || picture->Empty())
        throw Error(texts::kClipboardNotBitmap);
    // A picture that needs no fitting is pasted without asking anything.
    if (!editor.PasteNeedsFitting(*picture)) {
        editor.Paste(*picture);
        return true;
    }
    const int width = editor.Image().Width(), height = editor.Image().Height();
    const std::optional<ResizeAnswer> answer =
        AskResizeQuestion(prompts, options, picture->Width(), picture->Height(), width, height);
    if (!answer)
        return false;
    // FitToFrame brings the picture to the editor's current image size by the chosen option before
    // it floats as the selection.
    editor.Paste(drawing::FitToFrame(*picture, width, height, answer->option));
    return true;
}

drawing::PixelEditor DrawingOf(const FrameEditor& editor, drawing::Point hotspot)
{
    // A hotspot moved in an earlier drawing session takes precedence over the one passed in.
    return drawing::PixelEditor(drawing::CanvasFromFrame(editor.Frame()),
                                editor.movedHotspot.value_or(hotspot));
}

void StoreDrawing(FrameEditor& editor, const drawing::PixelEditor& drawing)
{
    // An untouched drawing leaves both the frame and movedHotspot as they were.
    if (!drawing.Modified())
        return;
    editor.StoreCanvas(drawing.Result());
    editor.movedHotspot = drawing.Hotspot();
}

} // namespace quillaby
