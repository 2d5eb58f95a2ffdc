#pragma once

#include "export/export_driver.h"

#include <string>
#include <vector>

namespace quillaby {

// One export format and which of the export page's choices its writer reads. The window shows
// a choice and the command line takes its option exactly when the writer reads it:
// - the background: every format that draws frames over a colour (all but the X cursor, which
//   keeps each pixel's alpha). A transparent GIF reads it too: a cursor without any transparent
//   pixel is written opaque on it;
// - "Non-Transparent Animation" and size optimisation: GIF only;
// - one timing for all frames: the animations with a timeline (GIF, SWF, AVI);
// - a vertical strip: the bitmap strip only;
// - the nominal sizes: the X cursor only.
struct ExportFormatInfo
{
    ExportFormat format;
    const char* extension; // ".gif"; empty for the X cursor, whose files carry none
    const char* name;      // what --format calls it
    bool toStandardOutput; // false for the disassembly: a text file and one PNG per step
    bool background;
    bool opaque;
    bool optimize;
    bool sameTiming;
    bool vertical;
    bool sizes;
};

// In the order of the export page's format list (the value of ExportFormat).
const std::vector<ExportFormatInfo>& ExportFormats();
const ExportFormatInfo& ExportFormatOf(ExportFormat format);
// The format a lower-case extension (".gif") or --format name ("gif", "xcursor") names; nullptr
// for none.
const ExportFormatInfo* ExportFormatByExtension(const std::string& extension);
const ExportFormatInfo* ExportFormatByName(const std::string& name);

} // namespace quillaby
