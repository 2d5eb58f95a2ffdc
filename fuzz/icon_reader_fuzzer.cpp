// Any bytes into the icon loader, the cursor loader and the frame decoder, then every way a
// picture is read out and written back.
#include "document/ex_icon.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <cstdint>

namespace {

// Tries every way of reading out each picture a loaded frame holds, up to its first eight, then
// writes the whole frame back. A read or write that raises Error is dropped, so only a crash or a
// sanitizer finding ends the run.
void Exercise(quillaby::TKExIconCursor& frame)
{
    using namespace quillaby;
    // The cap of eight bounds the time one input can take, however many images it claims to hold.
    for (int i = 0; i < frame.ImageCount() && i < 8; ++i) {
        frame.SetImageIndex(i);
        try {
            Bitmap32 argb;
            frame.ToBitmap32(argb);
            Bitmap flat;
            frame.AssignTo(flat);
            (void)frame.FlatBitmap();
            (void)frame.MaskBitmap();
            (void)frame.AlphaBitmap8(false);
            (void)frame.GetPalette();
        }
        catch (const Error&) {
        }
    }
    // The save runs once, after the loop, with whatever image index the loop left set.
    try {
        MemoryStream out;
        frame.SaveToStream(out);
    }
    catch (const Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillaby;
    {
        // Each of the three readers gets a fresh stream over the same bytes, so one reader's
        // position or failure never reaches the next.
        MemoryStream stream(data, size);
        TKExIcon icon;
        try {
            icon.LoadFromStream(stream);
            Exercise(icon);
        }
        catch (const Error&) {
        }
    }
    {
        MemoryStream stream(data, size);
        TKExCursor cursor;
        try {
            cursor.LoadFromCursorStream(stream);
            Exercise(cursor);
            // Only the cursor loader's result is also written back in its own cursor format.
            MemoryStream out;
            cursor.SaveToCursorStream(out);
        }
        catch (const Error&) {
        }
    }
    {
        MemoryStream stream(data, size);
        TKExIcon frame;
        try {
            frame.LoadFrameFromStream(stream);
            Exercise(frame);
        }
        catch (const Error&) {
        }
    }
    return 0;
}
