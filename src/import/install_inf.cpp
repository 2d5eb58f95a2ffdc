#include "import/install_inf.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace quillaby {

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Unquoted(const std::string& text)
{
    const std::string trimmed = Trim(text);
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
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
            section = Lower(line.substr(1, line.find(']') - 1));
            continue;
        }
        inf.lines.push_back(line);
        const auto equals = line.find('=');
        if (section == "strings" && equals != std::string::npos)
            inf.strings[Lower(Trim(line.substr(0, equals)))] = Unquoted(line.substr(equals + 1));
    }
    return inf;
}

InstallInf ReadInstallInf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseInstallInf(text.str());
}

std::string InfFileName(const InstallInf& inf, const std::string& value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto end = value[i] == '%' ? value.find('%', i + 1) : std::string::npos;
        if (end == std::string::npos) {
            text += value[i];
            continue;
        }
        const auto found = inf.strings.find(Lower(value.substr(i + 1, end - i - 1)));
        if (found != inf.strings.end())
            text += found->second;
        i = end;
    }
    const auto slash = text.find_last_of("\\/");
    return Trim(slash == std::string::npos ? text : text.substr(slash + 1));
}

} // namespace quillaby
