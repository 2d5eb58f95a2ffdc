#pragma once

#include "document/ani_cursor.h"
#include "document/ex_icon.h"
#include "import/avi_reader.h"
#include "import/gif_reader.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/png_codec.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillaby {

// What the Import Picture tab shows.
enum class SourceKind
{
    Picture = 0, // one picture already in the work image (.bmp, .jpg)
    Cursor = 1,
    Gif = 2,
    Icon = 3,
    Ani = 4,
    Avi = 5,
    Psd = 6,
    Png = 7,
    Strip = 8
};

inline constexpr TColor kDefaultTransparencyColor = clFuchsia;

namespace texts {
inline constexpr const char* kEmptySelection =
    "The selection is empty: give it a width and a height of at least one pixel.";
inline constexpr const char* kSelectionOutside =
    "The selection lies outside the picture: move it over the part you wish to import.";
inline constexpr const char* kSelectionTooLarge = "The selection is too large: %s.";
} // namespace texts

// The sources the tab can show; the model holds exactly one of them.
struct PictureSource // the picture already in the work image (.bmp, .jpg)
{
};
struct StripSource
{
    std::vector<Bitmap> frames;
};
struct GifSource
{
    // Held by pointer: the composer refers to the animation and the source moves.
    std::unique_ptr<GifAnimation> animation;
    std::unique_ptr<GifComposer> composer; // made on first use, for `composedFill`
    TColor composedFill = 0;
};
struct AviSource
{
    std::unique_ptr<TKAVIReader> reader;
};
struct PngSource
{
    PngPicture picture;
};
struct CursorSource
{
    std::unique_ptr<TKExCursor> file;
};
struct IconSource
{
    std::unique_ptr<TKExIcon> file;
};
struct PsdSource
{
    std::unique_ptr<TKExIcon> image;
};
struct AniSource
{
    std::unique_ptr<TKAniCur> document;
};
using ImportSource = std::variant<PictureSource, StripSource, GifSource, AviSource, PngSource,
                                  CursorSource, IconSource, PsdSource, AniSource>;

// The state and logic of the Import Picture tab without its widgets: one source, the frame of it
// being shown (`WorkImage`), the rectangle to cut, and how transparency is taken. The dialog reads
// and writes these fields and calls the operations; conversions and imports then cut frames.
class ImportModel
{
public:
    ImportModel();
    ~ImportModel();
    ImportModel(const ImportModel&) = delete;
    ImportModel& operator=(const ImportModel&) = delete;

    std::string caption;
    PixelFormat targetFormat = pf24bit;

    // The rendered source frame. 32 bits (with alpha) when "Use alpha channel" is on; otherwise
    // 24 bits, or the source's own paletted format for paletted clips and strips.
    Bitmap workImage;
    Rect selection; // filled by StoreSelection
    Rect selectionEdits{0, 0, 32,
                        32}; // the Left, Top, Width, Height edits as left/top/right/bottom

    TColor transparencyColor = kDefaultTransparencyColor;
    bool makeTransparent = false; // "Set the color as transparent"
    bool keepAlpha = false;       // "Use alpha channel for transparency (only for 32-bit cursors)"
    bool keepAlphaEnabled = false;
    // "Import every frame": offered (enabled) only where an import adds frames and the source is
    // an animation; `everyFrame` says whether the user kept it.
    bool everyFrameEnabled = false;
    bool everyFrame = false;
    std::vector<std::string> entries; // the "View Frame" list
    bool listEnabled = false;
    int selectedEntry = -1;

    ImportSource source;
    SourceKind Kind() const;
    // The animation or clip behind the entries, when the source is one.
    const GifAnimation* Gif() const;
    TKAVIReader* Avi() const;

    // "Frame 1" … "Frame count" in the list, enabled.
    void SetFrameEntries(int count);
    // Offers "Import every frame", checked, when the source is an animation (GIF, AVI, .ani) of
    // more than one frame; otherwise it stays off.
    void OfferEveryFrame();
    // How many frames the import makes: every source frame or one.
    int ImportedFrameCount() const { return everyFrame ? SourceFrameCount() : 1; }
    // Lets go of the source once the frame to cut is rendered: the work image is all a cut
    // needs, and a large picture then is not held twice.
    void ReleaseSource();

    // Selects an entry and renders it (what changing "View Frame" does).
    void SelectEntry(int index);
    // Renders the selected entry again; runs after every change of the transparency settings.
    void Render();
    void SetTransparencyColor(TColor color);
    void SetMakeTransparent(bool on);
    void SetKeepAlpha(bool on);

    // "Select All": the edits cover the whole work image.
    void SelectAll();
    // Raises why the edits cannot be cut: an empty rectangle, one beside the picture, or one too
    // large to allocate.
    void CheckSelection() const;
    // Copies the edits into `selection`.
    void StoreSelection();
    int SelectionWidth() const;
    int SelectionHeight() const;

    // The part of the work image under `selection`, keeping its format and palette.
    Bitmap CutSelection() const;
    // The same cut, taking the work image itself when the selection is all of it: the model's
    // picture is spent afterwards (building the frame is the last thing done with it).
    Bitmap TakeSelection();
    // Where a cut has the transparency colour (or alpha 0 with the alpha channel in use):
    // white = transparent, as a 1-bit bitmap of the cut's size.
    Bitmap CutMask(const Bitmap& cut) const;
    // The alpha of a cut as a 24-bit grey picture (255 = opaque).
    Bitmap CutAlpha(const Bitmap& cut) const;

    // The work image as the tab shows it: keyed pixels see-through, over a checkerboard.
    Bitmap32 DisplayImage() const;
    // The pixels of `part` (clipped to the work image) as the tab shows them, before the
    // checkerboard: keyed pixels get alpha 0, the alpha channel counts when it is in use. A view
    // of a large picture asks only for what is on screen.
    Bitmap32 ShownPart(const Rect& part) const;

    int SourceFrameCount() const { return static_cast<int>(entries.size()); }

private:
    Color32 ShownPixel(int x, int y) const;
    Bitmap RenderFrameImage(const TKExIconCursor& frame, int index) const;
    void ApplyTransparentColor(Bitmap& bitmap) const;
    void RenderSource(PictureSource&, int) {}
    void RenderSource(StripSource& source, int index);
    void RenderSource(GifSource& source, int index);
    void RenderSource(AviSource& source, int index);
    void RenderSource(PngSource& source, int index);
    void RenderSource(CursorSource& source, int index);
    void RenderSource(IconSource& source, int index);
    void RenderSource(PsdSource& source, int index);
    void RenderSource(AniSource& source, int index);
};

} // namespace quillaby
