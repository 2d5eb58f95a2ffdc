/*
 * Writes movie tags (frames, placements, removals, background, actions, shapes and lossless
 * bitmaps), each built in its own body stream and then emitted with a header sized from that body.
 * Bitmap pixels are deflated once, when their tag object is built, and the compressed bytes travel
 * as an attached block instead of being copied. FObjCollection keeps records in order and counts
 * frames. When saving, it reserves a zero header, writes every record and the End tag, and then
 * patches in the real header carrying the total length.
 */
#include "export/swf/swf_tags.h"

#include "export/swf/swf_stream.h"
#include "platform/errors.h"

#include <zlib.h>

#include <climits>

namespace quillaby {
namespace {

constexpr int kTagEnd = 0;
constexpr int kTagShowFrame = 1;
constexpr int kTagDefineBitsLossless = 20;
constexpr int kTagRemoveObject = 5;
constexpr int kTagSetBackgroundColor = 9;
constexpr int kTagDoAction = 12;
constexpr int kTagPlaceObject2 = 26;
constexpr int kTagDefineShape3 = 32;
constexpr int kTagDefineBitsLossless2 = 36;
// 'FWS' and the version take 4 bytes, the length 4, the frame rectangle 5 + 4 × 15 = 65 bits, or 9
// bytes, and the frame rate and frame count 2 each, for 21 in all.
constexpr std::size_t kHeaderSize = 21;

// Owns a deflate stream so every path out of the compressor releases it.
class Deflater
{
public:
    Deflater()
    {
        // Level 9 is zlib's best compression; the zero-initialized stream leaves zlib's default
        // allocators in place.
        if (deflateInit(&m_stream, 9) != Z_OK)
            throw Error(texts::kSwfCompressionError);
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream& Stream() { return m_stream; }

private:
    z_stream m_stream{};
};

// A tag builds its body in a stream of its own, then writes header and body together.
template <class WriteBody> void PutTagWithBody(FSWFStream& out, int code, WriteBody writeBody)
{
    FSWFStream body;
    writeBody(body);
    // TotalSize leaves out an open partial byte, so the body is aligned before its length is
    // taken.
    body.AlignToByte();
    out.PutTag(code, body.TotalSize(), &body);
}

} // namespace

std::vector<std::uint8_t> CompressSwfData(const std::uint8_t* data, std::size_t size)
{
    // zlib's input counter is a uInt, so larger inputs cannot be passed in one go.
    if (size > UINT_MAX)
        throw Error(texts::kSwfCompressionError);
    Deflater deflater;
    z_stream& z = deflater.Stream();
    // Room for incompressible input from the start; grown in 256-byte steps should it run full.
    std::vector<std::uint8_t> out((size + size / 10 + 267) / 256 * 256);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    // Example: 1000 input bytes give 1000 + 100 + 267 = 1367, rounded down to a 1280-byte buffer.
    for (;;) {
        // Full output with Z_BUF_ERROR means zlib needs room, so the buffer grows and the loop
        // retries.
        if (z.total_out == out.size())
            out.resize(out.size() + 256);
        // Resizing can move the vector's storage, so the output pointer is recomputed from
        // total_out on every pass.
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        const int result = deflate(&z, Z_FINISH);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw Error(texts::kSwfCompressionError);
        if (result == Z_BUF_ERROR && z.avail_out != 0)
            throw Error(texts::kSwfCompressionError); // no progress with room left
    }
    out.resize(z.total_out);
    return out;
}

void FCTShowFrame::WriteToSWFStream(FSWFStream& out) const
{
    out.PutTag(kTagShowFrame, 0, nullptr);
}

void FCTRemoveObject::WriteToSWFStream(FSWFStream& out) const
{
    PutTagWithBody(out, kTagRemoveObject, [&](FSWFStream& body) {
        body.PutWord16(m_characterId);
        body.PutWord16(m_depth);
    });
}

void FCTSetBackgroundColor::WriteToSWFStream(FSWFStream& out) const
{
    PutTagWithBody(out, kTagSetBackgroundColor,
                   [&](FSWFStream& body) { m_color.WriteToSWFStream(body); });
}

void FCTDoAction::WriteToSWFStream(FSWFStream& out) const
{
    PutTagWithBody(out, kTagDoAction, [&](FSWFStream& body) {
        for (const auto& action : m_actions)
            action->WriteToSWFStream(body);
        // A zero byte ends the action list.
        body.PutByte(0);
    });
}

void FCTPlaceObject2::SetCharacter(std::uint16_t characterId)
{
    m_hasCharacter = true;
    m_characterId = characterId;
}

void FCTPlaceObject2::SetRatio(std::uint16_t ratio)
{
    m_hasRatio = true;
    m_ratio = ratio;
}

void FCTPlaceObject2::SetClipDepth(std::uint16_t clipDepth)
{
    m_hasClipDepth = true;
    m_clipDepth = clipDepth;
}

void FCTPlaceObject2::SetName(std::string name)
{
    m_hasName = true;
    m_name = std::move(name);
}

void FCTPlaceObject2::WriteToSWFStream(FSWFStream& out) const
{
    PutTagWithBody(out, kTagPlaceObject2, [&](FSWFStream& body) {
        // These eight flag bits make exactly one byte, so the depth word starts aligned; the
        // optional fields follow in the reverse order of their flags.
        body.PutBits(0, 1); // no clip actions
        body.PutBits(m_hasClipDepth ? 1 : 0, 1);
        body.PutBits(m_hasName ? 1 : 0, 1);
        body.PutBits(m_hasRatio ? 1 : 0, 1);
        body.PutBits(m_colorTransform ? 1 : 0, 1);
        body.PutBits(m_matrix ? 1 : 0, 1);
        body.PutBits(m_hasCharacter ? 1 : 0, 1);
        body.PutBits(m_move ? 1 : 0, 1);
        body.PutWord16(m_depth);
        if (m_hasCharacter)
            body.PutWord16(m_characterId);
        if (m_matrix)
            m_matrix->WriteToSWFStream(body);
        if (m_colorTransform)
            m_colorTransform->WriteToSWFStream(body);
        if (m_hasRatio)
            body.PutWord16(m_ratio);
        if (m_hasClipDepth)
            body.PutWord16(m_clipDepth);
        // The name is written byte by byte with a zero terminator, so an embedded zero byte ends
        // it early for a reader.
        if (m_hasName) {
            for (char c : m_name)
                body.PutByte(static_cast<std::uint8_t>(c));
            body.PutByte(0);
        }
    });
}

void FDTDefineShape3::WriteToSWFStream(FSWFStream& out) const
{
    PutTagWithBody(out, kTagDefineShape3, [&](FSWFStream& body) {
        body.PutWord16(m_characterId);
        m_bounds.WriteToSWFStream(body);
        // m_shape is dereferenced unchecked, so it must be set before writing.
        m_shape->WriteToSWFStream(body);
    });
}

// Compressing here lets the caller drop pixelData. m_compressed stays owned by this object and is
// only referenced by the attached block, so the object must outlive the file stream's Save.
FDTDefineBitsLosslessBase::FDTDefineBitsLosslessBase(std::uint16_t characterId, std::uint8_t format,
                                                     std::uint16_t width, std::uint16_t height,
                                                     int colorTableSize,
                                                     const std::vector<std::uint8_t>& pixelData,
                                                     bool hasAlpha)
    : m_characterId(characterId), m_format(format), m_width(width), m_height(height),
      m_colorTableSize(colorTableSize), m_hasAlpha(hasAlpha),
      m_compressed(CompressSwfData(pixelData.data(), pixelData.size()))
{
}

void FDTDefineBitsLosslessBase::WriteToSWFStream(FSWFStream& out) const
{
    const int code = m_hasAlpha ? kTagDefineBitsLossless2 : kTagDefineBitsLossless;
    PutTagWithBody(out, code, [&](FSWFStream& body) {
        body.PutWord16(m_characterId);
        body.PutByte(m_format);
        body.PutWord16(m_width);
        body.PutWord16(m_height);
        // Formats up to 3 carry the color table size minus one, so 256 colors store 255.
        if (m_format <= 3)
            body.PutByte(static_cast<std::uint8_t>(m_colorTableSize - 1));
        // The body's TotalSize includes this block, so the tag length counts the compressed pixels
        // without copying them.
        body.AttachBlock(m_compressed.data(), m_compressed.size());
    });
}

void FObjCollection::AddRecord(std::unique_ptr<FObj> record)
{
    if (record->IsShowFrame())
        ++m_frameCount;
    m_records.push_back(std::move(record));
}

void FObjCollection::SaveMovieFile(Stream& out, int frameWidth, int frameRate, int frameHeight)
{
    // The frame count field is 16 bits wide, written below.
    if (m_frameCount > kSwfMaxFrames)
        throw Error(texts::kSwfMovieTooLong);
    FSWFStream file;
    // A placeholder for the header, whose length field is known only after every record is
    // written.
    for (std::size_t i = 0; i < kHeaderSize; ++i)
        file.PutByte(0);
    for (const auto& record : m_records)
        record->WriteToSWFStream(file);
    file.PutTag(kTagEnd, 0, nullptr);
    // The header's length field is 32 bits wide.
    if (file.TotalSize() > UINT32_MAX)
        throw Error(texts::kSwfMovieTooLong);

    // The frame rectangle always uses 15-bit fields, whatever its values.
    FSWFStream header;
    header.PutByte('F');
    header.PutByte('W');
    header.PutByte('S');
    header.PutByte(4);
    header.PutWord32(static_cast<std::uint32_t>(file.TotalSize()));
    header.PutBits(15, 5);
    header.PutBits(0, 15);
    header.PutBits(static_cast<std::uint32_t>(frameWidth), 15);
    header.PutBits(0, 15);
    header.PutBits(static_cast<std::uint32_t>(frameHeight), 15);
    header.AlignToByte();
    // The frame rate is 8.8 fixed point, fraction byte first, so only whole rates are stored.
    header.PutByte(0);
    header.PutByte(static_cast<std::uint8_t>(frameRate));
    header.PutWord16(static_cast<std::uint16_t>(m_frameCount));
    // The header is exactly 21 bytes, matching the placeholder, and no block lies there because
    // blocks come only from records written after it.
    file.OverwriteBytes(0, header);

    file.Save(out);
    // The records are cleared only after Save, since their bitmap blocks are read during it.
    m_records.clear();
}

} // namespace quillaby
