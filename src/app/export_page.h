#pragma once

#include "app/prompts.h"
#include "export/export_driver.h"

#include <cstdint>
#include <string>

namespace quillaby {

// What the ExportAnim page shows for its choices: the window sets its controls from this and
// writes the user's changes back into the ExportOptions.
struct ExportPageView
{
    std::string description;
    std::string checkCaption; // "Non-Transparent Animation" or "Build a Vertical Bitmap"
    bool checkVisible = true;
    bool optimizeVisible = true; // "Optimise file size": GIF only
    bool timingVisible = true;
    std::string eachTimingCaption;
    bool backgroundEnabled = true;
    bool jiffiesEnabled = false;
    bool sizesVisible = false; // the X cursor's nominal sizes
};

namespace texts {
inline constexpr const char* kExportFormats[] = {
    "Animated GIF (.gif)",        "Adobe Flash (.swf)",          "AVI Clip (.avi)",
    "Single Bitmap Strip (.bmp)", "Quillaby Disassembly (.qbd)", "X cursor (Xcursor)"};
inline constexpr const char* kBackgroundDialogTitle = "Set background color";
} // namespace texts

ExportPageView ExportViewOf(const ExportOptions& options);
// A new format: the strip's check box starts unchecked, the others keep their choice.
void ChangeExportFormat(ExportOptions& options, ExportFormat format);
// "Use the same timing for all frames:" on or off: switched on at 0, the box takes the first
// step's length; switched off, it goes back to 0.
void SetSameTiming(ExportOptions& options, bool on, std::uint32_t firstStepLength);
// The save dialog of the format, with its default extension (without the dot).
FileDialogRequest ExportDialogOf(ExportFormat format);
// The X cursor sizes as typed: empty for the frame's own size, else a list such as 24,32,48.
// Text that is neither changes nothing and says false.
bool SetXcursorSizes(ExportOptions& options, const std::string& text);
std::string ExportExtensionOf(ExportFormat format);
// The format at a position of the page's list, as the preferences keep it; the first for a
// position the list does not have.
ExportFormat ExportFormatAt(int index);

} // namespace quillaby
