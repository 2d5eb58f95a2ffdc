#pragma once

#include "document/ex_icon.h"
#include "platform/bitmap.h"

#include <string>

namespace quillaby {

class MemoryStream;

// Writes an 8-bit RGB Photoshop document (version 1) from a colour picture and a transparency
// picture of the same size: optionally one layer with a transparency channel, and the
// composite image, with an alpha plane when asked.
class TKPSDWriter
{
public:
    TKPSDWriter();

    Bitmap Image;        // the colour picture
    Bitmap Transparency; // opacity in each pixel's red: 255 opaque, 0 transparent
    bool HasAlphaChannel = false;
    bool WithLayer = false;

    // Writes the whole file at the stream's position and rewinds the stream.
    void WritePsd(MemoryStream& stream) const;
};

// One layer with its transparency channel plus the composite; a 32-bit frame's composite also
// carries its alpha. Written through a temporary file renamed over `fileName`.
void SaveFrameAsPsd(const TKExIconCursor& frame, const std::string& fileName);
// The same drawn over `key` instead of the frame's own key colour.
void SaveFrameAsPsd(const TKExIconCursor& frame, TColor key, const std::string& fileName);

} // namespace quillaby
