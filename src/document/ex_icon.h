#pragma once

#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/byte_block.h"
#include "platform/color.h"
#include "platform/palette.h"
#include "platform/pixel_format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

class Stream;

// One picture in icon-file byte form: an optional 4-byte hotspot, a bitmap header, a colour
// table, the colour rows and the AND mask rows. Shared between frame images and never changed
// once shared: every change builds a new record.
struct TKExIconImage
{
    bool IsIcon = true;
    std::optional<::quillaby::Palette> Palette;
    // Often a window into the bytes of the file the frame was read from.
    ByteBlock Data;
    bool PaletteReady = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    ::quillaby::PixelFormat PixelFormat = pfDevice;
    bool IsPng = false;
    // The PNG an image of a several-image frame was read from, written back as it is while
    // the image is unchanged; Data holds its decoded picture.
    ByteBlock Png;
    // The image's own hotspot in a cursor directory. A frame's first image uses the frame's
    // HotspotX/HotspotY instead, so a one-image frame behaves as it always has.
    std::uint16_t HotspotX = 0;
    std::uint16_t HotspotY = 0;
    // The size an X cursor theme lists the image under (24 for a 32-pixel picture, say);
    // 0 when it is the image's larger side, as for every image not read from such a theme.
    std::uint32_t NominalSize = 0;
};
using ImagePtr = std::shared_ptr<TKExIconImage>;

struct ImageSize
{
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

struct Hotspot
{
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    friend bool operator==(const Hotspot&, const Hotspot&) = default;
};

// The image's nominal size: the one it was read with, else its larger side.
std::uint32_t NominalSizeOf(const TKExIconImage& image);
// The nominal size a rebuilt image of this size keeps from the image it replaces: the same
// for the same larger side, else scaled with it (rounded to nearest, at least 1); 0 when the
// old one had none of its own.
std::uint32_t CarriedNominalSize(const TKExIconImage& old, int width, int height);

// The hotspot moved to an image of another size: the pixel whose centre is nearest the centre
// of the hotspot pixel, the upper-left of two as near (so 32 to 64 doubles it), kept inside the
// image.
Hotspot ScaledHotspot(Hotspot hotspot, ImageSize from, ImageSize to);

inline constexpr TColor kDefaultTransparentColor = 0x00F8E6FE;

// A bitmap header's image size field: files may fill it, we always write 0. Images keep it as
// read, so their bytes can stay in the file they came from.
inline constexpr std::size_t kImageSizeField = 20;
// Where the image size field lies in the image's bytes; nothing for PNG images and images too
// short to hold a bitmap header.
std::optional<std::size_t> ImageSizeFieldOf(const TKExIconImage& image);
// The two images' bytes are the same as they are written.
bool SameWrittenBytes(const TKExIconImage& a, const TKExIconImage& b);

// An icon-file encoding kept in parts: the directory, then each image's bytes, which point into
// the images themselves instead of being copied. Valid while the frame it came from is unchanged.
struct IconEncoding
{
    IconEncoding() = default;
    // The parts point into the encoding's own buffers: moving keeps them, a copy would not.
    IconEncoding(const IconEncoding&) = delete;
    IconEncoding& operator=(const IconEncoding&) = delete;
    IconEncoding(IconEncoding&&) = default;
    IconEncoding& operator=(IconEncoding&&) = default;

    std::vector<std::uint8_t> directory;
    std::vector<std::vector<std::uint8_t>> pngs;    // images written back as PNG
    std::vector<std::vector<std::uint8_t>> headers; // bitmap headers whose image size is cleared
    std::vector<std::span<const std::uint8_t>> images;

    std::size_t Size() const;
    void WriteTo(Stream& stream) const;
    std::vector<std::uint8_t> Bytes() const;
    // Equal hashes for equal bytes; the parts follow from the bytes, so comparing part by part is
    // the same as comparing the whole.
    std::uint64_t Hash() const;
    bool SameBytes(const IconEncoding& other) const;
};

namespace texts {
inline constexpr const char* kPixelFormatNotValid = "Pixel Format Not Valid for Icons or Cursors";
inline constexpr const char* kInvalidIcon = "Invalid Icon or Cursor";
inline constexpr const char* kInvalidCursor = "Invalid cursor";
inline constexpr const char* kInvalidPngData = "Invalid data for saving icon with PNG compression";
} // namespace texts

// The icon and cursor picture; every frame of an animation is one. All operations act on the
// current image (`ImageIndex`).
class TKExIconCursor
{
public:
    virtual ~TKExIconCursor() = default;
    TKExIconCursor(const TKExIconCursor&) = delete;
    TKExIconCursor& operator=(const TKExIconCursor&) = delete;

