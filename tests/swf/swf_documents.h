#pragma once

// Documents built in code the way the application builds them (frames added, packed, written
// as an .ani and read back), and movies exported from them and walked.

#include "document/ani_cursor.h"
#include "export/swf/swf_export.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "swf_walker.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillaby::swftest {

// A frame of the given format drawn from a 24-bit picture; pixels of the picture's transparent
// colour become transparent.
std::unique_ptr<TKExIcon> FrameFromPicture(PixelFormat format, const Bitmap& picture,
                                           std::uint32_t rate, const Palette* palette = nullptr);
// A 32-bit frame with the picture's alpha.
std::unique_ptr<TKExIcon> FrameFromArgb(const Bitmap32& picture, std::uint32_t rate);

// A picture whose colour at each pixel comes from `colorAt`, with `key` as its transparent colour.
Bitmap Picture(int width, int height, TColor key, const std::function<TColor(int, int)>& colorAt);

// Adds the frames, packs, writes the document as an .ani and reads it back.
std::unique_ptr<TKAniCur> SavedDocument(std::vector<std::unique_ptr<TKExIcon>> frames);
std::unique_ptr<TKAniCur> SavedDocument(std::unique_ptr<TKExIcon> frame);

struct ExportedMovie
{
    std::vector<std::uint8_t> bytes;
    SwfMovie movie;
};
// Exports and walks the result, so every movie a test makes is checked for well-formedness.
ExportedMovie ExportAndWalk(const TKAniCur& document, const SwfExportOptions& options,
                            const ProgressFn& progress = nullptr);

// The tags of each movie frame, ShowFrames left out, as Describe gives them.
std::vector<std::vector<std::string>> Timeline(const SwfMovie& movie);
std::vector<SwfBitmap> Bitmaps(const SwfMovie& movie);

} // namespace quillaby::swftest
