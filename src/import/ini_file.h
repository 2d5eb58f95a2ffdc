#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillaby {

// A small INI engine over an ordered list of text lines. Section names match without regard to
// case, keys exactly; values are trimmed. Lines keep their order, so a file read and written
// back changes only the entries written. Sections are found through an index, so reading or
// writing a fixed number of keys per section costs time in proportion to the file, however
// many sections it has; lines are held as spans of one text, so a file of many short lines
// costs a small multiple of its size.
class TIniFile32
{
public:
    // Loads the file when one of that name exists; an empty name starts an empty list.
    explicit TIniFile32(std::string fileName = {});

    std::vector<std::string> Lines() const;
    std::size_t LineCount() const { return m_lines.size(); }

    const std::string& FileName() const { return m_fileName; }

    // Splits text at CR LF, LF or CR.
    void SetText(std::string_view text);
    // Every line followed by CR LF.
    std::string Text() const;
    // Refuses a file of more than `limit` bytes before reading it.
    void LoadFromFile(const std::string& path, std::uint64_t limit = kMaxIniFileBytes);
    // Writes through a temporary file renamed over the target.
    void SaveToFile(const std::string& path) const;

    // Index of the line "[Name]" (case-insensitive, untrimmed), or -1.
    int FindSection(const std::string& name) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal, "$" hexadecimal or "0x" hexadecimal, with an optional sign; else the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);

    // Text files of this kind are small: 16 MiB hold some 300,000 disassembly steps.
    static constexpr std::uint64_t kMaxIniFileBytes = std::uint64_t{16} << 20;

private:
    struct Span
    {
        std::uint32_t at;
        std::uint32_t size;
    };

    std::string_view Line(std::size_t index) const
    {
        return {m_text.data() + m_lines[index].at, m_lines[index].size};
    }
    Span Store(std::string_view line);
    // Indexes the lines not yet indexed; after a change before the end, pass true to start over.
    void Index(bool fromStart = false);
    std::size_t RegionEnd(std::size_t region) const;
    // The region whose header FindSection would return, or npos.
    std::size_t RegionOf(const std::string& section) const;
    // The table slot holding the region whose header is `header` without regard to case, or
    // the empty slot where it would go.
    std::size_t Slot(std::string_view header) const;
    void Grow();
    // Adds a line at the end, where the index can follow without a rescan.
    void Append(std::string_view line);

    std::string m_fileName;
    std::string m_text; // every line's characters; a replaced line's old ones stay unused
    std::vector<Span> m_lines;
    // The header line of each region: the lines from there up to the next line that trims to a
    // bracketed one.
    std::vector<std::uint32_t> m_regions;
    // Open addressing over the regions whose header is exactly "[name]", first of each name
    // only: 0 for an empty slot, else the region's number plus one.
    std::vector<std::uint32_t> m_table;
    std::size_t m_named = 0;
    std::size_t m_indexed = 0; // lines the index covers
};

// The platform's integer conversion: optional sign, then decimal digits or "$" and hexadecimal
// digits, all of it within the range of a 32-bit integer. False when the text is anything else.
bool TryStrToInt(const std::string& text, int& value);

} // namespace quillaby
