#pragma once

#include "app/image_editor.h"
#include "app/prompts.h"
#include "document/ex_icon.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

class DocumentSession;
class ImportModel;

// The one rule for the resize question, whatever imports the picture: while the Program Options
// ask for the method the dialog comes, and its "Don't ask me again" switches them off;
// switched off, the first method is used without asking. `options` may be null (nobody to
// remember the answer): the dialog comes every time. Nothing when the user cancels.
std::optional<ResizeAnswer> AskResizeQuestion(Prompts& prompts, ProgramOptions* options,
                                              int pictureWidth, int pictureHeight, int frameWidth,
                                              int frameHeight);

// The import's questions answered through the prompts.
ImportCallbacks PromptCallbacks(Prompts& prompts, ProgramOptions* options);
// The "Import image" open dialog with one file to choose.
std::optional<std::string> ChooseImportPicture(Prompts& prompts);
// One picture file through the Import Picture page into a frame of `like`'s size and colour
// format; nothing when the user cancelled. Errors are raised.
std::unique_ptr<TKExIcon> ImportPictureLike(Prompts& prompts, ProgramOptions* options,
                                            const std::string& path, const TKExIconCursor& like);

// The frames an "Import image(s)" made, in the order they are appended, and the error of a file
// that ended the run early (raised once the frames before it are committed).
struct ImportedFrames
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    std::exception_ptr failure;
};

// "Import image(s)" in three parts, so a window can cut on a worker thread: Ask chooses the files
// and answers each one's Import Picture page and resize question on the session's thread (the
// pictures take the chosen size; a cursor of several sizes then offers to render the others)
// (stopping at the first file that is cancelled or cannot be read); Cut builds every frame on
// any thread, touching nothing of the session; Adopt commits them as one undo step.
class PictureImports
{
public:
    PictureImports();
    PictureImports(PictureImports&&) noexcept;
    PictureImports& operator=(PictureImports&&) noexcept;
    ~PictureImports();

    // Nothing to cut, and nothing to report either.
    bool Empty() const { return m_items.empty() && !m_failure; }
    // How many frames Cut will make.
    int FrameCount() const;
    ImportedFrames Cut(const ProgressFn& progress);

private:
    friend PictureImports AskPictureImports(DocumentSession& session, Prompts& prompts);
    struct Item
    {
        std::unique_ptr<ImportModel> model;
        ResizeOption option = ResizeOption::Stretch;
    };
    std::vector<Item> m_items;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    // Every size each cut frame is given (the cursor's, in its order); empty: its own alone.
    std::vector<ImageSize> m_sizes;
    std::exception_ptr m_failure;
};

PictureImports AskPictureImports(DocumentSession& session, Prompts& prompts);
// Appends the frames to the document in one commit ("Import images") when there are any, then
// raises the failure that ended the run, if one did. True when it committed.
bool AdoptPictureImports(DocumentSession& session, ImportedFrames imported);

} // namespace quillaby
