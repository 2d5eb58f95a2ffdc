#pragma once

#include <string>
#include <vector>

namespace quillaby {

// The Program Options page's settings. They last for one run: every start has these defaults.
struct ProgramOptions
{
    bool useDefaultEditor = true; // "Use the default image editor"
    std::string editorCommand;    // "Use the image editor whose path is:"
    bool editAsPng = false; // "Export temporary frame image file in PNG format instead of bitmap"
    bool askResizeMethod = true; // "Ask for the resizing method when importing an image"
};

namespace texts {
inline constexpr const char* kEditorCommandInvalid =
    "The image editor command line \"%s\" is not valid: write %s once where the file name goes, "
    "and %% for a percent sign.";
}

// The editor's command line for the file: the setting with its one "%s" replaced by the file
// name, or the quoted file name appended when the setting has none. "%%" stands for "%"; a
// second "%s" or any other "%" sequence raises kEditorCommandInvalid. Nothing here is ever
// given to a printf-style function.
std::string EditorCommandLine(const std::string& setting, const std::string& fileName);

// Splits a command line into the program and its arguments as a user would read it: blanks
// separate words, double quotes group them (and are dropped), nothing else is special. The
// result is started directly, never through a shell.
std::vector<std::string> SplitCommandLine(const std::string& line);

} // namespace quillaby
