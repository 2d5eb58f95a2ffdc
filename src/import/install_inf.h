#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillaby {

// The most an install file may hold: real cursor schemes' are a few kilobytes.
inline constexpr std::int64_t kMaxInstallInfBytes = std::int64_t{1} << 20;

// The parts of a Windows setup file (.inf) that a cursor scheme's installer uses: its lines
// outside comments and section headers, its [Strings] for substitution, and where its copy
// sections take each file from.
struct InstallInf
{
    struct Line
    {
        std::string section; // lower case
        std::string text;
    };
    std::vector<Line> lines;
    std::map<std::string, std::string> strings; // keys in lower case
    // Destination file name (lower case) to its source, relative to the install file's folder
    // with '/' between folders.
    std::map<std::string, std::string> copySources;
};

InstallInf ParseInstallInf(const std::string& text);
// Reads only a regular file of at most kMaxInstallInfBytes.
InstallInf ReadInstallInf(const std::string& path);

// Fields of a line split at commas outside quotes, each trimmed and unquoted.
std::vector<std::string> InfFields(const std::string& line);

// The value with its strings substituted; directory numbers and unknown names give nothing.
std::string InfSubstituted(const InstallInf& inf, const std::string& value);

// The values of the cursor schemes the install file registers, for the user (HKCU) or for the
// whole machine (HKLM), in the order of its lines: each lists the scheme's files in role order.
std::vector<std::string> InfCursorSchemes(const InstallInf& inf);

// Where setup takes the file a value names, relative to the install file's folder ('/' between
// folders; it may start with ".."), empty when it names none. A destination such as
// "%10%\%CUR_DIR%\%pointer%" is found by its file name among the copy sections' files, else
// beside the install file; a relative value such as "..\base\pointer.cur" is the source itself.
std::string InfSourcePath(const InstallInf& inf, const std::string& value);

} // namespace quillaby
