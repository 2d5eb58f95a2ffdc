#pragma once

#include "document/ani_cursor.h"
#include "import/import_callbacks.h"
#include "import/import_model.h"

#include <memory>
#include <string>

namespace quillaby {

// Prepares the model for one picture file of any supported kind (by its extension), as the
// Import Picture tab opens on it: source, entries, transparency settings, the default entry
// rendered and the whole picture selected. `documentFormat` and `frameHeight` are those of the
// current document's first step.
void PrepareImportSource(ImportModel& model, const std::string& path, PixelFormat documentFormat,
                         int frameHeight);

// Turns the model's selection into one frame of the document's size and colour format (the
// resize question is asked when the sizes differ). Nothing when the user cancels the resize.
// Building is the last thing done with the model: its source and work image are let go of on
// the way, so a large picture is not held twice.
std::unique_ptr<TKExIcon> BuildImportedFrame(ImportModel& model, int frameWidth, int frameHeight,
                                             ResizeSetting& resize,
                                             const ImportCallbacks& callbacks);

// One file into one frame for `document`: prepare, let the user choose, build. Nothing when the
// user cancels; errors are raised.
std::unique_ptr<TKExIcon> ImportImageFile(const std::string& path, const TKAniCur& document,
                                          ResizeSetting& resize, const ImportCallbacks& callbacks);

} // namespace quillaby
