/*
 * Dispatches the theme actions build, install, uninstall, apply and export-windows. Each action
 * checks its own count of file arguments and refuses the options that belong to other actions
 * before calling the theme library. ThemeInput lets build, install and export-windows take an
 * archive in place of a folder by unpacking it for as long as it lives. Say prints status lines to
 * stderr unless quiet is set, while warnings are printed with fprintf and so print either way.
 */
#include "cli/commands.h"

#include "export/cursor_theme.h"
#include "import/archive.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quillaby::cli {
namespace {

// -q silences only these lines; warnings elsewhere in this file bypass Say.
void Say(const Invocation& invocation, const std::string& text)
{
    if (!invocation.quiet)
        std::fprintf(stderr, "%s\n", text.c_str());
}

// Refuses the four build-only options, naming the action in the reason.
void RefuseBuildOptions(const Invocation& invocation, const char* action)
{
    for (const char* option : {"--name", "--sizes", "--copies", "--inherits"})
        RefuseOption(invocation, option, std::string("does not apply to theme ") + action);
}

// A theme or scheme given as a .zip or tar archive is unpacked for the command's length; what
// was left out of it is said as a warning.
struct ThemeInput
{
    // Only a name that IsArchiveName accepts and that is not an existing directory is unpacked. A
    // folder named like "x.zip" is used as a folder.
    explicit ThemeInput(const std::string& given) : path(given)
    {
        std::error_code ec;
        if (!IsArchiveName(given) || std::filesystem::is_directory(given, ec))
            return;
        // Unpacking errors are reported under the archive's input name. Afterwards path names the
        // unpacked folder that archive owns, so the ThemeInput must outlive every use of path.
        archive =
            Concerning(InputName(given), [&] { return std::make_unique<UnpackedArchive>(given); });
        path = archive->Folder();
        for (const std::string& warning : archive->Warnings())
            std::fprintf(stderr, "%s: warning: %s\n", given.c_str(), warning.c_str());
    }
    std::unique_ptr<UnpackedArchive> archive;
    std::string path;
};

// An empty HOME is treated like an unset one.
std::string Home()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw Error("HOME is not set: there is no ~/.icons to work in.");
    return home;
}

int Build(const Invocation& invocation)
{
    // files[0] is the action, so 3 means action, source and output folder.
    if (invocation.files.size() != 3)
        throw UsageError("theme build takes a folder (or its install.inf) and an output folder");
    RefuseOption(invocation, "--size", "applies only to theme apply");
    ThemeBuildOptions options;
    if (const auto name = invocation.Value("--name"))
        options.name = *name;
    if (const auto sizes = invocation.Value("--sizes"))
        options.xcursor.sizes = XcursorSizesOption(*sizes);
    options.copies = invocation.Has("--copies");
    if (const auto inherits = invocation.Value("--inherits"))
        options.inherits = *inherits;
    const ThemeInput input(invocation.files[1]);
    const std::string& source = input.path;
    const ThemeBuildReport report = Concerning(InputName(invocation.files[1]), [&] {
        return BuildCursorTheme(source, invocation.files[2], options, TerminalProgress("Building"));
    });
    // An install file found under another name is named, so the user knows which one spoke.
    std::string installName = std::filesystem::path(report.installFile).filename().string();
    for (char& c : installName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!report.installFile.empty() && report.installFile != source && installName != "install.inf")
        Say(invocation, "Roles named by \"" +
                            std::filesystem::path(report.installFile).filename().string() + "\".");
    // report.sources, report.problems and CursorRoles() are indexed by the same role. Each role
    // without a source is listed with its problem, if any. With 15 of 17 sources filled, the
    // summary reads "15 of 17 roles".
    int roles = 0;
    for (std::size_t role = 0; role < report.sources.size(); ++role)
        if (!report.sources[role].empty())
            ++roles;
        else
            Say(invocation,
                std::string("no cursor for ") + CursorRoles()[role].registryName +
                    (report.problems[role].empty() ? "" : ": " + report.problems[role]));
    Say(invocation, "Built cursor theme \"" + report.name + "\" with " + std::to_string(roles) +
                        " of " + std::to_string(report.sources.size()) + " roles.");
    return 0;
}

