// Any bytes into the animated-cursor reader, then through everything a loaded document offers:
// the save path, rendering of every step and the writer.
#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillaby;
    MemoryStream stream(data, size);
    TKAniCur document;
    try {
        document.LoadFromStream(stream);
    }
    catch (const Error&) {
        return 0;
    }
    try {
        for (int step = 0; step < document.StepCount() && step < 64; ++step) {
            TKExIcon& frame = document.StepFrame(step);
            Bitmap32 argb;
            frame.ToBitmap32(argb);
            Bitmap flat;
            frame.AssignTo(flat);
            (void)frame.MaskBitmap();
            (void)frame.GetPalette();
        }
        if (document.FrameCount() > 0 && document.StepCount() <= 64) {
            auto saved = BuildSavedDocument(document, document.Title, document.Author, 1, 2);
            MemoryStream out;
            saved->SaveToStream(out);
            out.SetPosition(0);
            TKAniCur back;
            back.LoadFromStream(out);
        }
    }
    catch (const Error&) {
    }
    return 0;
}
