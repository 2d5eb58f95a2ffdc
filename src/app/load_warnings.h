#pragma once

#include "document/ani_cursor.h"

#include <string>
#include <vector>

namespace quillaby {

// "32x32"
std::string SizeText(const ImageSize& size);

// One text per thing reading a file left out or replaced (frames numbered from 0), for the
// status bar and the command line; empty when the file was read whole. Frames that lost the
// same things share one text, so a large theme cursor gives a line, not a page.
std::vector<std::string> LoadWarnings(const AniLoadReport& report);
inline std::vector<std::string> LoadWarnings(const TKAniCur& document)
{
    return LoadWarnings(document.LoadReport);
}

} // namespace quillaby
