#pragma once

#include "export/xcursor_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

// One cursor role of a Windows scheme and the X cursor names clients ask for in that role.
struct CursorRole
{
    const char* registryName;           // "Arrow": the value under Control Panel\Cursors
    const char* infKey;                 // "pointer": the install.inf string naming its file
    std::vector<const char*> xNames;    // the first is the file; the others link to it
    std::vector<const char*> fileNames; // usual file names (lower case, no extension)
};

// The fifteen roles in the order of a Windows cursor scheme.
const std::vector<CursorRole>& CursorRoles();

struct ThemeBuildOptions
{
    std::string name;       // the theme's name; empty: the output folder's name
    XcursorOptions xcursor; // nominal sizes
    bool copies = false;    // copies instead of symbolic links for the other names
};

// What a build found: each role's source file, by role index; empty where none was found.
struct ThemeBuildReport
{
    std::string name;
    std::vector<std::string> sources;
};

namespace texts {
inline constexpr const char* kThemeNoCursors =
    "No cursor of a known role was found in \"%s\": name the files in an install.inf or after "
    "their roles (arrow.cur, busy.ani, link.cur...).";
inline constexpr const char* kThemeNotATheme =
    "\"%s\" is not an X cursor theme: it has no index.theme.";
inline constexpr const char* kThemeNotOurs =
    "\"%s\" holds a theme this program did not build: it is left as it is. Give the theme "
    "another name.";
inline constexpr const char* kThemeInsideItself =
    "\"%s\" cannot be installed over a folder that holds it or that it holds.";
} // namespace texts

// Which file of the folder plays each role: named by an install.inf (its registry lines, its
// scheme line, or its strings), else guessed from the file names. `source` is the folder or
// the .inf file itself.
std::vector<std::string> FindRoleFiles(const std::string& source);

// Builds an X cursor theme in outDir: index.theme, cursor.theme and cursors/ with one file per
// role found under the role's first X name, and its other names as relative links (or copies).
// Progress is reported per role while the cursors are read, before anything is written.
ThemeBuildReport BuildCursorTheme(const std::string& source, const std::string& outDir,
                                  const ThemeBuildOptions& options,
                                  const ProgressFn& progress = nullptr);

// The theme's name: index.theme's Name, else the folder's name.
std::string ThemeName(const std::string& themeDir);

// Copies the theme to ~/.icons/<name> (links kept as links) and returns where it went. Only a
// theme this program built is replaced, and only once the new copy is complete.
std::string InstallCursorTheme(const std::string& themeDir, const std::string& home);

// Writes each role the X theme has as a Windows cursor (.cur for one step, .ani for more) with
// an install.inf in scheme order; returns how many roles were written.
int ExportThemeToWindows(const std::string& themeDir, const std::string& outDir,
                         std::optional<std::uint32_t> size);

} // namespace quillaby
