// Reading a RIFF "ACON" animated cursor. Chunks may come in any order; unknown ones are
// skipped. Every size taken from the file is checked against the stream before it is used to
// allocate.
#include "document/ani_cursor.h"
#include "document/dib.h"
#include "document/error_frame.h"
#include "document/icon_png.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

namespace quillaby {
namespace {

using FourCC = std::uint32_t;

constexpr FourCC kRiff = MakeFourCC("RIFF");
constexpr FourCC kAcon = MakeFourCC("ACON");
constexpr FourCC kAnih = MakeFourCC("anih");
constexpr FourCC kRate = MakeFourCC("rate");
constexpr FourCC kSeq = MakeFourCC("seq ");
constexpr FourCC kList = MakeFourCC("LIST");
constexpr FourCC kFram = MakeFourCC("fram");
constexpr FourCC kInfo = MakeFourCC("INFO");
constexpr FourCC kIcon = MakeFourCC("icon");
constexpr FourCC kInam = MakeFourCC("INAM");
constexpr FourCC kIart = MakeFourCC("IART");
constexpr FourCC kNominal = MakeFourCC(kNominalSizesChunk);

constexpr std::int64_t Even(std::uint32_t size)
{
    return (static_cast<std::int64_t>(size) + 1) & ~std::int64_t{1};
}

struct ChunkHeader
{
    FourCC id = 0;
    std::uint32_t size = 0;
};

// False when the 8 bytes are not all there; the position has then moved past what was read.
bool TryReadChunkHeader(Stream& stream, ChunkHeader& chunk)
{
    std::uint8_t b[8];
    if (stream.Read(b, 8) != 8)
        return false;
    chunk.id = GetU32(b);
    chunk.size = GetU32(b + 4);
    return true;
}

// Runs a read whose failure is reported with the stream's own text as the detail.
template <typename F> void WithStreamDetail(F&& read)
{
    try {
        read();
    }
    catch (const StreamReadError& e) {
        throw AniReadError(e.what());
    }
}

void ReadEntries(Stream& stream, std::uint32_t count, std::vector<std::uint32_t>& into)
{
    WithStreamDetail([&] {
        // Never reserve more than the stream can hold.
        const std::int64_t available = stream.Remaining() / 4;
        into.reserve(into.size() +
                     static_cast<std::size_t>(std::min<std::int64_t>(count, available)));
        for (std::uint32_t i = 0; i < count; ++i)
            into.push_back(stream.ReadU32());
    });
}

std::string ReadText(Stream& stream, std::uint32_t size, const char* failure)
{
    if (static_cast<std::int64_t>(size) > stream.Remaining())
        throw AniReadError(failure);
    std::string bytes(size, '\0');
    if (stream.Read(bytes.data(), size) != size)
        throw AniReadError(failure);
    bytes.resize(std::strlen(bytes.c_str()));
    if (size & 1)
        stream.Seek(1, SeekOrigin::Current);
    return bytes;
}

// The size of every image a frame's directory lists, from each image's own header where it is
// within the chunk, else from the directory entry.
std::vector<ImageSize> DirectorySizes(const ByteBlock& b)
{
    std::vector<ImageSize> sizes;
    if (b.size() < 6)
        return sizes;
    const std::size_t count = std::min<std::size_t>(GetU16(b.data() + 4), (b.size() - 6) / 16);
    std::uint64_t claimed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = b.data() + 6 + 16 * i;
        // The images of a real frame do not overlap: entries beyond what the chunk can hold
        // are not images the frame has.
        claimed += GetU32(e + 8);
        if (i > 0 && claimed > b.size())
            break;
        ImageSize size{e[0] ? e[0] : 256, e[1] ? e[1] : 256};
        const std::uint64_t at = GetU32(e + 12);
        // The image's own header, only where the chunk holds it.
        if (at + 24 <= b.size() && HasPngSignature(b.data() + at, 8)) {
            const std::uint8_t* image = b.data() + at;
            size = {static_cast<int>(GetU32BE(image + 16) & 0x7FFFFFFF),
                    static_cast<int>(GetU32BE(image + 20) & 0x7FFFFFFF)};
        } else if (at + 12 <= b.size() && GetU32(b.data() + at) >= kBitmapHeaderSize &&
                   GetU32(b.data() + at) <= 124) {
            const std::uint8_t* image = b.data() + at;
            size = {GetI32(image + 4), GetI32(image + 8) / 2};
        }
        sizes.push_back(size);
    }
    return sizes;
}

// The bytes of a chunk, as many as the stream holds. Frames are decoded from their own chunk
// only, so no image can reach into the rest of the file; read from shared bytes, the chunk
// is a window into them and nothing is copied.
ByteBlock ReadChunkBytes(Stream& stream, std::uint32_t size)
{
    return stream.ReadBlock(
        static_cast<std::size_t>(std::min<std::int64_t>(size, stream.Remaining())));
}

// Our own chunk: each image of each frame in order, its width and height (16 bits each) and
// the nominal size (32 bits) an X cursor theme lists it under. An entry whose size is not the
// image's belongs to some other content, so then none is used.
void ApplyNominalSizes(const std::vector<std::uint8_t>& entries,
                       std::vector<std::unique_ptr<TKExIcon>>& frames)
{
    std::size_t images = 0;
    for (const auto& frame : frames)
        images += static_cast<std::size_t>(frame->ImageCount());
    if (entries.size() != images * 8)
        return;
    const std::uint8_t* e = entries.data();
    for (const auto& frame : frames)
        for (int i = 0; i < frame->ImageCount(); ++i, e += 8)
            if (frame->SizeOf(i) != ImageSize{GetU16(e), GetU16(e + 2)})
                return;
    e = entries.data();
    for (const auto& frame : frames)
        for (int i = 0; i < frame->ImageCount(); ++i, e += 8)
            frame->SetNominalSize(i, GetU32(e + 4));
}

} // namespace

