#pragma once

#include <map>
#include <string>
#include <vector>

namespace quillaby {

// The parts of a Windows setup file (.inf) that a cursor scheme's installer uses: its lines
// outside comments and section headers, and its [Strings] for substitution.
struct InstallInf
{
    std::vector<std::string> lines;
    std::map<std::string, std::string> strings; // keys in lower case
};

InstallInf ParseInstallInf(const std::string& text);
InstallInf ReadInstallInf(const std::string& path);

// Fields of a line split at commas outside quotes, each trimmed and unquoted.
std::vector<std::string> InfFields(const std::string& line);

// "%10%\%CUR_DIR%\%pointer%" to "arrow.cur": strings substituted, folders dropped.
std::string InfFileName(const InstallInf& inf, const std::string& value);

} // namespace quillaby
