#include "export/theme_files.h"

#include "platform/errors.h"
#include "platform/stream.h"

#include <cctype>

namespace quillaby::theme {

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

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    SafeFileWriter writer(path.string());
    writer.Write(text.data(), text.size());
    writer.Commit();
}

void CheckThemeName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        throw Error("\"" + name + "\" cannot be the name of a cursor theme folder.");
}

} // namespace quillaby::theme