void TKAniCur::LoadFromStream(Stream& stream)
{
    Rates.clear();
    Sequence.clear();
    Frames.clear();
    Title.clear();
    Author.clear();
    LoadReport = {};
    ReadChunks(stream);
    ApplyNominalSizes(m_nominalSizes, Frames);
    m_nominalSizes.clear();
    CheckSteps();
}

void TKAniCur::ReadChunks(Stream& stream)
{
    const std::int64_t streamSize = stream.Size();
    ChunkHeader riff;
    if (!TryReadChunkHeader(stream, riff))
        throw AniReadError("Error reading header data");
    if (riff.id != kRiff)
        throw AniReadError("Invalid animated cursor file");
    if (static_cast<std::int32_t>(riff.size) > streamSize)
        throw AniReadError("This ANI file appears to be truncated");
    FourCC form = 0;
    WithStreamDetail([&] { form = stream.ReadU32(); });
    if (form != kAcon)
        throw AniReadError("Missing required ACON chunk");

    while (stream.Position() < streamSize) {
        ChunkHeader chunk;
        if (!TryReadChunkHeader(stream, chunk))
            throw AniReadError("Error reading RIFF chunk at " + std::to_string(stream.Position()));
        if (chunk.id == kSeq || chunk.id == kRate) {
            const bool seq = chunk.id == kSeq;
            if (chunk.size / 4 != Header.NumSteps)
                throw AniReadError(seq ? "This ANI file contains a truncated SEQ chunk"
                                       : "This ANI file contains a truncated RATE chunk");
            const std::int64_t end = stream.Position() + Even(chunk.size);
            ReadEntries(stream, Header.NumSteps, seq ? Sequence : Rates);
            // A size that is not a multiple of 4 leaves bytes the entries did not use.
            stream.SetPosition(end);
        } else if (chunk.id == kAnih) {
            if (chunk.size != 36)
                throw AniReadError("This ANI file contains a truncated ANIH chunk");
            std::uint8_t b[36];
            if (stream.Read(b, 36) != 36)
                throw AniReadError("Cannot read ANIH chunk");
            std::uint32_t* fields[9] = {&Header.HeaderSize, &Header.NumFrames,   &Header.NumSteps,
                                        &Header.Width,      &Header.Height,      &Header.BitCount,
                                        &Header.Planes,     &Header.DisplayRate, &Header.Flags};
            for (int i = 0; i < 9; ++i)
                *fields[i] = GetU32(b + 4 * i);
            if ((Header.Flags & kAniFlagIcon) == 0 || Header.NumFrames == 0)
                throw AniReadError("This ANI file does not contain any icon frame (ANIH)");
        } else if (chunk.id == kNominal) {
            if (static_cast<std::int64_t>(chunk.size) > stream.Remaining())
                throw AniReadError("This ANI file appears to be truncated");
            m_nominalSizes.resize(chunk.size);
            if (stream.Read(m_nominalSizes.data(), chunk.size) != chunk.size)
                throw AniReadError("This ANI file appears to be truncated");
            if (chunk.size & 1)
                stream.Seek(1, SeekOrigin::Current);
        } else if (chunk.id == kList) {
            FourCC listType = 0;
            WithStreamDetail([&] { listType = stream.ReadU32(); });
            std::uint32_t remaining = static_cast<std::uint32_t>(Even(chunk.size)) - 4;
            if (listType == kFram || listType == kInfo) {
                const bool fram = listType == kFram;
                while (remaining >= 8) {
                    ChunkHeader sub;
                    if (!TryReadChunkHeader(stream, sub))
                        throw AniReadError(fram ? "Cannot read LIST chunk"
                                                : "Cannot read INFO chunk");
                    remaining -= 8;
                    const std::int64_t start = stream.Position();
                    if (fram && sub.id == kIcon) {
                        const int index = static_cast<int>(Frames.size());
                        ByteBlockStream icon(ReadChunkBytes(stream, sub.size));
                        LoadReport.FrameSizes.push_back(DirectorySizes(icon.Bytes()));
                        std::unique_ptr<TKExIcon> frame;
                        try {
                            frame = TKExIcon::CreateFromStream(icon);
                        }
                        catch (const IconImageError& e) {
                            throw AniReadError("Frame " + std::to_string(index) + ": " + e.what());
                        }
                        if (frame->SkippedImages > 0)
                            LoadReport.SkippedImages.emplace_back(index, frame->SkippedImages);
                        if (frame->BadFormat) {
                            LoadReport.ErrorFrames.push_back(index);
                            frame->ReplaceWithImage(ErrorFrameRecord());
                            frame->CursorMode = true;
                        }
                        Frames.push_back(std::move(frame));
                        stream.SetPosition(start + Even(sub.size));
                    } else if (!fram && sub.id == kInam) {
                        Title = ReadText(stream, sub.size, "Cannot read INAM chunk");
                    } else if (!fram && sub.id == kIart) {
                        Author = ReadText(stream, sub.size, "Cannot read IART chunk");
                    } else {
                        stream.Seek(Even(sub.size), SeekOrigin::Current);
                    }
                    remaining -= static_cast<std::uint32_t>(Even(sub.size));
                }
            } else {
                stream.Seek(remaining, SeekOrigin::Current);
            }
        } else {
            stream.Seek(Even(chunk.size), SeekOrigin::Current);
        }
    }
}

