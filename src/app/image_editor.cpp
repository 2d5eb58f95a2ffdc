/*
 * Turns the editor command setting into a program and argument list that is started directly. The
 * setting is first broken into words, and percent sequences are then expanded inside each word, so
 * the file name lands in exactly one argument.
 */
#include "app/image_editor.h"

#include "platform/errors.h"

namespace quillaby {

std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        // A quote toggles grouping and counts as starting a word: a "b c" d gives a, b c and d,
        // and a lone pair of quotes gives an empty argument.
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

std::vector<std::string> EditorArguments(const std::string& setting, const std::string& fileName)
{
    std::vector<std::string> words = SplitCommandLine(setting);
    bool used = false;
    for (std::string& word : words) {
        std::string replaced;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%') {
                replaced += word[i];
                continue;
            }
            const char next = i + 1 < word.size() ? word[i + 1] : '\0';
            if (next == '%')
                replaced += '%';
            else if (next == 's' && !used)
                replaced += fileName;
            else
                throw Error(Format(texts::kEditorCommandInvalid, setting.c_str(), "%s"));
            // The first %s sets used, so a second one throws; e.g. "ed %s -o %s" fails at the
            // fourth word, and a trailing '%' (next is '\0') fails too.
            used = used || next == 's';
            ++i;
        }
        word = std::move(replaced);
    }
    if (!used)
        words.push_back(fileName);
    return words;
}

} // namespace quillaby