    virtual const char* ClassName() const = 0;

    std::uint32_t Rate = 0;
    TColor TransparentColor = kDefaultTransparentColor;
    std::uint16_t HotspotX = 0;
    std::uint16_t HotspotY = 0;
    bool CursorMode = false;
    bool BadFormat = false;
    // Called after every change of the current picture or of the image index.
    std::function<void()> OnChange;

    // --- state ---
    int ImageCount() const { return static_cast<int>(m_images.size()); }
    int ImageIndex() const { return m_imageIndex; }
    // An index outside the images chooses the last one, so the index is always valid while the
    // frame holds an image.
    void SetImageIndex(int index);
    void ClearImages();
    // Makes the record the frame's one image.
    void ReplaceWithImage(ImagePtr record);
    // Adds the record after the frame's images; the current image stays.
    void AddImage(ImagePtr record);
    // Removes one image; the frame's hotspot follows a new first image. The last image stays.
    void RemoveImage(int index);
    // Puts the record in place of one image, keeping that image's hotspot and, unless the
    // record has its own, its nominal size (CarriedNominalSize).
    void SetImage(int index, ImagePtr record);
    ImageSize SizeOf(int index) const;
    // Each image's hotspot (the first image's is the frame's HotspotX/HotspotY).
    Hotspot ImageHotspot(int index) const;
    void SetImageHotspot(int index, Hotspot hotspot);
    // Every image's hotspot from one given for an image of `reference` size, scaled per size.
    void SetEveryHotspot(Hotspot hotspot, ImageSize reference);
    std::uint32_t NominalSizeOf(int index) const;
    // 0 makes it the image's larger side again.
    void SetNominalSize(int index, std::uint32_t nominal);
    // The image whose size is nearest (the larger of two as near): the one shown for a size
    // the frame does not hold.
    int NearestImage(ImageSize size) const;
    // The image of exactly this size, or -1.
    int FindImage(ImageSize size) const;
    const TKExIconImage& Image() const { return *Current(); }
    const std::vector<ImagePtr>& Images() const { return m_images; }

    // The default size when the frame holds no image.
    int GetWidth() const;
    int GetHeight() const;
    PixelFormat GetPixelFormat() const;
    bool GetEmpty() const;
    bool GetTransparent() const { return true; }
    std::optional<Palette> GetPalette() const;

    void SetWidth(int width);
    void SetHeight(int height);
    void SetPixelFormat(PixelFormat code);
    void SetPalette(const Palette& palette);

    // Shares the source's image records; hotspot, cursor mode, rate and bad format stay.
    void Assign(const TKExIconCursor& source);
    void Assign(const Bitmap& source) { FromGraphic(source); }
    // Empties the current image, keeping its size and format.
    void AssignNothing();
    // Renders into a 24-bit bitmap of the frame's size, transparent areas in TransparentColor.
    void AssignTo(Bitmap& target) const;
    void Draw(Bitmap& canvas, const Rect& rect) const;
    // The same for any image with any key colour: drawing never needs a frame changed for it.
    static void AssignTo(const TKExIconImage& image, TColor key, Bitmap& target);
    static void Draw(const TKExIconImage& image, TColor key, Bitmap& canvas, const Rect& rect);

    // --- building a picture ---
    void FromGraphic(const Bitmap& source);
    void FromGraphic(const TKExIconCursor& source);
    // A decoded picture of another kind (PNG, JPEG, GIF, PSD): its black pixels are the mask.
    void FromOtherGraphic(const Bitmap& rendered);
    void FromGraphicWithPalette(const Bitmap& source, const Palette& palette);
    void FromGraphicWithPalette(const TKExIconCursor& source, const Palette& palette);
    void FromBitmapWithPalette(const Bitmap& source, const Palette& palette);
    void FromColorMask(const Bitmap& color, const Bitmap& mask);
    void FromColorMaskPalette(const Bitmap& color, const Bitmap& mask, const Palette& palette);
    void FromBitmap32(const Bitmap32& source, const Bitmap* mask = nullptr);
    void FromColorAlpha(const Bitmap& color, const Bitmap& alpha);

