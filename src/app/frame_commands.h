#pragma once

#include "app/document_session.h"
#include "app/frame_editor.h"
#include "app/image_editor.h"
#include "imaging/frame_operations.h"

#include <optional>
#include <set>
#include <string>

namespace quillaby {

// The Frames page's commands on the session's document. Each takes the list's selection as
// step indices, asks through the prompts, commits at most once (one undo step named after the
// command) and says which steps the list should select afterwards. A command that is cancelled
// returns without committing; one that fails or is refused raises its error (a Refusal for
// "Please first select...") and leaves document, history and selection as they were.

using StepSelection = std::set<int>;

struct FrameCommandResult
{
    bool committed = false;
    // The selection to show afterwards; nothing: keep the usual restore (RestoredSelection).
    std::optional<StepSelection> selection;
};

namespace texts {
inline constexpr const char* kSelectFrameToEdit = "Please first select a frame to edit.";
inline constexpr const char* kSelectFramesToRemove = "Please first select the frame(s) to remove.";
inline constexpr const char* kSelectFrameToMove = "Please first select the frame to move.";
inline constexpr const char* kSelectFrameToExport = "Please first select the frame to export.";
inline constexpr const char* kSelectFramesToModify =
    "Please first select the frame(s) you would like to modify.";
inline constexpr const char* kKeepOneFrame =
    "The animated cursor must always contain one frame at least. Unable to continue.";
inline constexpr const char* kConfirmRemove =
    "Are you sure you want to remove the %u selected frame(s)?";
inline constexpr const char* kMergeFormats =
    "In order to be merged, the two animated cursors need to have the same color format.";
inline constexpr const char* kMergeSizes =
    "In order to be merged, the two animated cursors need to have the same size.";
inline constexpr const char* kMergeSizeSets =
    "In order to be merged, the two animated cursors need to hold the same sizes.";
inline constexpr const char* kSelectContinuously =
    "Frames must be selected continuously in order to apply this operation.";
inline constexpr const char* kEditingCaption = "Editing frame %u of %u";
inline constexpr const char* kLengthTitle = "Frame Length";
inline constexpr const char* kLengthPrompt = "Enter the new length (in jiffies):";
inline constexpr const char* kMergeDialogTitle = "Select animated cursor";
inline constexpr const char* kMergeFilter = "Animated cursors (*.ani)|*.ani|All files (*.*)|*.*";
inline constexpr const char* kImportDialogTitle = "Import image";
inline constexpr const char* kImportFilter =
    "All supported formats (*.bmp;*.jpg;*.png;*.gif;*.psd;*.cur;*.ico;*.ani;*.avi)|*.bmp;*.jpg;"
    "*.png;*.gif;*.psd;*.cur;*.ico;*.ani;*.avi|Bitmap Files (*.bmp)|*.bmp|JPEG Files "
    "(*.jpeg)|*.jpg|Portable Network Graphic Files (*.png)|*.png|GIF Files (*.gif)|*.gif|Cursor "
    "Files (*.cur)|*.cur|Icon Files (*.ico)|*.ico|Animated Cursor Files (*.ani)|*.ani|Video for "
    "Windows Files (*.avi)|*.avi|Adobe PhotoShop Files (*.psd)|*.psd|All Files (*.*)|*.*";
inline constexpr const char* kExportDialogTitle = "Export image";
inline constexpr const char* kExportFilter =
    "All supported formats (*.bmp;*.jpg;*.png;*.gif;*.psd;*.cur;*.ico)|*.bmp;*.jpg;*.png;*.gif;"
    "*.psd;*.cur;*.ico|Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpeg)|*.jpg|Portable Network "
    "Graphic Files (*.png)|*.png|GIF Files (*.gif)|*.gif|Cursor Files (*.cur) |*.cur|Icon Files "
    "(*.ico)|*.ico|Adobe PhotoShop Files (*.psd)|*.psd|All Files (*.*)|*.*";
} // namespace texts

// After a refresh: the first selected step again, or the last one when the list got shorter.
StepSelection RestoredSelection(const StepSelection& before, int stepCount);

// "Add frame": blank frames, copies of a step, or the clipboard's picture through `editor`
// (the frame tool dialog's shared working frame).
FrameCommandResult AddFrames(DocumentSession& session, Prompts& prompts, FrameEditor& editor);
// "Edit frame" with its loop over "Next Frame" and "Previous One"; one commit per closing.
FrameCommandResult EditFrames(DocumentSession& session, Prompts& prompts, ProgramOptions& options,
                              const StepSelection& selection);
FrameCommandResult RemoveFrames(DocumentSession& session, Prompts& prompts,
                                const StepSelection& selection);
// "Merge with...": the steps of another .ani of the same colour format and size appended.
FrameCommandResult MergeWith(DocumentSession& session, Prompts& prompts);
// "Merge with..." for a file already chosen; raises the refusals as errors.
void MergeWithFile(DocumentSession& session, const std::string& path);
FrameCommandResult MoveFrame(DocumentSession& session, const StepSelection& selection, bool up);
FrameCommandResult ReverseFrames(DocumentSession& session, const StepSelection& selection);
FrameCommandResult SetFrameLength(DocumentSession& session, Prompts& prompts,
                                  const StepSelection& selection);
// Sets the selected steps' length (all steps without a selection) from typed text; text that
// is no whole number keeps every length.
void SetFrameLengthText(DocumentSession& session, const StepSelection& selection,
                        const std::string& text);
// Drag reordering: steps a and b exchange places; b outside the list commits them unchanged.
void SwapFrames(DocumentSession& session, int a, int b);
// "Import image(s)": the chosen files from the last to the first, stopping at the first that
// gives no frame; the frames already made are kept.
FrameCommandResult ImportImages(DocumentSession& session, Prompts& prompts);
// "Export frame": the first selected step through the Edit Frame tab's export.
bool ExportFrame(DocumentSession& session, Prompts& prompts, FrameEditor& editor,
                 const StepSelection& selection);
// An item of the operations menu applied to the selected steps.
FrameCommandResult ApplyOperation(DocumentSession& session, const StepSelection& selection,
                                  FrameOperationKind operation,
                                  const FrameOperationOptions& options);

} // namespace quillaby
