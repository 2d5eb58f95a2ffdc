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

// The chooser: the size at the index becomes the one shown and edited, and the one the preview
// shows instead of the desktop's (an index outside the list: none chosen, each frame's first
// image).
void ChooseSize(DocumentSession& session, int index);

// "Add size...": the size as typed, N or WxH, each side 1 to 256; nothing for other text.
std::optional<ImageSize> ParseSizeText(const std::string& text);

// "Add size..." with the typed text: one undo step, and the new size is chosen. Text that is no
// size, or a size the cursor holds already, is refused (Error) and changes nothing.
void AddTypedSize(DocumentSession& session, const std::string& text);

// "Add size...": the size asked through the prompts' input box, then AddTypedSize; false when
// the question was cancelled.
bool AskToAddSize(DocumentSession& session, Prompts& prompts);

// "Remove size": the chosen size goes (one undo step) and the first is chosen; refused for the
// last size.
void RemoveChosenSize(DocumentSession& session);

// The pointer size the desktop draws: XCURSOR_SIZE when it holds a size of 1 to 256 pixels,
// else 32 at the screen's scale, rounded to the nearest pixel (32 at a scale that is no
// number above 0).
int DesktopCursorSize(const std::optional<std::string>& xcursorSize, double screenScale);

// The image the preview and the cursor test show: the chosen size's (the nearest image), else
// the one nearest the desktop's size; each frame's first image when neither is known.
int ImageForDesktop(const TKExIconCursor& frame, std::optional<ImageSize> chosen, int desktopSize);

// Every other image of the frame rendered again from image `from` by the filtered rescale, each
// keeping its size and colour format, with the hotspot scaled from that of `from`.
void RerenderOtherSizes(TKExIconCursor& frame, int from);

// A frame of one picture given an image of each size, in that order: the picture itself for
// its own size, the others rendered from it by the filtered rescale with the hotspot scaled.
std::unique_ptr<TKExIcon> WithEverySize(const TKExIconCursor& frame,
                                        const std::vector<ImageSize>& sizes);

// After image `edited` of a frame changed (Edit Frame, its picture import, Paste): a frame that
// holds other sizes offers to render them again from it. True when it did.
bool OfferToRerenderSizes(Prompts& prompts, TKExIconCursor& frame, int edited);

namespace texts {
inline constexpr const char* kAddSizeTitle = "Add Size";
inline constexpr const char* kAddSizePrompt =
    "Size of the new image in pixels, such as 48 or 48x48 (1 to 256):";
inline constexpr const char* kRenderImportedSizes =
    "Render the cursor's other sizes (%s) for the imported frames from their %s picture?";
inline constexpr const char* kRerenderSizes =
    "Render the other sizes of this frame (%s) again from the edited %s image?";
} // namespace texts

} // namespace quillaby
