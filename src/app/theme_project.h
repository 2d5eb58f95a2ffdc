#pragma once

#include "export/cursor_theme.h"
#include "platform/progress.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

class TKAniCur;

// The Themes page without its widgets: a theme opened from a folder of Windows cursors (or its
// .inf, or an archive of either) or from an X cursor theme, the file that plays each role, the
// roles replaced since, and the theme built, installed, applied or exported from that. The
// role files are kept in a private folder of the project's own, so a replaced or deleted
// source changes nothing until the project is opened again.
class ThemeProject
{
public:
    struct Role
    {
        std::string name;   // the role's registry name: "Arrow"
        std::string source; // where its cursor came from; empty when the role has none
        std::string file;   // the project's copy, read by previews and builds
        bool replaced = false;
    };

    ThemeProject();
    ~ThemeProject();
    ThemeProject(const ThemeProject&) = delete;
    ThemeProject& operator=(const ThemeProject&) = delete;

    // Opens the theme; what was open before is dropped only once the new one has been read.
    void Open(const std::string& source, const ProgressFn& progress = nullptr);
    bool IsOpen() const { return !m_roles.empty(); }
    // The opened theme's name: the X theme's, else the folder's.
    const std::string& Name() const { return m_name; }
    const std::vector<Role>& Roles() const { return m_roles; }

    // A .cur or .ani file plays the role from now on; it is read at once, so a file that is
    // no cursor is refused here rather than at the build.
    void Replace(std::size_t role, const std::string& file);
    // The document (the window's current one) plays the role, as it is now.
    void Replace(std::size_t role, const TKAniCur& document);

    ThemeBuildReport Build(const std::string& outDir, const ThemeBuildOptions& options,
                           const ProgressFn& progress = nullptr) const;
    // Builds into a private folder, then installs that under the user's ~/.icons.
    std::string Install(const std::string& home, ThemeBuildOptions options,
                        const ProgressFn& progress = nullptr) const;
    // Windows cursors with an install.inf in outDir; says how many roles were written.
    int ExportWindows(const std::string& outDir, const ProgressFn& progress = nullptr) const;

private:
    void WriteScheme() const;

    std::string m_folder; // the private folder: the role files and their install.inf
    std::string m_name;
    std::vector<Role> m_roles;
    // The nominal-size lines an X theme's export gave its .cur files, by file name: a copy
    // keeps its images' sizes while it plays its role.
    std::vector<std::pair<std::string, std::string>> m_nominalSizes;
};

} // namespace quillaby
