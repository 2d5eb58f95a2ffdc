#pragma once

#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/file_names.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillaby::cli {

// Wrong words on the command line; exit code 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using Args = std::vector<std::string>;

const char* UsageText();
int Run(const Args& args);

// One function per command, each in its own cmd_*.cpp; the table in commands.cpp names them.
int RunInfo(const Args& args);
int RunConvert(const Args& args);
int RunDepth(const Args& args);
int RunResize(const Args& args);
int RunEdit(const Args& args);
int RunExportFrame(const Args& args);

// --- helpers shared by the commands ---
// A progress bar on stderr when stderr is a terminal; nothing otherwise.
ProgressFn TerminalProgress(const char* label);
// Reads an .ani file; a file without frames is the open command's error.
std::unique_ptr<TKAniCur> OpenAnimatedCursor(const std::string& path);
// Opens any file the open command accepts (.ani, .gif, .avi, .bmp strip, .qbd) with the dialogs'
// defaults, as the desktop's open command does.
std::unique_ptr<TKAniCur> OpenDocument(const std::string& path);
// Writes the document as saving does: every step re-encoded, packed with its own texts and
// hotspot.
void SaveAnimatedCursorAs(const TKAniCur& document, const std::string& path);
// A colour name (clWhite, clFuchsia, …), #RRGGBB, or $00BBGGRR; system colours resolved.
TColor ParseColorOption(const std::string& text);

} // namespace quillaby::cli
