#pragma once

#include "document/ani_cursor.h"
#include "import/import_callbacks.h"
#include "import/import_model.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// An import in its two halves, for a caller that asks its questions on another thread than the
// one doing the work. First the resize question, asked when the selection's size differs from
// the frame's (nothing when the user cancels it); then the cut: one frame, or with "Import every
// frame" one per source frame with the source's own timing, reporting a step per frame. The cut
// is the last thing done with the model.
std::optional<ResizeOption> ChooseImportResize(ImportModel& model, int frameWidth, int frameHeight,
                                               ResizeSetting& resize,
                                               const ImportCallbacks& callbacks);
std::vector<std::unique_ptr<TKExIcon>> CutImportedFrames(ImportModel& model, int frameWidth,
                                                         int frameHeight, ResizeOption option,
                                                         const ProgressFn& progress);

// One file into one frame for `document`: prepare, let the user choose, build. Nothing when the
// user cancels; errors are raised.
std::unique_ptr<TKExIcon> ImportImageFile(const std::string& path, const TKAniCur& document,
                                          ResizeSetting& resize, const ImportCallbacks& callbacks);

} // namespace quillaby
