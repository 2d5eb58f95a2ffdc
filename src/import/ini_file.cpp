#include "import/ini_file.h"

#include "platform/stream.h"

#include <cctype>
#include <filesystem>
#include <limits>

namespace quillaby {
namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string Trim(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsSectionHeader(const std::string& line)
{
    const std::string t = Trim(line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

std::string KeyOf(const std::string& line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
}

std::string ValueOf(const std::string& line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool TryStrToInt(const std::string& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    }
    if (i >= text.size())
        return false;
    // Hexadecimal text may spell any 32-bit pattern ($FFFFFFFF is -1); decimal must fit.
    const std::uint64_t limit =
        hex ? 0xFFFFFFFFull
            : static_cast<std::uint64_t>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? HexDigit(text[i])
                : (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return false;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    const auto signedValue = static_cast<std::int64_t>(hex ? static_cast<std::int32_t>(bits)
                                                           : static_cast<std::int64_t>(magnitude));
    value = static_cast<int>(negative ? -signedValue : signedValue);
    return true;
}

TIniFile32::TIniFile32(std::string fileName) : m_fileName(std::move(fileName))
{
    std::error_code ec;
    if (!m_fileName.empty() && std::filesystem::is_regular_file(m_fileName, ec))
        LoadFromFile(m_fileName);
}

void TIniFile32::SetText(const std::string& text)
{
    Lines.clear();
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            Lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        Lines.push_back(std::move(line));
}

std::string TIniFile32::Text() const
{
    std::string text;
    for (const std::string& line : Lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TIniFile32::LoadFromFile(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    SetText(std::string(bytes.begin(), bytes.end()));
}

void TIniFile32::SaveToFile(const std::string& path) const
{
    const std::string text = Text();
    SafeFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}

int TIniFile32::FindSection(const std::string& name) const
{
    const std::string header = "[" + name + "]";
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (EqualNoCase(Lines[i], header))
            return static_cast<int>(i);
    return -1;
}

std::string TIniFile32::ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const
{
    const int header = FindSection(section);
    if (header < 0)
        return defaultValue;
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < Lines.size(); ++i) {
        if (IsSectionHeader(Lines[i]))
            break;
        if (KeyOf(Lines[i]) == key) {
            const std::string value = ValueOf(Lines[i]);
            return value.empty() ? defaultValue : value;
        }
    }
    return defaultValue;
}

int TIniFile32::ReadInteger(const std::string& section, const std::string& key,
                            int defaultValue) const
{
    std::string text = ReadString(section, key, std::string());
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

void TIniFile32::WriteString(const std::string& section, const std::string& key,
                             const std::string& value)
{
    const int header = FindSection(section);
    if (header < 0) {
        Lines.emplace_back();
        Lines.push_back("[" + section + "]");
        if (!key.empty())
            Lines.push_back(key + "=" + value);
        return;
    }
    if (key.empty())
        return;
    const std::string entry = key + "=" + value;
    std::size_t i = static_cast<std::size_t>(header) + 1;
    for (; i < Lines.size() && !IsSectionHeader(Lines[i]); ++i)
        if (KeyOf(Lines[i]) == key) {
            Lines[i] = entry;
            return;
        }
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(i), entry);
}

void TIniFile32::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

} // namespace quillaby
