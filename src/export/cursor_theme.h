#pragma once

#include "export/xcursor_writer.h"

#include <cstdint>
#include <functional>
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
    // Names of cursors no Windows role draws, written as links to the role's file; never read
    // back as the role, since their own pictures differ.
    std::vector<const char*> borrowedNames = {};
};

// The roles in the order of a Windows cursor scheme: the fifteen of every version, then Pin and
// Person, which only newer ones have.
const std::vector<CursorRole>& CursorRoles();

struct ThemeBuildOptions
{
    std::string name;       // the theme's name; empty: the output folder's name
    XcursorOptions xcursor; // nominal sizes
    bool copies = false;    // copies instead of symbolic links for the other names
    // The theme X clients take a name from when this one lacks it (Inherits=); empty for none.
    // Not "default": once the theme is applied, "default" inherits from it.
    std::string inherits = "Adwaita";
};

// Which file plays each role, by role index (empty where none was found), and why a file that
// the install file names for a role was not taken ("Install.inf names "x.cur", which is a FIFO").
struct RoleFiles
{
    std::vector<std::string> files;
    std::vector<std::string> problems;
    std::string installFile; // the install file read, empty when none was
};

// What a build found: each role's source file, by role index; empty where none was found.
struct ThemeBuildReport
{
    std::string name;
    std::vector<std::string> sources;
    std::vector<std::string> problems; // as RoleFiles::problems
    std::string installFile;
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
inline constexpr const char* kThemeSeveralInstallFiles =
    "\"%s\" holds several install files (%s): give the one to use instead of the folder.";
inline constexpr const char* kThemeKeptAside =
    "The installed theme could not be put back in \"%s\": it is kept in \"%s\".";
inline constexpr const char* kThemeNotFound =
    "There is no cursor theme \"%s\" where X clients look (~/.icons, the icons folders of "
    "XDG_DATA_HOME and XDG_DATA_DIRS): install it first.";
inline constexpr const char* kThemeNotInstalled = "No theme \"%s\" is installed in \"%s\".";
inline constexpr const char* kThemeNotOursToRemove =
    "\"%s\" was not installed by this program: it is left as it is.";
inline constexpr const char* kThemeSettingsToolFailed =
    "%s could not set the desktop's %s (%s); \"%s\" names the theme for X clients.";
inline constexpr const char* kThemeInsideItself =
    "\"%s\" cannot be installed over a folder that holds it or that it holds.";
} // namespace texts

// Which file plays each role: named by an install file (its registry lines, its scheme line, or
// its strings; a file may be in another folder, as setup copies it), else guessed from the
// file names of the folder. `source` is the folder or the .inf file itself; a folder's install
// file is its install.inf, else the one .inf it holds. Only regular .cur and .ani files are
// taken.
RoleFiles FindRoleFiles(const std::string& source);

// Which of the files plays each role, guessed from the words of their names (by role index,
// empty where none fits): "Horizontal-Resize.cur", "aero_busy_xl.ani", "Normal Select.cur"...
// A word that every name shares, such as the theme's own name, says nothing of a role. Of two
// names for one role, the one that is the role's name as a whole wins, else the first.
std::vector<std::string> GuessRoleFiles(const std::vector<std::string>& fileNames);

// Builds an X cursor theme in outDir: index.theme, cursor.theme and cursors/ with one file per
// role found under the role's first X name, and its other and borrowed names as relative links
// (or copies).
// A link already in outDir where a file goes is replaced by the file, never written through.
// Progress is reported per role while the cursors are read, before anything is written.
ThemeBuildReport BuildCursorTheme(const std::string& source, const std::string& outDir,
                                  const ThemeBuildOptions& options,
                                  const ProgressFn& progress = nullptr);

// The theme's name: index.theme's Name, else the folder's name.
std::string ThemeName(const std::string& themeDir);

// How a folder is moved to another name in the same folder; tests pass one that fails.
using RenameFolder = std::function<void(const std::string& from, const std::string& to)>;

// Copies the theme to ~/.icons/<name> (links kept as links) and returns where it went. Only a
// theme this program built is replaced, and only once the new copy is complete; if the new copy
// cannot take its place, the installed theme is put back.
std::string InstallCursorTheme(const std::string& themeDir, const std::string& home,
                               const RenameFolder& rename = {});

// Removes ~/.icons/<name> when this program installed it (its index.theme carries our mark);
// refuses anything else, a link included. Returns a note for the user when the removed theme is
// still the applied one, else nothing.
std::string UninstallCursorTheme(const std::string& name, const std::string& home);

// Where the user's desktop keeps its cursor choice and looks for themes.
struct DesktopSettings
{
    std::string home;
    std::string configHome;                // XDG_CONFIG_HOME, else ~/.config
    std::vector<std::string> themeFolders; // where X clients look for themes, in their order
    std::string path;                      // PATH, where gsettings is looked for
    bool kde = false;                      // KDE is the running desktop
};
DesktopSettings DesktopSettingsFromEnvironment();

struct ThemeApplyReport
{
    std::vector<std::string> written; // the settings files written
    std::string gsettings;            // the gsettings run, empty when there is none
    bool sizeSet = false;             // a size was given and a desktop's settings took it
    std::vector<std::string> warnings;
};

// Makes an installed theme the user's cursor theme: the Inherits= line of
// ~/.icons/default/index.theme (other lines kept), KDE's kcminputrc [Mouse] cursorTheme and
// cursorSize where KDE runs or has that file, and GNOME's org.gnome.desktop.interface
// cursor-theme and cursor-size through gsettings when it is on the PATH.
ThemeApplyReport ApplyCursorTheme(const std::string& name, std::optional<int> size,
                                  const DesktopSettings& desktop);

// The install.inf section listing, for each .cur whose images are not listed under their larger
// side, the nominal size of each image in directory order ("Arrow.cur = 24,36,48"). The .ani
// files carry theirs in a chunk of their own.
inline constexpr const char* kNominalSizesSection = "Xcursor.NominalSizes";

// Writes each role the X theme has as a Windows cursor (.cur for one step, .ani for more, each
// frame with one image a nominal size) with an install.inf in scheme order; returns how many
// roles were written. A cursor file that cannot be read is passed over with a warning naming
// it (the role's other names are tried). As with a build, links already in outDir are
// replaced, never written through.
int ExportThemeToWindows(const std::string& themeDir, const std::string& outDir,
                         std::vector<std::string>* warnings = nullptr);

} // namespace quillaby
