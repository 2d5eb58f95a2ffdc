/*
 * Applies an installed cursor theme to the user's desktop and removes installed themes.
 * DesktopSettingsFromEnvironment gathers the home and config folders, the theme search folders,
 * PATH and whether KDE runs. ApplyCursorTheme takes those settings, checks that some search folder
 * holds the theme's cursors, and then names the theme in ~/.icons/default/index.theme, in
 * kcminputrc where KDE applies, and through gsettings when that program is on PATH.
 * UninstallCursorTheme deletes a theme from ~/.icons only when its index.theme carries this
 * program's comment, and warns when the default theme still inherits it.
 */
#include "export/cursor_theme.h"

#include "export/theme_files.h"
#include "import/ini_file.h"
#include "import/regular_file.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Handed to posix_spawn, so the settings tool runs with the same environment as this process.
extern char** environ;
#endif

namespace quillaby {

namespace fs = std::filesystem;
using theme::CheckThemeName;

namespace {

// Settings files of a desktop are small; one larger than this is not one we should rewrite.
constexpr std::int64_t kMaxSettingsBytes = std::int64_t{1} << 20;
// gsettings answers at once; one that hangs (no session bus) must not hang the command.
constexpr auto kSettingsToolLimit = std::chrono::seconds(10);

// An unset variable and one set to an empty value both come back empty, so callers test for empty
// rather than null.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The INI file's lines, or none when there is no file; only a small regular file is read.
TIniFile32 ReadSettings(const fs::path& path, const char* what)
{
    TIniFile32 ini;
    // An absent file leaves ini with no lines, which ApplyCursorTheme detects through LineCount.
    if (const auto bytes = ReadRegularFileIfAny(path.string(), kMaxSettingsBytes, what))
        ini.SetText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    return ini;
}

void WriteSettings(const fs::path& path, const TIniFile32& ini)
{
    std::string text;
    // Every line, the last one included, ends in a newline, and the file is rewritten whole from
    // the INI's lines.
    for (const std::string& line : ini.Lines())
        text += line + "\n";
    // The folder may not exist yet, for example ~/.icons/default on a first apply or a fresh
    // config folder.
    fs::create_directories(path.parent_path());
    theme::WriteText(path, text);
}

// The names the [Icon Theme] section of ~/.icons/default/index.theme inherits.
std::vector<std::string> DefaultInherits(const std::string& home)
{
    const TIniFile32 ini =
        ReadSettings(fs::path(home) / ".icons/default/index.theme", "an index.theme");
    std::vector<std::string> names;
    // An absent file or key gives an empty string and so no names; "a, b" yields "a" and "b" once
    // trimmed.
    std::istringstream in(ini.ReadString("Icon Theme", "Inherits", ""));
    for (std::string name; std::getline(in, name, ',');)
        names.push_back(Trim(name));
    return names;
}

#ifndef _WIN32
// Returns the first executable regular file with that name among PATH's colon-separated folders,
// taken in order, or empty; an empty PATH finds nothing, and gsettings is then skipped.
std::string FindOnPath(const std::string& program, const std::string& path)
{
    std::istringstream in(path);
    for (std::string folder; std::getline(in, folder, ':');) {
        if (folder.empty())
            continue; // an empty entry means the working folder, which nobody means here
        const fs::path candidate = fs::path(folder) / program;
        // access checks the execute bit; is_regular_file rules out a folder, which can also carry
        // that bit.
        if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate))
            return candidate.string();
    }
    return {};
}

