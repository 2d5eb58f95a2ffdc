#pragma once

#include "app/image_editor.h"
#include "app/preview_player.h"
#include "app/prompts.h"
#include "imaging/drawing/pixel_editor.h"
#include "platform/bitmap32.h"

#include <optional>
#include <vector>

namespace quillaby {

class TKAniCur;
class FrameEditor;

// What the pixel editor shows around the frame it draws: every step as shown, for the onion
// skin and the live preview, with their lengths in jiffies, and the document's hotspot.
struct DrawingContext
{
    std::vector<Bitmap32> steps;
    std::vector<int> rates;
    int current = 0;
    drawing::Point hotspot;
};

// Each step shows the image `image` chooses (its first when unset), so the onion skin lies
// under a picture of its own size.
DrawingContext DrawingContextOf(const TKAniCur& document, int step, drawing::Point hotspot,
                                const ImageChoice& image = {});

// The steps the onion skin shows under `current`, nearest first: up to `count` (1 to 3) before
// it and after it, without running past the ends.
struct OnionSteps
{
    std::vector<int> before;
    std::vector<int> after;
};
OnionSteps OnionStepsOf(int current, int count, int stepCount);

// The pixel editor's one showing: the editor on the frame, the caption and the Next and
// Previous buttons as the Edit Frame page has them, and what lies around the frame.
struct DrawFrameRequest
{
    drawing::PixelEditor editor;
    EditFrameView view;
    DrawingContext context;
    // What the paste's resize question follows; null asks every time.
    ProgramOptions* options = nullptr;
};

// Paste in the pixel editor: the clipboard's picture floats as the selection; one larger than
// the frame first gets the resize question the Edit Frame page asks. False when nothing was
// pasted (no picture, question cancelled).
bool PasteIntoDrawing(drawing::PixelEditor& editor, Prompts& prompts, ProgramOptions* options);

// The Edit Frame page's "&Draw...": its working frame into a pixel editor, and the finished
// picture (and a moved hotspot) back into it.
drawing::PixelEditor DrawingOf(const FrameEditor& editor, drawing::Point hotspot);
void StoreDrawing(FrameEditor& editor, const drawing::PixelEditor& drawing);

} // namespace quillaby
