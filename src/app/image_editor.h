#pragma once

#include <string>
#include <vector>

namespace quillaby {

// The Program Options page's settings. They last for one run: every start has these defaults.
struct ProgramOptions
{
    bool useBuiltInEditor = true; // "Use the built-in editor": the pixel editor, no program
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

// Splits a command line into the program and its arguments as a user would read it: blanks
// separate words, double quotes group them (and are dropped), nothing else is special.
std::vector<std::string> SplitCommandLine(const std::string& line);

// The editor's program and arguments for the file. The setting is split into words first and
// its one "%s" then replaced by the file name inside its word, so the name is part of exactly
// one argument whatever characters it holds; without "%s" the name is appended as an argument
// of its own. "%%" stands for "%"; a second "%s" or any other "%" sequence raises
// kEditorCommandInvalid. The result is started directly, never through a shell, and nothing
// here is given to a printf-style function.
std::vector<std::string> EditorArguments(const std::string& setting, const std::string& fileName);

} // namespace quillaby
