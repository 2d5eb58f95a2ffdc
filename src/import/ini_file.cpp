/*
 * Keeps an INI file as one text buffer, with each line stored as an offset and length into it, so
 * lines are views rather than separate strings. Section headers are indexed in two ways:
 * `m_regions` lists their line numbers in order, and `m_table` is an open-addressed hash table of
 * 1-based region numbers keyed by the header text, ignoring case. Appending a line only indexes
 * the new line, while inserting a line or writing one that reads as a header rebuilds the index.
 * Reads and writes find the section's region, then scan its lines up to the next header for the
 * key. A replaced line's old text stays in the buffer until `SetText` runs.
 */
#include "import/ini_file.h"

#include "platform/errors.h"
#include "platform/stream.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace quillaby {
namespace {

bool IsBlank(char c)
{
    // Every control character counts as blank, tab included.
    return static_cast<unsigned char>(c) <= ' ';
}

// Trims without copying: the index and the lookups work on views into the file's one buffer.
std::string_view TrimView(std::string_view text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::uint64_t HashNoCase(std::string_view text)
{
    // Uses FNV-1a over lower-cased ASCII, so headers that differ only in case hash alike.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
    return hash;
}

bool IsSectionHeader(std::string_view line)
{
    const std::string_view t = TrimView(line);
    // "[]" counts as a header too.
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

std::string_view KeyOf(std::string_view line)
{
    // A line without '=' gives an empty key.
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : TrimView(line.substr(0, eq));
}

std::string_view ValueOf(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : TrimView(line.substr(eq + 1));
}

} // namespace

bool TryStrToInt(const std::string& text, int& value)
{
    std::string_view rest(text);
    // Only spaces are skipped, not tabs.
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
    // On failure `value` is left untouched.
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
    // A missing path or a non-regular file leaves the file empty. Filesystem errors go into `ec`
    // instead of throwing.
    if (!m_fileName.empty() && std::filesystem::is_regular_file(m_fileName, ec))
        LoadFromFile(m_fileName);
}

std::vector<std::string> TIniFile32::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        lines.emplace_back(Line(i));
    return lines;
}

TIniFile32::Span TIniFile32::Store(std::string_view line)
{
    // Spans hold 32-bit offsets, so the buffer may not pass 0xFFFFFFFF bytes.
    if (m_text.size() + line.size() > 0xFFFFFFFFu)
        throw Error("The text is too large.");
    const Span span{static_cast<std::uint32_t>(m_text.size()),
                    static_cast<std::uint32_t>(line.size())};
    m_text.append(line);
    return span;
}

std::size_t TIniFile32::Slot(std::string_view header) const
{
    // The table size is a power of two (16, then doubling), so the mask wraps the probe. `Index`
    // keeps the load at half or less, so a free slot always ends the loop. The table must be
    // non-empty here.
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = HashNoCase(header) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = m_table[slot];
        // A slot holds a 1-based region number, and 0 means free. A match compares the stored
        // header's text while ignoring case.
        if (entry == 0 || EqualNoCase(Line(m_regions[entry - 1]), header))
            return slot;
    }
}

void TIniFile32::Grow()
{
    // The new table is twice as large (at least 16), and each stored entry is probed into it
    // again.
    std::vector<std::uint32_t> old(std::max<std::size_t>(16, m_table.size() * 2), 0);
    old.swap(m_table);
    for (const std::uint32_t entry : old)
        if (entry != 0)
            m_table[Slot(Line(m_regions[entry - 1]))] = entry;
}

void TIniFile32::Index(bool fromStart)
{
    if (fromStart) {
        m_regions.clear();
        m_table.clear();
        m_named = 0;
        m_indexed = 0;
    }
    for (; m_indexed < m_lines.size(); ++m_indexed) {
        const std::string_view line = Line(m_indexed);
        if (!IsSectionHeader(line))
            continue;
        // Every header, even a padded one, starts a region and so ends the section before it.
        m_regions.push_back(static_cast<std::uint32_t>(m_indexed));
        // Only a line that is exactly "[name]" can be found; a padded one still ends a section.
        if (line.size() < 2 || line.front() != '[' || line.back() != ']')
            continue;
        // The load stays at half or less: a 16-slot table takes 8 names, and the 9th doubles it to
        // 32.
        if ((m_named + 1) * 2 > m_table.size())
            Grow();
        const std::size_t slot = Slot(line);
        // For a duplicated header only the first keeps the slot. Later copies still end the
        // section before them, but lookups never reach their lines.
        if (m_table[slot] == 0) {
            m_table[slot] = static_cast<std::uint32_t>(m_regions.size());
            ++m_named;
        }
    }
}

