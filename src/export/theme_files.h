#pragma once
// What the theme's building, installing and exporting share; not part of the export interface.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillaby::theme {

// The most an index.theme may hold; ours are a few lines.
inline constexpr std::int64_t kMaxIndexThemeBytes = std::int64_t{1} << 20;
// The most a Windows cursor file may hold: 256 frames of 256 x 256 at 32 bits fit in it.
inline constexpr std::int64_t kMaxWindowsCursorBytes = std::int64_t{1} << 27;

// A name in an output folder about to be written: a symbolic link there is removed, so the
// file takes its place and whatever it pointed to stays as it was.
void ReplaceLink(const std::filesystem::path& path);

// Written whole through a temporary file, so an interrupted build leaves the old file; a link
// of that name is replaced, not written through.
void WriteText(const std::filesystem::path& path, const std::string& text);

// The theme folder's index.theme, read only as a regular file of bounded size; nothing when
// there is none.
std::optional<std::string> ReadIndexTheme(const std::filesystem::path& themeDir);

// The Comment of every index.theme we write: how an install knows a theme is ours to replace.
inline constexpr const char* kThemeComment =
    "Cursor theme built by Quillaby 2 from Windows cursors";

// Whether the theme folder's index.theme carries that Comment.
bool BuiltByUs(const std::filesystem::path& themeDir);

// A name goes into index.theme's lines and becomes a folder's name: it may neither lead out of
// the folder it is joined to nor hold a control character (a line break would add keys).
void CheckThemeName(const std::string& name);

} // namespace quillaby::theme