// Runs the program with its arguments as a list (no shell reads them) and says how it ended.
std::string RunSettingsTool(const std::string& program, const std::vector<std::string>& args)
{
    // argv points into program and args, which outlive the spawn; the list ends in a null pointer
    // as exec requires.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number rather than setting errno, hence strerror(error).
    if (const int error =
            posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ))
        return std::string("cannot start: ") + std::strerror(error);
    const auto deadline = std::chrono::steady_clock::now() + kSettingsToolLimit;
    int status = 0;
    // Polls every 10 ms instead of blocking, so the deadline holds: the wait lasts at most about
    // 10 s plus one poll.
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // waitpid gives 0 while the child still runs; EINTR simply polls again.
        if (done < 0 && errno != EINTR)
            return std::string("cannot wait for it: ") + std::strerror(errno);
        // On timeout the child is killed and then reaped so that it does not linger as a zombie.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "it did not answer within " + std::to_string(kSettingsToolLimit.count()) + " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An empty string means success; any other text is fitted into the caller's error message.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFEXITED(status))
        return "it ended with exit status " + std::to_string(WEXITSTATUS(status));
    return "it was ended by signal " + std::to_string(WTERMSIG(status));
}
#endif

} // namespace

DesktopSettings DesktopSettingsFromEnvironment()
{
    DesktopSettings settings;
    settings.home = Environment("HOME");
    settings.configHome = Environment("XDG_CONFIG_HOME");
    // An unset XDG_CONFIG_HOME means ~/.config; when HOME is also unset, configHome stays empty
    // and kcminputrc is never touched.
    if (settings.configHome.empty() && !settings.home.empty())
        settings.configHome = settings.home + "/.config";
    std::string dataHome = Environment("XDG_DATA_HOME");
    if (dataHome.empty() && !settings.home.empty())
        dataHome = settings.home + "/.local/share";
    std::string dataDirs = Environment("XDG_DATA_DIRS");
    // The usual default data folders apply when XDG_DATA_DIRS is unset or empty.
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    // Where X clients look for themes, in their order.
    if (!settings.home.empty())
        settings.themeFolders.push_back(settings.home + "/.icons");
    if (!dataHome.empty())
        settings.themeFolders.push_back(dataHome + "/icons");
    // Empty entries, as in "a::b", are skipped.
    std::istringstream in(dataDirs);
    for (std::string folder; std::getline(in, folder, ':');)
        if (!folder.empty())
            settings.themeFolders.push_back(folder + "/icons");
    settings.themeFolders.push_back("/usr/share/pixmaps");
    settings.path = Environment("PATH");
    // The match is case-insensitive and by substring, so "KDE" and "ubuntu:KDE" both count.
    settings.kde = AsciiLower(Environment("XDG_CURRENT_DESKTOP")).find("kde") != std::string::npos;
    return settings;
}

