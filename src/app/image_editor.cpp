#include "app/image_editor.h"

#include "platform/errors.h"

namespace quillaby {

std::string EditorCommandLine(const std::string& setting, const std::string& fileName)
{
    const bool hasSlot = setting.find("%s") != std::string::npos;
    const std::string format = hasSlot ? setting : setting + " \"%s\"";
    std::string line;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            line += format[i];
            continue;
        }
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            line += '%';
        } else if (next == 's' && !used) {
            line += fileName;
            used = true;
        } else {
            throw Error(Format(texts::kEditorCommandInvalid, setting.c_str(), "%s"));
        }
        ++i;
    }
    return line;
}

std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace quillaby
