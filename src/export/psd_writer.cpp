/*
 * Builds a Photoshop PSD image in memory and hands it to a stream or a file. BigEndianBytes
 * collects the bytes most significant first; each section length is written as a zero placeholder
 * and patched once its content exists, so writes must stay in file order. WritePsd emits the
 * header, an optional one-layer section built by WriteLayerSection from the same TKPSDWriter, and
 * then raw composite planes. SaveFrameAsPsd turns an icon or cursor frame into the writer's colour
 * and opacity bitmaps before calling WritePsd.
 */
#include "export/psd_writer.h"

#include "platform/stream.h"

#include <cstdint>
#include <vector>

namespace quillaby {
namespace {

// Append-only byte buffer whose multi-byte values go high byte first, as PSD needs.
class BigEndianBytes
{
public:
    void U8(std::uint8_t v) { m_bytes.push_back(v); }
    void U16(std::uint16_t v)
    {
        U8(static_cast<std::uint8_t>(v >> 8));
        U8(static_cast<std::uint8_t>(v));
    }
    void U32(std::uint32_t v)
    {
        U16(static_cast<std::uint16_t>(v >> 16));
        U16(static_cast<std::uint16_t>(v));
    }
    void Text(const char* fourCC) { m_bytes.insert(m_bytes.end(), fourCC, fourCC + 4); }
    void Zeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    std::size_t Size() const { return m_bytes.size(); }
    // A 4-byte length at `at`: the bytes from after the field to the current end.
    void PatchLength(std::size_t at)
    {
        // Counts only the bytes after the 4-byte field: with at = 10 and 30 bytes written, the
        // stored length is 30 - 14 = 16.
        const auto v = static_cast<std::uint32_t>(m_bytes.size() - (at + 4));
        for (int i = 0; i < 4; ++i)
            m_bytes[at + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The pictures are meant to be of one size; a pixel one of them lacks reads as black.
TColor PixelOr0(const Bitmap& bitmap, int x, int y)
{
    return x < bitmap.Width() && y < bitmap.Height() ? bitmap.Pixel(x, y) : clBlack;
}

enum class Channel
{
    Transparency,
    Red,
    Green,
    Blue
};

std::uint8_t ChannelValue(Channel channel, TColor color, TColor opacity)
{
    switch (channel) {
    case Channel::Transparency:
        // Opacity is kept as a grey picture, so its red level stands for the whole pixel.
        return static_cast<std::uint8_t>(RedOf(opacity));
    case Channel::Red:
        return static_cast<std::uint8_t>(RedOf(color));
    case Channel::Green:
        return static_cast<std::uint8_t>(GreenOf(color));
    case Channel::Blue:
        return static_cast<std::uint8_t>(BlueOf(color));
    }
    return 0;
}

void WriteLayerSection(BigEndianBytes& out, const TKPSDWriter& writer)
{
    const Bitmap& transparency = writer.Transparency;
    const int w = transparency.Width(), h = transparency.Height();
    const auto planeSize = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h);

    // Placeholder for the layer info length, filled in by PatchLength once the channel data is
    // written.
    const std::size_t layerInfoAt = out.Size();
    out.U32(0);
    out.U16(1); // one layer
    out.U32(0); // top, left, bottom, right
    out.U32(0);
    out.U32(static_cast<std::uint32_t>(h));
    out.U32(static_cast<std::uint32_t>(w));
    out.U16(4);
    const Channel order[] = {Channel::Transparency, Channel::Red, Channel::Green, Channel::Blue};
    // Channel id -1 is the transparency mask and 0 to 2 are red, green and blue. Each length adds
    // 2 for the compression tag in front of the plane.
    const std::int16_t ids[] = {-1, 0, 1, 2};
    for (const std::int16_t id : ids) {
        out.U16(static_cast<std::uint16_t>(id));
        out.U32(planeSize + 2);
    }
    out.Text("8BIM");
    out.Text("norm");
    out.U8(255); // opacity
    out.U8(0);   // clipping
    out.U8(0);   // flags
    out.U8(0);   // filler
    out.U32(0);  // extra data

    // Planes follow the same order as the ids listed above. Each begins with compression tag 0 for
    // raw data.
    for (const Channel channel : order) {
        out.U16(0); // raw
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TColor opacity = transparency.Pixel(x, y);
                // Where opacity is black, every channel is written as 0, so fully clear pixels
                // carry no colour.
                out.U8(RgbOnly(opacity) == clBlack
                           ? 0
                           : ChannelValue(channel, PixelOr0(writer.Image, x, y), opacity));
            }
    }
    if (planeSize % 2 != 0)
        out.U8(0);
    out.Zeros(12);
    // Covers everything from just after the length field to here, including padding and the 12
    // zero bytes.
    out.PatchLength(layerInfoAt);
    out.U32(0); // global layer mask info
}

} // namespace

TKPSDWriter::TKPSDWriter() : Image(32, 32, pf24bit), Transparency(32, 32, pf24bit) {}

void TKPSDWriter::WritePsd(MemoryStream& stream) const
{
    const int w = Image.Width(), h = Image.Height();
    BigEndianBytes out;
    out.Text("8BPS");
    out.U16(1);
    out.Zeros(6);
    // Four channels when an alpha plane follows the three colour planes.
    out.U16(HasAlphaChannel ? 4 : 3);
    out.U32(static_cast<std::uint32_t>(h));
    out.U32(static_cast<std::uint32_t>(w));
    out.U16(8);
    out.U16(3); // RGB
    out.U32(0); // colour mode data
    out.U32(0); // image resources

    // Stays 0 when there is no layer. Otherwise it is patched to cover the layer section and its
    // global mask field.
    const std::size_t layerAndMaskAt = out.Size();
    out.U32(0);
    if (WithLayer) {
        WriteLayerSection(out, *this);
        out.PatchLength(layerAndMaskAt);
    }

    out.U16(0); // raw composite
    const Channel planes[] = {Channel::Red, Channel::Green, Channel::Blue, Channel::Transparency};
    for (const Channel plane : planes) {
        // Alpha is the last plane, so stopping here leaves exactly three colour planes.
        if (plane == Channel::Transparency && !HasAlphaChannel)
            break;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.U8(ChannelValue(plane, Image.Pixel(x, y), PixelOr0(Transparency, x, y)));
    }
    stream.WriteBytes(out.Bytes());
    // Rewinds so a caller reading the stream starts at the signature.
    stream.SetPosition(0);
}

void SaveFrameAsPsd(const TKExIconCursor& frame, const std::string& fileName)
{
    // Uses the frame's own transparent colour as the key.
    SaveFrameAsPsd(frame, frame.TransparentColor, fileName);
}

void SaveFrameAsPsd(const TKExIconCursor& frame, TColor key, const std::string& fileName)
{
    TKPSDWriter writer;
    // A 32-bit frame gives its colour flattened with the key and uses its alpha picture as
    // opacity. Other frames turn the mask into opacity: a set mask bit becomes black (clear) and a
    // clear bit becomes white (opaque).
    if (frame.GetPixelFormat() == pf32bit) {
        writer.Image = TKExIconCursor::FlatBitmap(frame.Image(), key);
        writer.Transparency = frame.AlphaBitmap();
        writer.HasAlphaChannel = true;
    } else {
        TKExIconCursor::AssignTo(frame.Image(), key, writer.Image);
        const Bitmap mask = frame.MaskBitmap();
        Bitmap opacity(mask.Width(), mask.Height(), pf24bit);
        for (int y = 0; y < mask.Height(); ++y)
            for (int x = 0; x < mask.Width(); ++x)
                opacity.SetRaw(x, y, mask.Raw(x, y) ? clBlack : clWhite);
        writer.Transparency = std::move(opacity);
        writer.HasAlphaChannel = false;
    }
    writer.WithLayer = true;
    MemoryStream stream;
    writer.WritePsd(stream);
    // The whole file is built in memory before the output file is opened.
    SafeFileWriter file(fileName);
    file.Out().WriteBytes(stream.Bytes());
    file.Commit();
}

} // namespace quillaby
