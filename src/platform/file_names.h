#pragma once

#include <string>

namespace quillaby {

// The extension with its dot, in lower case ("" when there is none): what decides how a file
// is opened or written.
std::string LowerExtension(const std::string& path);
// The last component of a path, extension included.
std::string FileNameOf(const std::string& path);

} // namespace quillaby
