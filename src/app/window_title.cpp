/*
 * Names the document for the main window's title, giving "Untitled" for an empty name or a bare
 * ".ani".
 */
#include "app/window_title.h"

#include "platform/file_names.h"

namespace quillaby {

std::string DocumentName(const std::string& saveFileName)
{
    if (saveFileName.empty() || saveFileName == ".ani")
        return "Untitled";
    return FileNameOf(saveFileName);
}

} // namespace quillaby
