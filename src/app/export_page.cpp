/*
 * Builds what the export page shows for the chosen format and writes the user's changes back into
 * ExportOptions. Each format's texts (description, dialog title, file filter) come from a table
 * indexed by the format's enum value, while the visibility and enabling of the controls come from
 * ExportFormatOf. The page's list position maps to a format through ExportFormats instead, so a
 * position and an enum value need not match.
 */
#include "app/export_page.h"

#include "export/export_formats.h"
#include "export/xcursor_writer.h"

#include <iterator>
#include <utility>

namespace quillaby {

namespace {

// One format's texts. The filter is pairs of shown name and pattern, all separated by '|'.
struct FormatTexts
{
    const char* description;
    const char* dialogTitle;
    const char* filter;
};

// Looked up by the ExportFormat's integer value, so the entries must stay in the enum's order.
const FormatTexts kFormats[] = {
    {"Animated GIF files are compact, and may be used in HTML pages or in your e-mails. They "
     "support bit-transparency but are limited to 256 colors only. If the animated cursor "
     "contains frames with more than 256 colors, the latter will be automatically converted.",
     "Export animated GIF", "Animated GIF files (*.gif)|*.gif|All files (*.*)|*.*"},
    {"Adobe Flash SWF files are compact and may be embedded in HTML pages, presentations... They "
     "can also be imported in a Flash authoring tool as sprites. Partial transparency (32-bit "
     "images with alpha channel) is supported.",
     "Export Flash file", "Macromedia Flash files (*.swf)|*.swf|All files (*.*)|*.*"},
    {"An AVI clip is a series of bitmap frames like a movie; it can be opened with video players "
     "and the Windows Animation common control. Quillaby exports soundless and non-compressed "
     "AVI clips with true colors.",
     "Export Video for Windows file", "Video for Windows files (*.avi)|*.avi|All files (*.*)|*.*"},
    {"Quillaby will not produce an animation but a single bitmap strip containing all frames of "
     "the animated cursor. This bitmap may be used in animation controls for instance.",
     "Export Bitmap file", "Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*"},
    {"Quillaby exports all frames as PNG files (including alpha channel for 32-bit cursors) and "
     "creates a disassembly file. You can then modify the PNG or the disassembly files, and "
     "finally import the disassembly back to generate a new animated cursor using \"Load Another "
     "Animation\".",
     "Disassemble cursor as", "Quillaby Disassembly Files (*.qbd)|*.qbd|All files (*.*)|*.*"},
    {"Quillaby writes an X cursor file, the format of cursor themes on Linux desktops, with "
     "every step as an image of the frame's own size (or of each size listed under Sizes), its "
     "timing in milliseconds and its partial transparency. X cursor files have no extension: name "
     "the file after the cursor "
     "it replaces, for instance \"left_ptr\".",
     "Export X cursor file", "All files (*)|*"},
};

const FormatTexts& TextsOf(ExportFormat format)
{
    const int index = static_cast<int>(format);
    // An enum value outside the table gives the first entry's texts instead of reading past its
    // end.
    return kFormats[index >= 0 && index < static_cast<int>(std::size(kFormats)) ? index : 0];
}

} // namespace

ExportPageView ExportViewOf(const ExportOptions& options)
{
    const ExportFormat format = options.format;
    ExportPageView view;
    view.description = TextsOf(format).description;
    const ExportFormatInfo& info = ExportFormatOf(format);
    // One check box carries two meanings: vertical building for formats with `vertical`, otherwise
    // the opaque choice. It is shown when either applies.
    view.checkCaption = info.vertical ? "Build a Vertical Bitmap" : "Non-Transparent Animation";
    view.checkVisible = info.opaque || info.vertical;
    view.optimizeVisible = info.optimize;
    view.timingVisible = info.sameTiming;
    view.eachTimingCaption = format == ExportFormat::AviClip
                                 ? "For all frames use the timing of the first frame"
                                 : "Each frame keeps its own timing";
    view.backgroundEnabled = info.background;
    // The jiffies box follows the option itself, not the format: it is usable only while the same
    // timing is on.
    view.jiffiesEnabled = options.sameTiming;
    view.sizesVisible = info.sizes;
    return view;
}

void ChangeExportFormat(ExportOptions& options, ExportFormat format)
{
    options.format = format;
    if (format == ExportFormat::BitmapStrip)
        options.vertical = false;
}

void SetSameTiming(ExportOptions& options, bool on, std::uint32_t firstStepLength)
{
    options.sameTiming = on;
    // A length already typed survives switching on again. For example, 0 with a first step of 6
    // becomes 6, while 10 stays 10.
    if (on && options.sameTimingJiffies == 0)
        options.sameTimingJiffies = firstStepLength;
    if (!on)
        options.sameTimingJiffies = 0;
}

bool SetXcursorSizes(ExportOptions& options, const std::string& text)
{
    // An empty text or one of spaces only clears the list. Any other whitespace goes to the
    // parser.
    if (text.find_first_not_of(' ') == std::string::npos) {
        options.xcursorSizes.clear();
        return true;
    }
    auto sizes = ParseXcursorSizes(text);
    if (!sizes)
        return false;
    options.xcursorSizes = std::move(*sizes);
    return true;
}

FileDialogRequest ExportDialogOf(ExportFormat format)
{
    return {TextsOf(format).dialogTitle, TextsOf(format).filter, false};
}

ExportFormat ExportFormatAt(int index)
{
    const auto& formats = ExportFormats();
    return index >= 0 && static_cast<std::size_t>(index) < formats.size()
               ? formats[static_cast<std::size_t>(index)].format
               : ExportFormat::AnimatedGif;
}

std::string ExportExtensionOf(ExportFormat format)
{
    // The extension is kept with its dot. The empty check is needed because substr(1) on an empty
    // string throws; ".gif" gives "gif".
    const std::string extension = ExportFormatOf(format).extension;
    return extension.empty() ? extension : extension.substr(1);
}

} // namespace quillaby
