#pragma once

#include "app/document_session.h"
#include "export/export_driver.h"
#include "export/frame_export.h"
#include "imaging/color_depth.h"
#include "imaging/frame_operations.h"
#include "imaging/frame_resize.h"

#include <optional>
#include <set>
#include <string>

namespace quillaby {

// Commands on the whole document, filled in by the Modify dialogs, the operations menu, the
// export page or the command line. Each builds a new document from the session's one, with the
// editing copy's texts and hotspot, and commits it as one undo step; it raises its errors and
// changes nothing when it fails.

// A choice that does not fit the document (a step or an image that does not exist): the
// caller asked for something impossible, as opposed to a file or the system failing.
class InvalidChoice : public Error
{
public:
    using Error::Error;
};

namespace texts {
inline constexpr const char* kModifyColorDepth = "Modify color depth";
inline constexpr const char* kModifyCursorSize = "Modify cursor size";
inline constexpr const char* kImportPicture = "Import picture";
} // namespace texts

// "Modify Color Depth": every step converted.
void ChangeColorDepth(DocumentSession& session, const ColorDepthOptions& options);
// "Modify Cursor Size": every step resized, the chosen size to the asked size and every other by
// the same factor; the hotspot stays where it is.
void ChangeCursorSize(DocumentSession& session, const FrameSizeOptions& options);

struct OperationOptions
{
    FrameOperationKind kind = FrameOperationKind::HorizontalFlip;
    std::set<int> steps; // counted from 0; empty: every step
    FrameOperationOptions frame;
};
// One item of the operations menu on the chosen steps.
void ApplyOperation(DocumentSession& session, const OperationOptions& options);

// The work of the three changes above on a document of its own, with the texts and hotspot to
// write: it reads no session, so it may run as a job while the session stays as it is.
std::unique_ptr<TKAniCur> ColorDepthChanged(const TKAniCur& document,
                                            const DocumentProperties& properties,
                                            const ColorDepthOptions& options,
                                            const ProgressFn& progress);
std::unique_ptr<TKAniCur> CursorSizeChanged(const TKAniCur& document,
                                            const DocumentProperties& properties,
                                            const FrameSizeOptions& options,
                                            const ProgressFn& progress,
                                            std::optional<ImageSize> reference = std::nullopt);
std::unique_ptr<TKAniCur> OperationApplied(const TKAniCur& document,
                                           const DocumentProperties& properties,
                                           const OperationOptions& options,
                                           const ProgressFn& progress);

struct ImportPictureOptions
{
    std::string path;
    std::optional<int> index;                    // which image of a multi-image file; all when none
    ResizeOption method = ResizeOption::Stretch; // how a picture of another size is fitted
};
// A frame from a picture file appended after the last step, in the cursor's size and format.
void AppendPicture(DocumentSession& session, const ImportPictureOptions& options);

// "Add size...": every frame without an image of the size gets one, rendered from its nearest
// larger image (else its largest) by the filtered rescale, with that image's hotspot scaled.
// One undo step; refused (InvalidChoice) when every frame holds the size already.
void AddSize(DocumentSession& session, ImageSize size);
// "Remove size": every image of the size goes; the others keep their bytes. One undo step;
// refused when no frame holds the size or a frame holds no other.
void RemoveSize(DocumentSession& session, ImageSize size);
// The document with one image a frame, the image of `size` (a frame without it: its nearest),
// for formats that hold one picture a step; refused when no frame holds the size. A square size
// no image has chooses the images a theme lists under that nominal size (Breeze's 24 is drawn
// on 32 pixels).
std::unique_ptr<TKAniCur> DocumentAtSize(const TKAniCur& document, ImageSize size);
// "32x32"
std::string SizeName(ImageSize size);
// Refuses (InvalidChoice) a size no frame holds, naming the sizes the cursor holds.
void RequireSize(const TKAniCur& document, ImageSize size);

// The document written in an export format; returns the format's success text.
std::string ExportDocument(const DocumentSession& session, const ExportOptions& options,
                           const ProgressFn& progress = nullptr);
// One step's frame written as a picture file (the format chosen by the path's extension).
void ExportStep(const DocumentSession& session, int step, const EditedFrameSettings& settings,
                const std::string& path);

// The label a history entry gets for an operation.
std::string OperationLabel(FrameOperationKind kind);

} // namespace quillaby
