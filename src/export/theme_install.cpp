/*
 * Installs a built theme folder into ~/.icons under the name its index.theme gives. ThemeName
 * reads Name= from the [Icon Theme] section and falls back to the folder's name.
 * InstallCursorTheme refuses a source and target that nest, or a target this program did not
 * build. It then copies the source to a hidden folder, moves any old theme aside, moves the copy
 * into place, and puts the old theme back if that last move fails. A caller-supplied rename can
 * stand in for fs::rename at every move.
 */
#include "export/cursor_theme.h"

#include "export/theme_files.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/text.h"

#include <filesystem>
#include <sstream>

namespace quillaby {

namespace fs = std::filesystem;
using theme::CheckThemeName;
using theme::kThemeComment;

std::string ThemeName(const std::string& themeDir)
{
    // Only lines inside [Icon Theme] count, and the first Name= with a value wins; a bare "Name="
    // is passed over.
    std::istringstream in(theme::ReadIndexTheme(themeDir).value_or(std::string()));
    std::string line;
    bool iconTheme = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '[')
            iconTheme = line == "[Icon Theme]";
        else if (iconTheme && line.rfind("Name=", 0) == 0 && line.size() > 5)
            return line.substr(5);
    }
    // The folder's own name is used when no usable Name is found or there is no index.theme.
    return fs::absolute(themeDir).lexically_normal().filename().string();
}

namespace {

// Whether `inner` is `outer` or lies below it.
bool Within(const fs::path& inner, const fs::path& outer)
{
    // For outer /a/b, inner /a/b/c gives "c" (within) and /a/x gives "../x" (not within); equal
    // paths give ".", which counts as within.
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

std::string InstallCursorTheme(const std::string& themeDir, const std::string& home,
                               const RenameFolder& rename)
{
    const auto move = [&](const fs::path& from, const fs::path& to) {
        if (rename)
            rename(from.string(), to.string());
        else
            fs::rename(from, to);
    };
    std::error_code ec;
    if (!fs::exists(fs::path(themeDir) / "index.theme", ec))
        throw Error(Format(texts::kThemeNotATheme, themeDir.c_str()));
    const std::string name = ThemeName(themeDir);
    CheckThemeName(name);
    // weakly_canonical resolves links in the part that exists, so the comparisons below are
    // between real folders.
    const fs::path icons = fs::weakly_canonical(fs::path(home) / ".icons");
    const fs::path target = icons / name;
    const fs::path source = fs::weakly_canonical(themeDir);
    // A theme that already sits in its place is left as it is and reported as installed.
    if (source == target)
        return target.string();
    // Nested folders would make the copy include itself, or make the replacement delete the
    // source.
    if (Within(source, target) || Within(target, source))
        throw Error(Format(texts::kThemeInsideItself, themeDir.c_str()));
    // Only a theme carrying this program's comment may be replaced.
    const bool replacing = fs::exists(target, ec);
    if (replacing && !theme::BuiltByUs(target))
        throw Error(Format(texts::kThemeNotOurs, target.string().c_str()));

    // The new copy is made beside the old one and takes its place only once complete.
    fs::create_directories(icons);
    // Two separate hidden names in ~/.icons, so the rename steps stay within one folder.
    const fs::path fresh = UnusedFileName(icons.string(), "." + name + ".new-", "");
    const fs::path old = UnusedFileName(icons.string(), "." + name + ".old-", "");
    try {
        // copy_symlinks copies links as links, so cursor names that a build made as links stay
        // links.
        fs::copy(source, fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        if (replacing)
            move(target, old);
    }
    catch (...) {
        fs::remove_all(fresh, ec);
        throw;
    }
    try {
        // On failure the partial copy is discarded before the old theme is restored.
        move(fresh, target);
    }
    catch (...) {
        fs::remove_all(fresh, ec);
        // The user's theme went aside under a hidden name: it goes back where it was.
        if (replacing) {
            try {
                move(old, target);
            }
            catch (const std::exception&) {
                throw Error(
                    Format(texts::kThemeKeptAside, target.string().c_str(), old.string().c_str()));
            }
        }
        throw;
    }
    // The old theme is deleted only once the new one is in place; a failure here is ignored and
    // leaves the hidden folder behind.
    fs::remove_all(old, ec);
    return target.string();
}

} // namespace quillaby
