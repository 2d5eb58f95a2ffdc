#pragma once

#include <string>
#include <vector>

namespace quillaby {

// A small INI engine over an ordered list of text lines. Section names match without regard to
// case, keys exactly; values are trimmed. Lines keep their order, so a file read and written
// back changes only the entries written.
class TIniFile32
{
public:
    // Loads the file when one of that name exists; an empty name starts an empty list.
    explicit TIniFile32(std::string fileName = {});

    std::vector<std::string> Lines;

    const std::string& FileName() const { return m_fileName; }

    // Splits text at CR LF, LF or CR.
    void SetText(const std::string& text);
    // Every line followed by CR LF.
    std::string Text() const;
    void LoadFromFile(const std::string& path);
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

private:
    std::string m_fileName;
};

// The platform's integer conversion: optional sign, then decimal digits or "$" and hexadecimal
// digits, all of it within the range of a 32-bit integer. False when the text is anything else.
bool TryStrToInt(const std::string& text, int& value);

} // namespace quillaby