ThemeApplyReport ApplyCursorTheme(const std::string& name, std::optional<int> size,
                                  const DesktopSettings& desktop)
{
    // Runs before any path is built, so the name can neither lead out of a folder nor add lines to
    // the INI files.
    CheckThemeName(name);
    // "default" inherits the theme applied, so it cannot be that theme itself.
    if (name == "default")
        throw Error("\"default\" is where the applied theme is named, not a theme to apply.");
    if (desktop.home.empty())
        throw Error("HOME is not set: there is no ~/.icons/default to name the theme in.");
    std::error_code ec;
    // The theme exists when any search folder has name/cursors as a directory; a folder that
    // cannot be read counts as not holding it.
    const bool found = std::any_of(
        desktop.themeFolders.begin(), desktop.themeFolders.end(), [&](const std::string& folder) {
            return fs::is_directory(fs::path(folder) / name / "cursors", ec);
        });
    if (!found)
        throw Error(Format(texts::kThemeNotFound, name.c_str()));

    ThemeApplyReport report;
    const fs::path defaultDir = fs::path(desktop.home) / ".icons/default";
    if (fs::is_directory(defaultDir / "cursors", ec))
        report.warnings.push_back(defaultDir.string() +
                                  " holds cursors of its own, which X clients take before " + name +
                                  "'s.");
    const fs::path index = defaultDir / "index.theme";
    TIniFile32 ini = ReadSettings(index, "an index.theme");
    // A missing or empty index.theme is seeded with a header so that Inherits lands in an [Icon
    // Theme] section; an existing file keeps its other lines.
    if (ini.LineCount() == 0)
        ini.SetText("[Icon Theme]\nName=Default\nComment=The cursor theme X clients use\n");
    ini.WriteString("Icon Theme", "Inherits", name);
    WriteSettings(index, ini);
    report.written.push_back(index.string());

    // KDE keeps its own choice; a file is written only where KDE runs or has one already.
    const fs::path kcminputrc = fs::path(desktop.configHome) / "kcminputrc";
    // symlink_status makes a link named kcminputrc count as existing even when it points nowhere.
    if (!desktop.configHome.empty() &&
        (desktop.kde || fs::exists(fs::symlink_status(kcminputrc, ec)))) {
        TIniFile32 kde = ReadSettings(kcminputrc, "a KDE settings file");
        kde.WriteString("Mouse", "cursorTheme", name);
        if (size)
            kde.WriteInteger("Mouse", "cursorSize", *size);
        WriteSettings(kcminputrc, kde);
        report.written.push_back(kcminputrc.string());
    }

#ifndef _WIN32
    const std::string gsettings = FindOnPath("gsettings", desktop.path);
    if (!gsettings.empty()) {
        std::vector<std::pair<std::string, std::string>> keys = {{"cursor-theme", name}};
        if (size)
            keys.emplace_back("cursor-size", std::to_string(*size));
        // Each key is set by its own call, and the first failure throws; the message names the
        // index.theme already written, because that part has taken effect.
        for (const auto& [key, value] : keys) {
            const std::string problem =
                RunSettingsTool(gsettings, {"set", "org.gnome.desktop.interface", key, value});
            if (!problem.empty())
                throw Error(Format(texts::kThemeSettingsToolFailed, gsettings.c_str(), key.c_str(),
                                   problem.c_str(), index.string().c_str()));
        }
        report.gsettings = gsettings;
    }
#endif
    // The size took effect where kcminputrc was written (a second entry after index.theme) or
    // gsettings ran; a size of 32 with only index.theme written leaves sizeSet false and adds the
    // XCURSOR_SIZE warning.
    report.sizeSet = size && (report.written.size() > 1 || !report.gsettings.empty());
    if (size && !report.sizeSet)
        report.warnings.push_back("neither GNOME's nor KDE's settings are here to take the size: "
                                  "X clients take it from XCURSOR_SIZE=" +
                                  std::to_string(*size) + ".");
    return report;
}

std::string UninstallCursorTheme(const std::string& name, const std::string& home)
{
    CheckThemeName(name);
    const fs::path icons = fs::path(home) / ".icons";
    const fs::path target = icons / name;
    std::error_code ec;
    // symlink_status sees a link at that name as a link instead of following it, so the
    // is_directory test below refuses links.
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status))
        throw Error(Format(texts::kThemeNotInstalled, name.c_str(), icons.string().c_str()));
    // A link or a theme without our mark was put there by someone else.
    if (!fs::is_directory(status) || !theme::BuiltByUs(target))
        throw Error(Format(texts::kThemeNotOursToRemove, target.string().c_str()));
    // Moved aside first, so a removal that stops half way leaves no half theme under its name.
    const fs::path aside = UnusedFileName(icons.string(), "." + name + ".removed-", "");
    fs::rename(target, aside);
    // Errors are dropped through ec: anything left over sits under the hidden name, not under the
    // theme's.
    fs::remove_all(aside, ec);
    // The removal has already succeeded here; a non-empty result is a note for the caller, and an
    // empty one means there is nothing to add.
    const std::vector<std::string> inherits = DefaultInherits(home);
    if (std::find(inherits.begin(), inherits.end(), name) != inherits.end())
        return "It is still named in " + (icons / "default/index.theme").string() +
               ": apply another theme.";
    return {};
}

} // namespace quillaby
