#pragma once

#include "app/document_commands.h"
#include "app/document_session.h"
#include "cli/arguments.h"
#include "platform/color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillaby::cli {

// A colour name (clWhite, clFuchsia, …), #RRGGBB, or $00BBGGRR; system colours resolved.
TColor ParseColorOption(const std::string& option, const std::string& text);
// A whole number of the option, within [low, high].
int ParseIntOption(const std::string& option, const std::string& text, int low, int high);
// N or WxH, each side 1 to 256.
ImageSize ParseSizeOption(const std::string& option, const std::string& text);
// --sizes 24,32,48: each 1 to kMaxXcursorSize, repeats dropped, order kept.
std::vector<std::uint32_t> XcursorSizesOption(const std::string& text);
// fit, center or crop.
ResizeOption ParseMethod(const std::string& text);
// The .ani output of depth, resize and edit: a name ending in .ani, or standard output.
void RequireAnimatedCursorOutput(const Invocation& invocation);
// Options given that do not apply: "--opaque applies only to .gif output".
void RefuseOption(const Invocation& invocation, const std::string& option, const std::string& why);

} // namespace quillaby::cli