void TKAniCur::CheckSteps() const
{
    const std::size_t frames = Frames.size();
    if (Header.NumFrames == 0) // no header at all: one with no frames is refused when read
        throw AniReadError("This ANI file does not contain any icon frame (ANIH)");
    if (Header.NumSteps == 0)
        throw AniReadError("The header announces no steps");
    // A second header may change the step count after the entries were read.
    if (!Sequence.empty() && Sequence.size() != Header.NumSteps)
        throw AniReadError("This ANI file contains a truncated SEQ chunk");
    if (!Rates.empty() && Rates.size() != Header.NumSteps)
        throw AniReadError("This ANI file contains a truncated RATE chunk");
    if (Sequence.empty()) {
        if (Header.NumSteps > frames)
            throw AniReadError("The header announces " + std::to_string(Header.NumSteps) +
                               " steps, but the file holds only " + std::to_string(frames) +
                               " frames and no sequence");
        return;
    }
    for (std::size_t step = 0; step < Sequence.size(); ++step)
        if (Sequence[step] >= frames)
            throw AniReadError("Step " + std::to_string(step) + " of the sequence shows frame " +
                               std::to_string(Sequence[step]) + ", but the file holds only " +
                               std::to_string(frames) + " frames");
}

void TKAniCur::LoadFromFile(const std::string& name)
{
    FileStream file(name, FileMode::Read);
    LoadFromStream(file);
}

} // namespace quillaby
