/*
 * File helpers that the theme commands share: removing a link before a write, writing a text file
 * whole, reading a theme's bounded index.theme, telling from its Comment line whether a theme came
 * from this program, and rejecting theme names that could escape a folder or break a line.
 */
#include "export/theme_files.h"

#include "import/regular_file.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>

namespace quillaby::theme {

namespace fs = std::filesystem;

void ReplaceLink(const fs::path& path)
{
    std::error_code ec;
    // A path that is no link, or does not exist, is left alone; only a link that cannot be removed
    // throws, with the system's message when there is one.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::remove(path, ec))
        throw FileError(Format(texts::kFileCreateError, path.string().c_str(),
                               ec ? ec.message().c_str() : "The link cannot be replaced."));
}

void WriteText(const fs::path& path, const std::string& text)
{
    // The link goes first, so the committed file takes the name itself and does not replace a
    // link's target.
    ReplaceLink(path);
    SafeFileWriter writer(path.string());
    writer.Write(text.data(), text.size());
    writer.Commit();
}

std::optional<std::string> ReadIndexTheme(const fs::path& themeDir)
{
    const auto bytes = ReadRegularFileIfAny((themeDir / "index.theme").string(),
                                            kMaxIndexThemeBytes, "an index.theme");
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool BuiltByUs(const fs::path& themeDir)
{
    // A folder without an index.theme reads as empty and is therefore never taken as one of ours.
    const std::string index = ReadIndexTheme(themeDir).value_or(std::string());
    std::size_t start = 0;
    while (start < index.size()) {
        // The last line may lack a newline, in which case it ends at the string's end; Trim lets
        // surrounding spaces still match.
        const std::size_t end = std::min(index.find('\n', start), index.size());
        if (Trim(index.substr(start, end - start)) == "Comment=" + std::string(kThemeComment))
            return true;
        // Stepping past the newline; after the last line start exceeds the size and the loop ends.
        start = end + 1;
    }
    return false;
}

namespace {

// Control characters shown as escapes, so the message itself stays on one line.
std::string Shown(const std::string& name)
{
    std::string shown;
    for (unsigned char c : name) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            // A control byte such as 0x1B becomes the four characters \x1B, which fit with the
            // terminator.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        } else
            shown += static_cast<char>(c);
    }
    return shown;
}

} // namespace

void CheckThemeName(const std::string& name)
{
    // Control characters are tested first, so only that message needs Shown; the second message
    // can print the name as it is.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        throw Error("\"" + Shown(name) +
                    "\" cannot be the name of a cursor theme: it holds a control character.");
    // Empty, ".", "..", or any slash or backslash would, once joined to a folder, name that
    // folder, its parent or some other place.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        throw Error("\"" + name + "\" cannot be the name of a cursor theme folder.");
}

} // namespace quillaby::theme
