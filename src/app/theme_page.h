#pragma once

#include "app/preview_player.h"
#include "app/theme_project.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

class TKAniCur;

namespace texts {
inline constexpr const char* kThemeNoRoleFile = "(none)";
inline constexpr const char* kThemeNothingOpen =
    "Open a folder of Windows cursors or an X cursor theme to see its roles.";
inline constexpr const char* kThemeOpenTitle =
    "Open a folder of Windows cursors or an X cursor theme";
inline constexpr const char* kThemeArchiveTitle =
    "Open a cursor theme from an archive or a scheme's install file";
inline constexpr const char* kThemeArchiveFilter =
    "Archives and install files (*.zip;*.tar;*.tgz;*.tar.gz;*.tar.bz2;*.tar.xz;*.tar.zst;*.inf)|"
    "*.zip;*.tar;*.tgz;*.tar.gz;*.tar.bz2;*.tar.xz;*.tar.zst;*.inf|All files (*)|*";
inline constexpr const char* kThemeReplaceTitle = "Replace the role with a cursor file";
inline constexpr const char* kThemeReplaceFilter =
    "Windows cursors (*.cur;*.ani)|*.cur;*.ani|All files (*)|*";
inline constexpr const char* kThemeBuildTitle =
    "Build the X cursor theme in a folder of its name inside...";
inline constexpr const char* kThemeExportTitle =
    "Export the Windows cursors to a folder of the theme's name inside...";
inline constexpr const char* kThemeWriteOver = "\"%s\" exists already. Write the theme over it?";
inline constexpr const char* kThemeCannotPreview = "%s (%s) cannot be previewed: %s";
inline constexpr const char* kThemeApplySizeCaption = "the desktop's";
} // namespace texts

// One role as the Themes page lists it.
struct ThemeRoleView
{
    std::string role;  // "Arrow"
    std::string file;  // the cursor's file name, "(none)", or the document's name
    std::string path;  // where the cursor came from; empty for none or a document
    std::string sizes; // "32x32, 48x48"
    int steps = 0;
    bool replaced = false;
};

// The page's choices as its controls hold them.
struct ThemePageOptions
{
    std::string name;  // the theme's name; empty for the opened theme's own
    int applySize = 0; // the cursor size Apply sets; 0 leaves the desktop's
};

// What the page's buttons may do now.
struct ThemePageActions
{
    bool replace = false;             // a role is chosen
    bool replaceWithDocument = false; // ... and a document is open
    bool write = false;               // build, install, apply, export
};

// A theme read for the page with every role's preview: made whole on a worker thread and
// adopted in one piece, so a failed or cancelled opening leaves the page's theme as it was.
struct OpenedTheme
{
    std::shared_ptr<ThemeProject> project;
    std::vector<ThemeRoleView> rows;
    std::vector<PreviewPlayer> players;
    std::vector<std::string> warnings; // roles whose cursor cannot be shown
};

// What a finished build, install, apply or export tells the user.
struct ThemeJobResult
{
    std::string message;
    std::vector<std::string> warnings;
};

// The Themes page without its widgets: the opened theme, a player per role, the choices, and
// the work of each button for a job. The work holds the project it was made from, so it never
// reads what the page changes afterwards.
class ThemePageModel
{
public:
    using Work = std::function<ThemeJobResult(const ProgressFn& progress)>;

    // The opening's work, for any thread: a folder of Windows cursors, its .inf, an archive of
    // either, or an X cursor theme.
    static std::shared_ptr<OpenedTheme> OpenTheme(const std::string& source,
                                                  const ProgressFn& progress = nullptr);
    // The opened theme becomes the page's; the name field starts empty (the theme's own).
    void Adopt(std::shared_ptr<OpenedTheme> opened);

    bool IsOpen() const { return m_theme != nullptr; }
    // "Kiwi: 3 of 17 roles have a cursor."
    std::string Caption() const;
    const std::vector<ThemeRoleView>& Rows() const;
    const PreviewPlayer& Player(std::size_t role) const;
    // One timer tick of every role's preview; the roles whose picture changed.
    std::vector<std::size_t> Tick();
    ThemePageActions Actions(std::optional<std::size_t> chosen, bool documentLoaded) const;

    // The role plays a .cur or .ani file, or the current document (shown by `name`), from now
    // on; a file that is no cursor is refused and changes nothing. Returns what to tell.
    std::string ReplaceWithFile(std::size_t role, const std::string& file);
    std::string ReplaceWithDocument(std::size_t role, const TKAniCur& document,
                                    const std::string& name);

    ThemePageOptions options;
    // The name the theme is written under: the options', else the opened theme's; refused
    // when it cannot name a folder.
    std::string ThemeName() const;
    // The opened theme's own name, as it came; empty when none is open.
    std::string OpenedName() const;
    // Where a build or an export into the chosen folder goes: a folder of the theme's name in
    // it, so choosing a busy folder such as the desktop scatters nothing.
    std::string OutputFolder(const std::string& chosen) const;
    // The question to ask before writing over an existing folder; nothing when there is none.
    std::optional<std::string> WriteOverQuestion(const std::string& outDir) const;

    // A new output folder appears whole or not at all: a cancel or a failure leaves no trace.
    // An existing one (the user agreed to write over it) gets its files replaced, each whole,
    // once every cursor has been read.
    Work BuildWork(const std::string& outDir) const;
    Work ExportWork(const std::string& outDir) const;
    // Installs under the desktop's ~/.icons; Apply then makes it the desktop's cursor theme.
    Work InstallWork(const DesktopSettings& desktop) const;
    Work ApplyWork(const DesktopSettings& desktop) const;

private:
    void Refresh(std::size_t role, const std::string& file);

    std::shared_ptr<OpenedTheme> m_theme;
};

} // namespace quillaby
