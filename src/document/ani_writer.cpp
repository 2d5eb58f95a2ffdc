// Writing a document as a RIFF "ACON" animated cursor, as it stands (callers Pack first).
#include "document/ani_cursor.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/stream.h"

namespace quillaby {
namespace {

// Rounds up to an even count, because chunk data is padded to an even length: 5 gives 6, and 6
// stays 6.
constexpr std::uint32_t Even(std::uint32_t size)
{
    return (size + 1) & ~1u;
}

// Bytes taken by a text subchunk: an 8-byte header, then the text with its terminating zero,
// padded. "Cat" gives 8 + 4 = 12 and "Dogs" gives 8 + 6 = 14. Empty text gets no chunk at all,
// which matches Text.
std::uint32_t TextChunkSize(const std::string& text)
{
    return text.empty() ? 0 : 8 + Even(static_cast<std::uint32_t>(text.size()) + 1);
}

// Headers, texts and entries: any failure of the stream becomes the writer's own error.
class ChunkWriter
{
public:
    explicit ChunkWriter(Stream& out) : m_out(out) {}

    // The four id bytes come first, then the size written by PutU32, as one 8-byte write.
    void Header(const char (&id)[5], std::uint32_t size)
    {
        std::uint8_t b[8];
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<std::uint8_t>(id[i]);
        PutU32(b + 4, size);
        Bytes(b, 8);
    }
    void FourCC(const char (&id)[5]) { Bytes(reinterpret_cast<const std::uint8_t*>(id), 4); }
    void U32(std::uint32_t v)
    {
        std::uint8_t b[4];
        PutU32(b, v);
        Bytes(b, 4);
    }
    // The header's size counts the terminating zero but not the pad byte. For "Dogs" the size is
    // 5, which is odd, so two zeros follow and 6 data bytes are written, as TextChunkSize counts.
    void Text(const char (&id)[5], const std::string& text)
    {
        if (text.empty())
            return;
        const auto size = static_cast<std::uint32_t>(text.size()) + 1;
        Header(id, size);
        Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        const std::uint8_t zeros[2] = {0, 0};
        Bytes(zeros, (size & 1) ? 2 : 1);
    }
    // Every write passes through here, so an Error thrown by the stream surfaces as
    // kAniWriteError. Exceptions of other types pass through unchanged.
    void Bytes(const std::uint8_t* data, std::size_t count)
    {
        try {
            m_out.WriteBuffer(data, count);
        }
        catch (const Error&) {
            throw Error(texts::kAniWriteError);
        }
    }

private:
    Stream& m_out;
};

// Nothing when every image's nominal size is its larger side, so such files stay as they were.
std::vector<std::uint8_t> NominalSizeEntries(const std::vector<std::unique_ptr<TKExIcon>>& frames)
{
    // Eight bytes per image, over all frames in order: width and height as 16 bits, then the
    // effective nominal size. `any` notes whether at least one image carries an explicit
    // NominalSize.
    bool any = false;
    std::vector<std::uint8_t> entries;
    for (const auto& frame : frames)
        for (const ImagePtr& image : frame->Images()) {
            any = any || image->NominalSize != 0;
            std::uint8_t e[8];
            PutU16(e, static_cast<std::uint16_t>(image->Width));
            PutU16(e + 2, static_cast<std::uint16_t>(image->Height));
            PutU32(e + 4, NominalSizeOf(*image));
            entries.insert(entries.end(), e, e + 8);
        }
    if (!any)
        entries.clear();
    return entries;
}

} // namespace

void TKAniCur::SaveToStream(Stream& stream) const
{
    // Every frame is encoded before anything is written, so an encoding error leaves the
    // stream untouched; the encodings are then written as they are.
    std::vector<IconEncoding> encodings;
    encodings.reserve(Frames.size());
    // Each icon chunk takes an 8-byte header plus its data padded to even, which is the same
    // padding the loop below writes.
    std::uint32_t framBytes = 0;
    for (const auto& frame : Frames) {
        encodings.push_back(frame->EncodeParts());
        framBytes += 8 + Even(static_cast<std::uint32_t>(encodings.back().Size()));
    }

    const std::uint32_t infoBytes = TextChunkSize(Title) + TextChunkSize(Author);
    // 4 for "ACON", 44 for the anih chunk (8-byte header plus 36 bytes), and 12 for the fram LIST
    // header (8 bytes plus "fram").
    std::uint32_t riffSize = 4 + 44 + 12 + framBytes;
    if (infoBytes)
        riffSize += 12 + infoBytes;
    if (!Rates.empty())
        riffSize += 8 + 4 * static_cast<std::uint32_t>(Rates.size());
    if (!Sequence.empty())
        riffSize += 8 + 4 * static_cast<std::uint32_t>(Sequence.size());
    const std::vector<std::uint8_t> nominal = NominalSizeEntries(Frames);
    if (!nominal.empty())
        riffSize += 8 + static_cast<std::uint32_t>(nominal.size());

    ChunkWriter out(stream);
    out.Header("RIFF", riffSize);
    out.FourCC("ACON");
    if (infoBytes) {
        out.Header("LIST", 4 + infoBytes);
        out.FourCC("INFO");
        out.Text("INAM", Title);
        out.Text("IART", Author);
    }
    // The nine fields are written as stored in Header and are not recomputed from Frames, Rates or
    // Sequence.
    out.Header("anih", 36);
    for (std::uint32_t v :
         {Header.HeaderSize, Header.NumFrames, Header.NumSteps, Header.Width, Header.Height,
          Header.BitCount, Header.Planes, Header.DisplayRate, Header.Flags})
        out.U32(v);
    if (!Rates.empty()) {
        out.Header("rate", 4 * static_cast<std::uint32_t>(Rates.size()));
        for (std::uint32_t v : Rates)
            out.U32(v);
    }
    if (!Sequence.empty()) {
        out.Header("seq ", 4 * static_cast<std::uint32_t>(Sequence.size()));
        for (std::uint32_t v : Sequence)
            out.U32(v);
    }
    out.Header("LIST", 4 + framBytes);
    out.FourCC("fram");
    for (const auto& encoding : encodings) {
        const auto size = static_cast<std::uint32_t>(encoding.Size());
        out.Header("icon", size);
        // The encoding goes straight to the stream, not through ChunkWriter.
        encoding.WriteTo(stream);
        // Odd-sized encodings get one zero byte, which keeps framBytes and the bytes written
        // equal.
        if (size & 1) {
            const std::uint8_t pad = 0;
            out.Bytes(&pad, 1);
        }
    }
    if (!nominal.empty()) {
        // No padding is needed, because the entries come in multiples of 8 bytes.
        out.Header(kNominalSizesChunk, static_cast<std::uint32_t>(nominal.size()));
        out.Bytes(nominal.data(), nominal.size());
    }
}

void TKAniCur::SaveToFile(const std::string& name) const
{
    SafeFileWriter writer(name);
    // Commit is reached only when SaveToStream returns without throwing.
    SaveToStream(writer.Out());
    writer.Commit();
}

} // namespace quillaby
