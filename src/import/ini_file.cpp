#include "import/ini_file.h"

#include "platform/stream.h"
#include "platform/text.h"

#include <filesystem>
#include <limits>

namespace quillaby {
namespace {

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

} // namespace

bool TryStrToInt(const std::string& text, int& value)
{
    std::string_view rest(text);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const bool hex = !rest.empty() && rest.front() == '$';
    if (hex)
        rest.remove_prefix(1);
    // Hexadecimal text may spell any 32-bit pattern ($FFFFFFFF is -1); decimal must fit.
    const std::int64_t limit =
        hex ? 0xFFFFFFFF : std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
    const std::optional<std::int64_t> magnitude = ParseInteger(rest, 0, limit, hex ? 16 : 10);
    if (!magnitude)
        return false;
    const std::int64_t signedValue =
        hex ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*magnitude)) : *magnitude;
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
