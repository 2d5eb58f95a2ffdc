/*
 * Models the Themes page: it opens a theme into per-role rows and preview players, replaces roles
 * with a file or the current document, and packages build, export, install and apply as work
 * closures for a job. OpenTheme makes a whole OpenedTheme apart from the page, and Adopt swaps it
 * in, so the page changes only once the opening succeeds. Each work closure copies the shared
 * project pointer, the output path and the options when it is made. Build and export write through
 * WriteWhole, and ApplyWork runs InstallWork before applying.
 */
#include "app/theme_page.h"

#include "app/document_commands.h"
#include "document/ani_cursor.h"
#include "export/theme_files.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>

namespace quillaby {

namespace fs = std::filesystem;

namespace {

// Reads the role's cursor into its row and player. A cursor that cannot be shown only costs
// its preview: the build names it if it cannot be built either.
void FillRole(const ThemeProject& project, std::size_t role, ThemeRoleView& row,
              PreviewPlayer& player, std::vector<std::string>& warnings)
{
    const ThemeProject::Role& given = project.Roles()[role];
    // Row and player are reset first, so a read that fails leaves a blank row rather than the
    // previous cursor.
    row = ThemeRoleView{};
    player.Clear();
    row.role = given.name;
    row.replaced = given.replaced;
    // A role with no file shows "(none)" and has no path, sizes or steps.
    if (given.file.empty()) {
        row.file = texts::kThemeNoRoleFile;
        return;
    }
    row.path = given.source;
    row.file = FileNameOf(given.source);
    try {
        const std::unique_ptr<TKAniCur> document = project.ReadRole(role);
        player.Build(*document);
        player.Restart();
        for (const ImageSize& size : document->Sizes())
            row.sizes += (row.sizes.empty() ? "" : ", ") + SizeName(size);
        row.steps = document->StepCount();
    }
    catch (const Error& e) {
        warnings.push_back(
            Format(texts::kThemeCannotPreview, row.file.c_str(), row.role.c_str(), e.what()));
    }
}

// Writes a new folder beside the target under a hidden name and renames it into place, so the
// target appears whole or not at all; a folder that exists already is written in place.
void WriteWhole(const std::string& target, const std::function<void(const std::string&)>& write)
{
    std::error_code ec;
    // symlink_status counts a dangling link as existing; an error in this check counts as not
    // existing.
    if (fs::exists(fs::symlink_status(target, ec))) {
        write(target);
        return;
    }
    // The path is made absolute so that a bare folder name still has a parent to create and stage
    // in.
    const fs::path path = fs::absolute(target);
    try {
        fs::create_directories(path.parent_path());
    }
    catch (const fs::filesystem_error& e) {
        throw FileError(
            Format(texts::kFileCreateError, target.c_str(), e.code().message().c_str()));
    }
    // The destructor removes the staging folder on every way out, including a throw from write;
    // clearing the path after the rename keeps the result.
    struct Staging
    {
        std::string path;
        ~Staging()
        {
            std::error_code ignored;
            if (!path.empty())
                fs::remove_all(path, ignored);
        }
    } staging{
        UnusedFileName(path.parent_path().string(), "." + path.filename().string() + ".part-", "")};
    write(staging.path);
    fs::rename(staging.path, path, ec);
    // A rename that fails throws, and the staging folder is then removed by Staging's destructor.
    if (ec)
        throw FileError(Format(texts::kFileCreateError, target.c_str(), ec.message().c_str()));
    staging.path.clear();
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

std::shared_ptr<OpenedTheme> ThemePageModel::OpenTheme(const std::string& source,
                                                       const ProgressFn& progress)
{
    auto opened = std::make_shared<OpenedTheme>();
    opened->project = std::make_shared<ThemeProject>();
    // One gauge for both halves: the roles read, then their previews.
    const ProgressFn firstHalf = [&progress](int done, int total) {
        if (progress)
            progress(done, 2 * total);
    };
    opened->project->Open(source, firstHalf);
    const std::size_t roles = opened->project->Roles().size();
    opened->rows.resize(roles);
    opened->players.resize(roles);
    for (std::size_t role = 0; role < roles; ++role) {
        if (progress)
            progress(static_cast<int>(roles + role + 1), static_cast<int>(2 * roles));
        FillRole(*opened->project, role, opened->rows[role], opened->players[role],
                 opened->warnings);
    }
    return opened;
}

void ThemePageModel::Adopt(std::shared_ptr<OpenedTheme> opened)
{
    m_theme = std::move(opened);
    // The name field is emptied, so ThemeName falls back to the new theme's own name.
    options.name.clear();
}

std::string ThemePageModel::Caption() const
{
    if (!IsOpen())
        return texts::kThemeNothingOpen;
    const auto& rows = m_theme->rows;
    // Any row with a file counts, including a role replaced by the document.
    const auto playing = std::count_if(rows.begin(), rows.end(), [](const ThemeRoleView& row) {
        return row.file != texts::kThemeNoRoleFile;
    });
    return m_theme->project->Name() + ": " + std::to_string(playing) + " of " +
           std::to_string(rows.size()) + " roles have a cursor.";
}

const std::vector<ThemeRoleView>& ThemePageModel::Rows() const
{
    // A static empty list gives a reference that stays valid when nothing is open.
    static const std::vector<ThemeRoleView> none;
    return IsOpen() ? m_theme->rows : none;
}

const PreviewPlayer& ThemePageModel::Player(std::size_t role) const
{
    // at() throws std::out_of_range for a role past the list.
    return m_theme->players.at(role);
}

std::vector<std::size_t> ThemePageModel::Tick()
{
    std::vector<std::size_t> changed;
    if (!IsOpen())
        return changed;
    // A still cursor never changes: its player is not even asked.
    for (std::size_t role = 0; role < m_theme->players.size(); ++role)
        if (m_theme->players[role].StepCount() > 1 && m_theme->players[role].Tick())
            changed.push_back(role);
    return changed;
}

ThemePageActions ThemePageModel::Actions(std::optional<std::size_t> chosen,
                                         bool documentLoaded) const
{
    ThemePageActions actions;
    actions.write = IsOpen();
    // A role may be replaced only when a theme is open and the index is within its rows.
    actions.replace = IsOpen() && chosen && *chosen < m_theme->rows.size();
    actions.replaceWithDocument = actions.replace && documentLoaded;
    return actions;
}

std::string ThemePageModel::ReplaceWithFile(std::size_t role, const std::string& file)
{
    // The role converts to the optional that Actions expects.
    if (!Actions(role, false).replace)
        throw Error("No theme is open, or it has no such role.");
    // Read whole first: a file that only looks like a cursor is refused before it plays a role.
    ThemeProject::ReadCursorFile(file);
    m_theme->project->Replace(role, file);
    // Warnings are dropped here: a replaced role whose preview fails simply shows no sizes or
    // steps.
    std::vector<std::string> ignored;
    FillRole(*m_theme->project, role, m_theme->rows[role], m_theme->players[role], ignored);
    return "The " + m_theme->rows[role].role + " role now plays " + Quoted(file) + ".";
}

std::string ThemePageModel::ReplaceWithDocument(std::size_t role, const TKAniCur& document,
                                                const std::string& name)
{
    if (!Actions(role, true).replace)
        throw Error("No theme is open, or it has no such role.");
    m_theme->project->Replace(role, document);
    std::vector<std::string> ignored;
    FillRole(*m_theme->project, role, m_theme->rows[role], m_theme->players[role], ignored);
    // Set after FillRole, which would otherwise show the source's file name instead of the
    // document's.
    m_theme->rows[role].file = name + " (document)";
    return "The " + m_theme->rows[role].role + " role now plays " + Quoted(name) + " as it is now.";
}

std::string ThemePageModel::ThemeName() const
{
    if (!IsOpen())
        throw Error("No theme is open.");
    // A name of only spaces falls back to the opened theme's name.
    std::string name = Trim(options.name);
    if (name.empty())
        name = m_theme->project->Name();
    // CheckThemeName throws for a name that cannot name a folder, so every caller gets a checked
    // name.
    theme::CheckThemeName(name);
    return name;
}

std::string ThemePageModel::OpenedName() const
{
    return IsOpen() ? m_theme->project->Name() : std::string();
}

std::string ThemePageModel::OutputFolder(const std::string& chosen) const
{
    return (fs::path(chosen) / ThemeName()).string();
}

std::optional<std::string> ThemePageModel::WriteOverQuestion(const std::string& outDir) const
{
    std::error_code ec;
    // The same symlink check as WriteWhole, so the question is asked exactly when WriteWhole would
    // write in place.
    if (!fs::exists(fs::symlink_status(outDir, ec)))
        return std::nullopt;
    return Format(texts::kThemeWriteOver, outDir.c_str());
}

ThemePageModel::Work ThemePageModel::BuildWork(const std::string& outDir) const
{
    ThemeBuildOptions build;
    // The name is checked now, so a bad name is refused before any job starts.
    build.name = ThemeName();
    // The closure holds its own share of the project, so a theme adopted later does not affect
    // this job.
    return [project = m_theme->project, outDir, build](const ProgressFn& progress) {
        ThemeBuildReport report;
        WriteWhole(outDir,
                   [&](const std::string& dir) { report = project->Build(dir, build, progress); });
        // Roles with an empty source produced no cursor and are not counted.
        const auto roles = std::count_if(report.sources.begin(), report.sources.end(),
                                         [](const std::string& s) { return !s.empty(); });
        return ThemeJobResult{"Built cursor theme " + Quoted(report.name) + " in " + outDir +
                                  " with " + std::to_string(roles) + " of " +
                                  std::to_string(report.sources.size()) + " roles.",
                              {}};
    };
}

ThemePageModel::Work ThemePageModel::ExportWork(const std::string& outDir) const
{
    ThemeBuildOptions build;
    build.name = ThemeName();
    return [project = m_theme->project, outDir, build](const ProgressFn& progress) {
        int written = 0;
        WriteWhole(outDir, [&](const std::string& dir) {
            written = project->ExportWindows(dir, build, progress);
        });
        return ThemeJobResult{"Wrote " + std::to_string(written) +
                                  " Windows cursors and install.inf of " + Quoted(build.name) +
                                  " in " + outDir + ".",
                              {}};
    };
}

ThemePageModel::Work ThemePageModel::InstallWork(const DesktopSettings& desktop) const
{
    // Refused when the work is made, not when it runs.
    if (desktop.home.empty())
        throw Error("HOME is not set: there is no ~/.icons to install the theme in.");
    ThemeBuildOptions build;
    build.name = ThemeName();
    return [project = m_theme->project, home = desktop.home, build](const ProgressFn& progress) {
        const std::string where = project->Install(home, build, progress);
        return ThemeJobResult{"Installed cursor theme " + Quoted(build.name) + " in " + where + ".",
                              {}};
    };
}

ThemePageModel::Work ThemePageModel::ApplyWork(const DesktopSettings& desktop) const
{
    std::optional<int> size;
    // 0 leaves the desktop's size; any other value must lie from 1 to 512.
    if (options.applySize != 0) {
        if (options.applySize < 1 || options.applySize > 512)
            throw Error("The cursor size must be from 1 to 512 pixels.");
        size = options.applySize;
    }
    const std::string name = ThemeName();
    // Refused before anything is installed: applying it would be refused after.
    if (name == "default")
        throw Error("\"default\" is where the applied theme is named, not a theme to apply.");
    // InstallWork is made now, so its HOME check and name check fail before the job starts.
    Work install = InstallWork(desktop);
    return [install, desktop, name, size](const ProgressFn& progress) {
        ThemeJobResult result = install(progress);
        const ThemeApplyReport report = ApplyCursorTheme(name, size, desktop);
        std::string where;
        // The written files are joined with commas, and GNOME's settings are named when gsettings
        // changed anything.
        for (const std::string& file : report.written)
            where += (where.empty() ? "" : ", ") + file;
        if (!report.gsettings.empty())
            where += ", GNOME's settings";
        // The size is mentioned only when the report says it was set.
        result.message += " Applied it" +
                          (report.sizeSet ? " at size " + std::to_string(*size) : std::string()) +
                          " in " + where + ".";
        result.warnings = report.warnings;
        return result;
    };
}

} // namespace quillaby
