#include "import/install_inf.h"

#include "import/regular_file.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace quillaby {

namespace {

constexpr std::size_t kMaxInfPath = 4096;

std::string Unquoted(const std::string& text)
{
    const std::string trimmed = Trim(text);
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

std::string LastComponent(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    return Trim(slash == std::string::npos ? path : path.substr(slash + 1));
}

// A path from the root or a drive ("C:") names no file beside the install file.
bool Absolute(const std::string& path)
{
    return !path.empty() &&
           (path.front() == '\\' || path.front() == '/' || (path.size() >= 2 && path[1] == ':'));
}

// "%10%\..." names the Windows folder, "%24%\..." the system drive's root, and so on.
bool StartsWithDirectoryNumber(const std::string& value)
{
    const auto end = value.size() > 1 && value[0] == '%' ? value.find('%', 1) : std::string::npos;
    return end != std::string::npos && end > 1 &&
           std::all_of(value.begin() + 1, value.begin() + static_cast<std::ptrdiff_t>(end),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A copy section's source, relative to the install file's folder with '/' between folders: a
// leading separator means the folder setup was started from, and a drive names no file of ours.
std::string SourceBeside(std::string path)
{
    path = Trim(path);
    if (path.size() >= 2 && path[1] == ':')
        return LastComponent(path);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path.substr(std::min(path.find_first_not_of('/'), path.size()));
}

// Setup copies each file of a copy section, "destination[,source,...]", into the destination
// folder under the destination's name, taking it from the source (the destination when none is
// given) relative to the install file's folder.
void FindCopySources(InstallInf& inf)
{
    std::set<std::string> sections;
    for (const InstallInf::Line& line : inf.lines) {
        const auto equals = line.text.find('=');
        if (equals == std::string::npos ||
            AsciiLower(Trim(line.text.substr(0, equals))) != "copyfiles")
            continue;
        for (const std::string& name : InfFields(line.text.substr(equals + 1))) {
            if (!name.empty() && name.front() == '@') {
                const std::string file = InfSubstituted(inf, name.substr(1));
                inf.copySources.emplace(AsciiLower(LastComponent(file)), SourceBeside(file));
            } else if (!name.empty()) {
                sections.insert(AsciiLower(name));
            }
        }
    }
    for (const InstallInf::Line& line : inf.lines) {
        if (sections.count(line.section) == 0)
            continue;
        const std::vector<std::string> fields = InfFields(line.text);
        const std::string destination = InfSubstituted(inf, fields[0]);
        std::string source = fields.size() > 1 ? InfSubstituted(inf, fields[1]) : std::string();
        if (Trim(source).empty())
            source = destination;
        const std::string name = AsciiLower(LastComponent(destination));
        if (!name.empty())
            inf.copySources.emplace(name, SourceBeside(source));
    }
}

} // namespace

std::vector<std::string> InfFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    for (std::string& field : fields)
        field = Unquoted(field);
    return fields;
}

InstallInf ParseInstallInf(const std::string& text)
{
    InstallInf inf;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.find(']') != std::string::npos) {
            section = AsciiLower(line.substr(1, line.find(']') - 1));
            continue;
        }
        inf.lines.push_back({section, line});
        const auto equals = line.find('=');
        if (section == "strings" && equals != std::string::npos)
            inf.strings[AsciiLower(Trim(line.substr(0, equals)))] =
                Unquoted(line.substr(equals + 1));
    }
    FindCopySources(inf);
    return inf;
}

InstallInf ReadInstallInf(const std::string& path)
{
    const std::vector<std::uint8_t> bytes =
        ReadRegularFile(path, kMaxInstallInfBytes, "an install file");
    return ParseInstallInf(std::string(bytes.begin(), bytes.end()));
}

std::string InfSubstituted(const InstallInf& inf, const std::string& value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Strings that name strings many times over could make any length: no path is this long.
        if (text.size() > kMaxInfPath)
            return {};
        const auto end = value[i] == '%' ? value.find('%', i + 1) : std::string::npos;
        if (end == std::string::npos) {
            text += value[i];
            continue;
        }
        const auto found = inf.strings.find(AsciiLower(value.substr(i + 1, end - i - 1)));
        if (found != inf.strings.end())
            text += found->second;
        i = end;
    }
    return text.size() > kMaxInfPath ? std::string() : text;
}

std::vector<std::string> InfCursorSchemes(const InstallInf& inf)
{
    // Converters often register a scheme for the machine only, under the Windows version key.
    static const std::set<std::string> keys = {
        "hkcu|control panel\\cursors\\schemes",
        "hkey_current_user|control panel\\cursors\\schemes",
        "hklm|software\\microsoft\\windows\\currentversion\\control panel\\cursors\\schemes",
        "hkey_local_machine|software\\microsoft\\windows\\currentversion\\control "
        "panel\\cursors\\schemes",
    };
    std::vector<std::string> schemes;
    for (const InstallInf::Line& line : inf.lines) {
        const std::vector<std::string> fields = InfFields(line.text);
        if (fields.size() >= 5 && keys.count(AsciiLower(fields[0] + "|" + fields[1])))
            schemes.push_back(fields[4]);
    }
    return schemes;
}

std::string InfSourcePath(const InstallInf& inf, const std::string& value)
{
    const std::string text = Trim(InfSubstituted(inf, value));
    const std::string name = LastComponent(text);
    if (name.empty())
        return {};
    const bool bareName = text.find_first_of("\\/") == std::string::npos;
    // A path that starts at a directory number ("%10%\...") or a drive is where setup puts the
    // file; what it copies there comes from the copy sections.
    const bool destination = Absolute(text) || StartsWithDirectoryNumber(Trim(value));
    if (bareName || destination) {
        const auto found = inf.copySources.find(AsciiLower(name));
        return found != inf.copySources.end() ? found->second : name;
    }
    return SourceBeside(text);
}

} // namespace quillaby
