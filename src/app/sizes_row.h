#pragma once

#include "app/document_session.h"

#include <optional>
#include <string>
#include <vector>

namespace quillaby {

// The Properties page's "Sizes:" row: the document's sizes, the one the window shows and edits,
// and whether one may be removed. The window turns it into a list and a chooser.
struct SizesRow
{
    std::vector<std::string> sizes; // "32x32", in the document's order
    int chosen = 0;                 // which of them
    bool canRemove = false;         // a cursor keeps one size at least
};

SizesRow SizesRowOf(const DocumentSession& session);

// The chooser: the size at the index becomes the one shown and edited; the first image of each
// frame for the first size of the list, as a cursor opened shows it.
void ChooseSize(DocumentSession& session, int index);

// "Add size...": the size as typed, N or WxH, each side 1 to 256; nothing for other text.
std::optional<ImageSize> ParseSizeText(const std::string& text);

// "Add size..." with the typed text: one undo step, and the new size is chosen. Text that is no
// size, or a size the cursor holds already, is refused (Error) and changes nothing.
void AddTypedSize(DocumentSession& session, const std::string& text);

// "Remove size": the chosen size goes (one undo step) and the first is chosen; refused for the
// last size.
void RemoveChosenSize(DocumentSession& session);

} // namespace quillaby
