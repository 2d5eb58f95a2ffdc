#pragma once

#include <string>

namespace quillaby {

// The extension with its dot, in lower case ("" when there is none): what decides how a file
// is opened or written.
std::string LowerExtension(const std::string& path);
// The last component of a path, extension included.
std::string FileNameOf(const std::string& path);

// A name nobody uses yet in `folder`, "<prefix><random><extension>"; the file itself is made by
// whoever writes it.
std::string UnusedFileName(const std::string& folder, const std::string& prefix,
                           const std::string& extension);

// Removes the file when it goes out of scope, however the work that used the file ends.
struct RemoveOnExit
{
    std::string path;
    ~RemoveOnExit();
};

} // namespace quillaby
