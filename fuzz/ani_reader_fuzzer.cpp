// Any bytes into the animated-cursor reader, then through everything a loaded document offers:
// the save path, rendering of every step and the writer.
#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillaby;
    // Read both ways: copied from a stream (files read directly) and in place, as the program
    // reads what it opens, where the frames point into bytes only the document keeps once the
    // stream is gone. Both must give the same document.
    TKAniCur copied;
    bool copiedFailed = false;
    try {
        MemoryStream stream(data, size);
        copied.LoadFromStream(stream);
    }
    catch (const Error&) {
        copiedFailed = true;
    }
    TKAniCur document;
    try {
        ByteBlockStream stream(
            std::make_shared<const std::vector<std::uint8_t>>(data, data + size));
        document.LoadFromStream(stream);
    }
    catch (const Error&) {
        if (!copiedFailed)
            __builtin_trap();
        return 0;
    }
    if (copiedFailed || copied.FrameCount() != document.FrameCount())
        __builtin_trap();
    for (int i = 0; i < document.FrameCount(); ++i)
        if (!(copied.Frames[i]->Image().Data == document.Frames[i]->Image().Data))
            __builtin_trap();
    // The report covers every frame read.
    if (document.LoadReport.FrameSizes.size() != document.Frames.size())
        __builtin_trap();
    for (int frame : document.LoadReport.ErrorFrames)
        if (frame < 0 || frame >= document.FrameCount())
            __builtin_trap();
    // Every step shows a frame the file holds: an error here escapes as a finding.
    for (int step = 0; step < document.StepCount(); ++step) {
        (void)document.StepFrame(step);
        (void)document.StepRate(step);
    }
    try {
        for (const auto& frame : document.Frames) {
            Bitmap32 argb;
            frame->ToBitmap32(argb);
            Bitmap flat;
            frame->AssignTo(flat);
            (void)frame->MaskBitmap();
            (void)frame->GetPalette();
        }
    }
    catch (const Error&) {
    }
    // A document that opened must save: a failure here is a finding.
    auto saved = BuildSavedDocument(document, document.Title, document.Author, 1, 2);
    MemoryStream out;
    saved->SaveToStream(out);
    out.SetPosition(0);
    TKAniCur back;
    back.LoadFromStream(out);
    return 0;
}
