#pragma once

#include <string>

namespace quillaby::cli {

// Texts in cursor files are single-byte Windows text; what we print is UTF-8.
std::string Cp1252ToUtf8(const std::string& text);
// A file's text as UTF-8: kept when it already is valid UTF-8 (what newer tools write), read as
// Windows-1252 otherwise.
std::string TextToUtf8(const std::string& text);
bool IsValidUtf8(const std::string& text);

} // namespace quillaby::cli
