#pragma once
// What the theme's building, installing and exporting share; not part of the export interface.

#include <filesystem>
#include <string>

namespace quillaby::theme {

std::string Lower(std::string text);
std::string Trim(const std::string& text);

// Written whole through a temporary file, so an interrupted build leaves the old file.
void WriteText(const std::filesystem::path& path, const std::string& text);

// The Comment of every index.theme we write: how an install knows a theme is ours to replace.
inline constexpr const char* kThemeComment =
    "Cursor theme built by Quillaby 2 from Windows cursors";

// A name from a file may not lead out of the folder it is joined to.
void CheckThemeName(const std::string& name);

} // namespace quillaby::theme