std::size_t TIniFile32::RegionEnd(std::size_t region) const
{
    // A region runs up to the next header, or to the end of the file for the last one.
    return region + 1 < m_regions.size() ? m_regions[region + 1] : m_lines.size();
}

std::size_t TIniFile32::RegionOf(const std::string& section) const
{
    if (m_table.empty())
        return std::string::npos;
    // Lookups build "[name]" with no padding and match it ignoring case.
    const std::uint32_t entry = m_table[Slot("[" + section + "]")];
    return entry == 0 ? std::string::npos : entry - 1;
}

void TIniFile32::Append(std::string_view line)
{
    m_lines.push_back(Store(line));
    Index();
}

void TIniFile32::SetText(std::string_view text)
{
    m_text.clear();
    m_lines.clear();
    m_text.reserve(text.size());
    std::size_t begin = 0;
    // CR, LF and CRLF all end a line: "a\r\n\r\nb" gives "a", "" and "b". A final line ending adds
    // no empty line.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        m_lines.push_back(Store(text.substr(begin, i - begin)));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        begin = i + 1;
    }
    if (begin < text.size())
        m_lines.push_back(Store(text.substr(begin)));
    Index(true);
}

std::string TIniFile32::Text() const
{
    std::size_t size = 0;
    for (const Span& line : m_lines)
        size += line.size + 2;
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        text += Line(i);
        text += "\r\n";
    }
    return text;
}

void TIniFile32::LoadFromFile(const std::string& path, std::uint64_t limit)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path, limit);
    SetText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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
    const std::size_t region = RegionOf(name);
    return region == std::string::npos ? -1 : static_cast<int>(m_regions[region]);
}

std::string TIniFile32::ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const
{
    const std::size_t region = RegionOf(section);
    if (region == std::string::npos)
        return defaultValue;
    const std::size_t end = RegionEnd(region);
    // The scan starts after the header. The first line whose trimmed key equals `key` exactly,
    // case included, is used.
    for (std::size_t i = m_regions[region] + 1; i < end; ++i)
        if (KeyOf(Line(i)) == key) {
            const std::string_view value = ValueOf(Line(i));
            // An empty value reads as the default.
            return value.empty() ? defaultValue : std::string(value);
        }
    return defaultValue;
}

int TIniFile32::ReadInteger(const std::string& section, const std::string& key,
                            int defaultValue) const
{
    std::string text = ReadString(section, key, std::string());
    // "0x1F" is rewritten as "$1F" for `TryStrToInt`. A missing, empty or unparsable value gives
    // the default.
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

void TIniFile32::WriteString(const std::string& section, const std::string& key,
                             const std::string& value)
{
    const std::size_t region = RegionOf(section);
    if (region == std::string::npos) {
        // A new section goes at the end, after a blank line. An empty key writes the header alone.
        Append({});
        Append("[" + section + "]");
        if (!key.empty())
            Append(key + "=" + value);
        return;
    }
    if (key.empty())
        return;
    const std::string entry = key + "=" + value;
    // An entry that reads as a header would split its section: the index starts over.
    const bool splits = IsSectionHeader(entry);
    const std::size_t end = RegionEnd(region);
    for (std::size_t i = m_regions[region] + 1; i < end; ++i)
        if (KeyOf(Line(i)) == key) {
            // The new text is appended to the buffer, and the old line's bytes stay there.
            m_lines[i] = Store(entry);
            if (splits)
                Index(true);
            return;
        }
    // When the section is the last one, appending keeps the index valid without a rebuild.
    if (end == m_lines.size()) {
        Append(entry);
        return;
    }
    // Inserting shifts the line numbers of later headers, so the whole index is rebuilt.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(end), Store(entry));
    Index(true);
}

void TIniFile32::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

} // namespace quillaby
