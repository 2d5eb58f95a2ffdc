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
#include <vector>

namespace quillaby {

// What the Import Picture tab shows.
enum class SourceKind
{
    Picture = 0,  // one picture already in the work image (.bmp, .jpg)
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
    SourceKind sourceKind = SourceKind::Picture;
    PixelFormat targetFormat = pf24bit;

    // The rendered source frame. 32 bits (with alpha) when "Use alpha channel" is on; otherwise
    // 24 bits, or the source's own paletted format for paletted clips and strips.
    Bitmap workImage;
    Rect selection;             // filled by StoreSelection
    Rect selectionEdits{0, 0, 32, 32};  // the Left, Top, Width, Height edits as left/top/right/bottom

    TColor transparencyColor = kDefaultTransparencyColor;
    bool makeTransparent = false;       // "Set the color as transparent"
    bool keepAlpha = false;             // "Use alpha channel for transparency (only for 32-bit cursors)"
    bool keepAlphaEnabled = false;
    std::vector<std::string> entries;   // the "View Frame" list
    bool listEnabled = false;
    int selectedEntry = -1;

    // --- sources (only the one of `sourceKind` is used) ---
    std::vector<Bitmap> stripFrames;
    std::optional<GifAnimation> gif;
    std::unique_ptr<TKAVIReader> aviReader;
    std::optional<PngPicture> png;
    std::unique_ptr<TKExCursor> cursorFile;
    std::unique_ptr<TKExIcon> iconFile;
    std::unique_ptr<TKExIcon> psdImage;
    std::unique_ptr<TKAniCur> aniSource;

    // Selects an entry and renders it (what changing "View Frame" does).
    void SelectEntry(int index);
    // Renders the selected entry again; runs after every change of the transparency settings.
    void Render();
    void SetTransparencyColor(TColor color);
    void SetMakeTransparent(bool on);
    void SetKeepAlpha(bool on);

    // "Select All": the edits cover the whole work image.
    void SelectAll();
    // Copies the edits into `selection`.
    void StoreSelection();
    int SelectionWidth() const;
    int SelectionHeight() const;

    // The part of the work image under `selection`, keeping its format and palette.
    Bitmap CutSelection() const;
    // Where a cut has the transparency colour (or alpha 0 with the alpha channel in use):
    // white = transparent, as a 1-bit bitmap of the cut's size.
    Bitmap CutMask(const Bitmap& cut) const;
    // The alpha of a cut as a 24-bit grey picture (255 = opaque).
    Bitmap CutAlpha(const Bitmap& cut) const;

    // The work image as the tab shows it: keyed pixels see-through, over a checkerboard.
    Bitmap32 DisplayImage() const;

    int SourceFrameCount() const { return static_cast<int>(entries.size()); }

private:
    Bitmap RenderFrameImage(TKExIconCursor& frame, int index);
    void ApplyTransparentColor(Bitmap& bitmap) const;
    std::vector<Bitmap> m_composedGif;
    TColor m_composedFill = 0;
};

} // namespace quillaby
