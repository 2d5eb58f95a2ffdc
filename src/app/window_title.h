#pragma once

#include <string>

namespace quillaby {

// How the main window's title names the document: the file it is saved as, or "Untitled" while
// it has none (a converted file keeps only the ".ani" it will be saved with).
std::string DocumentName(const std::string& saveFileName);

} // namespace quillaby
