#pragma once

#include "app/prompts.h"
#include "document/ex_icon.h"

#include <memory>
#include <optional>
#include <string>

namespace quillaby::ui {

// The import's questions answered through the prompts.
ImportCallbacks PromptCallbacks(Prompts& prompts);
// The "Import image" open dialog with one file to choose.
std::optional<std::string> ChooseImportPicture(Prompts& prompts);
// One picture file through the Import Picture page into a frame of `like`'s size and colour
// format; nothing when the user cancelled. Errors are raised.
std::unique_ptr<TKExIcon> ImportPictureLike(Prompts& prompts, const std::string& path,
                                            const TKExIconCursor& like);

} // namespace quillaby::ui
