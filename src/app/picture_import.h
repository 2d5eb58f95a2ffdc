#pragma once

#include "app/image_editor.h"
#include "app/prompts.h"
#include "document/ex_icon.h"

#include <memory>
#include <optional>
#include <string>

namespace quillaby {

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

} // namespace quillaby