    // --- reading a picture out ---
    Bitmap ColorBitmap() const;
    Bitmap MaskBitmap() const;
    Bitmap AlphaBitmap() const;
    std::optional<Bitmap> AlphaBitmap8(bool invert) const;
    Bitmap FlatBitmap() const;
    // The colours with hidden pixels in the key colour, for any image.
    static Bitmap FlatBitmap(const TKExIconImage& image, TColor key);
    // Every pixel's colour and the alpha it shows: a 32-bit image's own alpha, or its AND mask
    // when it has no alpha at all (every alpha byte 0), as for the other formats; hidden pixels
    // keep their colour.
    void ToBitmap32(Bitmap32& target) const;
    // The same; both names stay for the callers that mean the stored and the shown picture.
    void ToVisibleBitmap32(Bitmap32& target) const;
    // The same for any image; neither depends on the key colour.
    static void ToBitmap32(const TKExIconImage& image, Bitmap32& target);
    static void ToVisibleBitmap32(const TKExIconImage& image, Bitmap32& target);
    // Whether a pixel of ToVisibleBitmap32 with some alpha has this colour (RGB only), found
    // without making the picture.
    bool ShowsColor(TColor color) const;
    static bool ShowsColor(const TKExIconImage& image, TColor color);

    // --- file forms ---
    // Writes every image as one icon file (a cursor file for a cursor or in cursor mode).
    void SaveToStream(Stream& stream) const;
    std::vector<std::uint8_t> Encode() const;
    // What SaveToStream writes, without copying the image bytes.
    IconEncoding EncodeParts() const;
    // Reads an icon file (type 1) that starts at position 0 of the stream.
    void LoadFromStream(Stream& stream);
    virtual void LoadFromFile(const std::string& name);
    virtual void SaveToFile(const std::string& name) const;
    // The current 32-bit image as an RGBA PNG; the stream is rewound afterwards.
    void SaveAsPng(Stream& stream) const;
    // Reads the icon or cursor file at the stream's position (the frame decoder of animated
    // cursors): its one image as it always was, or every image of a several-image directory
    // in file order, each with its own hotspot and form.
    void LoadFrameFromStream(Stream& stream);
    // The same, sharing the images of `known` (the frame that was encoded) whose PNG bytes and
    // hotspot come back unchanged instead of decoding their PNG again.
    void LoadFrameFromStream(Stream& stream, const TKExIconCursor* known);
    // Images of a several-image directory the last LoadFrameFromStream could not read and
    // left out (the first image decides BadFormat instead).
    int SkippedImages = 0;

protected:
    void Rerender(int width, int height, PixelFormat code, const Palette* supplied);
    explicit TKExIconCursor(bool isIcon);

    const ImagePtr& Current() const;
    ImagePtr NewRecord() const;
    void ReplaceCurrent(ImagePtr record);
    void Changed();
    std::size_t HotspotBytes() const { return m_isIcon ? 0 : 4; }
    bool IsIconClass() const { return m_isIcon; }
    std::vector<ImagePtr>& MutableImages() { return m_images; }
    void ResetIndex() { m_imageIndex = 0; }
    std::vector<std::uint8_t> EncodePng(const ImagePtr& record) const;

private:
    struct BuildRequest;
    void Build(const BuildRequest& request);
    // The common request of the building operations: the current size and format, a colour
    // source, a mask, and the palette given (or the current one) and whether the image keeps it.
    BuildRequest RequestFromBitmap(const Bitmap& color, std::vector<std::uint8_t> mask,
                                   std::optional<::quillaby::Palette> palette,
                                   bool paletteKept) const;
    BuildRequest RequestFromFrame(const TKExIconCursor& source,
                                  std::optional<::quillaby::Palette> palette) const;
    void PaletteNeeded() const;

    bool m_isIcon;
    std::vector<ImagePtr> m_images;
    int m_imageIndex = 0;
};

class TKExIcon : public TKExIconCursor
{
public:
    TKExIcon();
    // Constructs and reads the first image of the icon or cursor file at the stream's position.
    static std::unique_ptr<TKExIcon> CreateFromStream(Stream& stream);
    // A hidden picture of this size and format, drawn once: the same bytes as setting the format,
    // the width and the height of a new frame one after another.
    static std::unique_ptr<TKExIcon> Blank(int width, int height, PixelFormat format);
    const char* ClassName() const override { return "TKExIcon"; }
};

class TKExCursor : public TKExIconCursor
{
public:
    TKExCursor();
    const char* ClassName() const override { return "TKExCursor"; }
    // Reads a cursor file (type 2) with all its images, each keeping its hotspot.
    void LoadFromFile(const std::string& name) override;
    void SaveToFile(const std::string& name) const override;
    void LoadFromCursorStream(Stream& stream);
    void SaveToCursorStream(Stream& stream) const;
};

// True when the two frames' icon-file encodings are the same bytes.
bool SameIcon(const TKExIconCursor& a, const TKExIconCursor& b);

} // namespace quillaby
