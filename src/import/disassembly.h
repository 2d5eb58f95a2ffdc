#pragma once

#include "document/ani_cursor.h"
#include "platform/color.h"
#include "platform/progress.h"

#include <memory>
#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kNotDisassembly = "This is not a valid Quillaby disassembly file.";
inline constexpr const char* kDisassemblyPngMissing =
    "The source PNG file \"%s\" from the frame number %u was not found; import aborted.";
inline constexpr const char* kNotAnInteger = "'%s' is not a valid integer value";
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
// further steps that a previous, longer disassembly of that name wrote are removed.
void ExportDisassembly(const TKAniCur& document, const std::string& path, TColor background,
                       const ProgressFn& progress = nullptr);

// Builds the document a disassembly describes, packed and read back through its .ani form as
// opening it does.
std::unique_ptr<TKAniCur> ImportDisassembly(const std::string& path);

} // namespace quillaby
