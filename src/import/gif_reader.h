#pragma once

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/palette.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

// How a GIF frame leaves the screen for the next one.
enum class GifDisposal
{
    None = 0,       // not specified: left in place
    Keep = 1,       // left in place
    Background = 2, // its rectangle becomes transparent again
    Previous = 3    // the screen goes back to what it was before the frame
};

struct DecodedGifFrame
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Palette palette;                   // the local colour table, else the global one
    std::vector<std::uint8_t> indices; // width x height, rows top first, de-interlaced
    int transparentIndex = -1;
    bool hasControl = false; // a graphic control extension came before the image
    std::uint16_t delay = 0; // 1/100 s
    GifDisposal disposal = GifDisposal::None;
};

struct GifAnimation
{
    int width = 0; // logical screen
    int height = 0;
    Palette globalPalette;
    std::vector<DecodedGifFrame> frames;

    bool HasTransparency() const;
};

namespace texts {
inline constexpr const char* kGifReadError = "The GIF file cannot be read: %s";
} // namespace texts

// Reads every frame of a GIF. Sizes are checked against the screen and the data before anything
// is allocated; a damaged file raises its reason.
GifAnimation DecodeGif(const std::uint8_t* data, std::size_t size);
GifAnimation LoadGifFile(const std::string& path);

// Frame i alone, drawn at its position over the fill colour, its transparent pixels unpainted.
Bitmap RenderGifFrame(const GifAnimation& gif, int index, TColor fill);

// What a viewer shows at frame i: the frames up to i painted in order, each earlier one disposed
// of as it asks; pixels no frame has painted show the fill colour.
Bitmap ComposeGifFrame(const GifAnimation& gif, int index, TColor fill);

// Steps through the animation as a viewer does, holding one screen (two while a frame asks to
// be undone): showing the frames in order costs one step each; going back starts again.
class GifComposer
{
public:
    GifComposer(const GifAnimation& gif, TColor fill);
    // The screen with frame `index` shown; valid until the next call.
    const Bitmap& Show(int index);

private:
    void Step(const DecodedGifFrame& frame);
    const GifAnimation& m_gif;
    TColor m_fill;
    Bitmap m_canvas;
    std::optional<Bitmap> m_before;
    int m_shown = -1;
};

// Every frame of the animation, composed, over the fill colour, as one 24-bit picture each.
std::vector<Bitmap> ComposeGifFrames(const GifAnimation& gif, TColor fill);

// Every colour any frame can show, as a one-row picture: a key colour chosen absent from it is
// absent from every frame, not only from the first.
Bitmap GifColorsBitmap(const GifAnimation& gif);

} // namespace quillaby
