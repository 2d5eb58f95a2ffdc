#pragma once

#include "document/ani_cursor.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillaby {

// What a whole-document change writes besides the frames: the Properties page's texts and the
// hotspot, which sets every frame's only when it differs from the document's. One struct, so
// the two texts and the two coordinates cannot be passed swapped.
struct DocumentProperties
{
    std::string title;
    std::string author;
    std::uint16_t hotspotX = 0;
    std::uint16_t hotspotY = 0;

    // The document's own texts and the hotspot of its first frame.
    static DocumentProperties Of(const TKAniCur& document);

    friend bool operator==(const DocumentProperties&, const DocumentProperties&) = default;
};

// A key colour for a whole-document change: a colour that no visible pixel of any frame has,
// so no picture pixel can turn transparent when frames are rendered over it and read back.
TColor FindUnusedDocumentColor(const TKAniCur& document);

// Builds a new packed document step by step and image by image: `change` gets the step's number
// and a frame holding one image of the step's frame, keyed with `key`, and returns that image's
// new frame (or null to give up: the result is then null). A step's new frame holds the new
// images in the order of the old ones and keeps its length and current image. The source
// document is not changed. Steps that show the same stored frame and that `kindOf` puts in the
// same kind (all of them, without it) are changed once and share the new pictures, so a long
// sequence over one frame holds one changed copy, not one a step.
using ImageChange =
    std::function<std::unique_ptr<TKExIcon>(int step, std::unique_ptr<TKExIcon> keyedImage)>;
using ChangeKind = std::function<int(int step)>;
std::unique_ptr<TKAniCur> RebuildDocument(const TKAniCur& document,
                                          const DocumentProperties& properties, TColor key,
                                          const ImageChange& change, const ProgressFn& progress,
                                          const ChangeKind& kindOf = nullptr);

} // namespace quillaby