int Install(const Invocation& invocation)
{
    if (invocation.files.size() != 2)
        throw UsageError("theme install takes the theme's folder");
    for (const char* option : {"--name", "--sizes", "--copies", "--inherits", "--size"})
        RefuseOption(invocation, option, "applies only to theme build or export-windows");
    // HOME is read before ThemeInput, so a missing HOME fails before any archive is unpacked.
    const std::string home = Home();
    const ThemeInput theme(invocation.files[1]);
    const std::string target = Concerning(InputName(invocation.files[1]),
                                          [&] { return InstallCursorTheme(theme.path, home); });
    Say(invocation, "Installed cursor theme in " + target + ".");
    return 0;
}

int Uninstall(const Invocation& invocation)
{
    if (invocation.files.size() != 2)
        throw UsageError("theme uninstall takes the name of an installed theme");
    RefuseBuildOptions(invocation, "uninstall");
    RefuseOption(invocation, "--size", "does not apply to theme uninstall");
    const std::string& name = invocation.files[1];
    // The uninstall's note is printed as a warning after the success line.
    const std::string note = UninstallCursorTheme(name, Home());
    Say(invocation, "Removed cursor theme \"" + name + "\".");
    if (!note.empty())
        std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), note.c_str());
    return 0;
}

int Apply(const Invocation& invocation)
{
    if (invocation.files.size() != 2)
        throw UsageError("theme apply takes the name of an installed theme");
    RefuseBuildOptions(invocation, "apply");
    std::optional<int> size;
    // The size is limited to 1 to 512; without --size, no size reaches ApplyCursorTheme.
    if (const auto value = invocation.Value("--size"))
        size = ParseIntOption("--size", *value, 1, 512);
    const std::string& name = invocation.files[1];
    const ThemeApplyReport report = ApplyCursorTheme(name, size, DesktopSettingsFromEnvironment());
    for (const std::string& warning : report.warnings)
        std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), warning.c_str());
    std::string where;
    // The written files are joined with ", ", and GNOME's settings are appended when the report
    // lists a gsettings change.
    for (const std::string& file : report.written)
        where += (where.empty() ? "" : ", ") + file;
    if (!report.gsettings.empty())
        where += ", GNOME's settings";
    // The size is mentioned only when the report says it was set.
    Say(invocation, "Applied cursor theme \"" + name + "\"" +
                        (report.sizeSet ? " at size " + std::to_string(*size) : std::string()) +
                        " in " + where + ".");
    return 0;
}

int ExportWindows(const Invocation& invocation)
{
    if (invocation.files.size() != 3)
        throw UsageError(
            "theme export-windows takes an X cursor theme folder and an output folder");
    for (const char* option : {"--name", "--sizes", "--copies", "--inherits"})
        RefuseOption(invocation, option, "applies only to theme build");
    // Every nominal size is written, so there is no size to choose.
    RefuseOption(invocation, "--size", "applies only to theme apply");
    const ThemeInput theme(invocation.files[1]);
    std::vector<std::string> warnings;
    // The library fills warnings through the pointer. They are printed after the export under the
    // input name, and they also change the ending of the summary line.
    const int written = Concerning(InputName(invocation.files[1]), [&] {
        return ExportThemeToWindows(theme.path, invocation.files[2], &warnings);
    });
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", invocation.files[1].c_str(), warning.c_str());
    Say(invocation, "Wrote " + std::to_string(written) + " Windows cursors and install.inf" +
                        (warnings.empty() ? "." : "; passed over what could not be read."));
    return 0;
}

} // namespace

// files[0] holds the action word. Any other word is a UsageError listing the five actions.
int RunTheme(const Invocation& invocation)
{
    const std::string& action = invocation.files[0];
    if (action == "build")
        return Build(invocation);
    if (action == "install")
        return Install(invocation);
    if (action == "export-windows")
        return ExportWindows(invocation);
    if (action == "uninstall")
        return Uninstall(invocation);
    if (action == "apply")
        return Apply(invocation);
    throw UsageError("theme takes build, install, uninstall, apply or export-windows, not " +
                     action);
}

} // namespace quillaby::cli
