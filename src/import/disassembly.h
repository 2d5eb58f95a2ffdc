#pragma once

#include "document/ani_cursor.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <memory>
#include <optional>
#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kNotDisassembly = "This is not a valid Quillaby disassembly file.";
inline constexpr const char* kDisassemblyPngMissing =
    "The source PNG file \"%s\" from the frame number %u was not found; import aborted.";
inline constexpr const char* kNotAnInteger = "'%s' is not a valid integer value";
inline constexpr const char* kDisassemblyPngOutside =
    "The frame number %u names the PNG file \"%s\", which is not a file in the disassembly's "
    "own folder; import aborted.";
} // namespace texts

// The PNG file of a step: the .qbd path with its extension replaced by the step number and
// ".png" (walk.qbd → walk0.png, walk1.png, …).
std::string DisassemblyPngPath(const std::string& qbdPath, int step);

// Writes one PNG per step and the .qbd text. 32-bit frames keep their alpha; the others are
// drawn over a key colour that their PNG names as transparent: the background colour when no
// frame shows it, else a colour no frame shows, so every visible pixel survives the round trip.
// A step whose frame differs in size or pixel format from the first step's states its own.
// All files are written under temporary names and take their places only when every one is
// complete, so a failure leaves the previous disassembly of that name as it was. PNGs of
// further steps that a previous, longer disassembly of that name wrote are removed, and so are
// the temporary files an export of that name left when its process was killed.
// A title or author that a plain line cannot carry exactly (line breaks, other control
// characters, blanks at either end) is written a second time, quoted with
// backslash escapes, under "QuotedTitle" or "QuotedAuthor"; the plain line keeps a readable
// form for other readers.
// Each step writes one image of its frame: the one nearest `size` (with that image's hotspot),
// else the frame's first. A cursor of several sizes names in MainInfo the size written
// ("Size=48x48") and the sizes it holds ("Sizes=64x64,48x48,32x32"); readers read neither, so
// a disassembly with them reads as one without.
void ExportDisassembly(const TKAniCur& document, const std::string& path, TColor background,
                       const ProgressFn& progress = nullptr,
                       std::optional<ImageSize> size = std::nullopt);

// Builds the document a disassembly describes, packed and read back through its .ani form as
// opening it does. A step's PNG must be a plain file name in the .qbd's own folder; a link
// there may point only to another file of that folder.
std::unique_ptr<TKAniCur> ImportDisassembly(const std::string& path);

} // namespace quillaby
