// The FFmpeg half of the AVI reader, built as a module of its own and loaded when a clip is
// opened (see avi_module_api.h). It demuxes and decodes; the reader turns frames into bitmaps.
#include "import/avi_header.h"
#include "import/avi_module_api.h"
#include "platform/byte_order.h"
#include "platform/picture_limits.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quillaby {
namespace {

// Carries a status to the module's entry points, which return it; nothing is thrown past them.
struct Failure
{
    int status;
};

[[noreturn]] void Fail(int status)
{
    throw Failure{status};
}

constexpr int kMaxDimension = static_cast<int>(kMaxPictureSide);
constexpr std::int64_t kMaxPixels = kMaxPicturePixels;

// ---- Owners of the FFmpeg handles -------------------------------------------------------------

struct FormatCloser
{
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecFreer
{
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFreer
{
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFreer
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer
{
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct DictFreer
{
    void operator()(AVDictionary* p) const { av_dict_free(&p); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;

FramePtr NewFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        Fail(kQuillabyAviStartStream);
    return frame;
}

// A clip held in memory, read by FFmpeg through the callbacks below. They run inside FFmpeg's
// C frames and so never throw.
struct MemorySource
{
    const std::uint8_t* data = nullptr; // the caller's, alive until the clip closes
    std::size_t size = 0;
    std::int64_t position = 0;

    static int Read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* self = static_cast<MemorySource*>(opaque);
        const auto total = static_cast<std::int64_t>(self->size);
        if (size <= 0 || self->position >= total)
            return AVERROR_EOF;
        const auto count = static_cast<int>(std::min<std::int64_t>(size, total - self->position));
        std::memcpy(buffer, self->data + self->position, static_cast<std::size_t>(count));
        self->position += count;
        return count;
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<MemorySource*>(opaque);
        const auto total = static_cast<std::int64_t>(self->size);
        std::int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return total;
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = self->position;
            break;
        case SEEK_END:
            base = total;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if ((offset < 0 && -offset > base) || (offset > 0 && offset > INT64_MAX - base))
            return AVERROR(EINVAL);
        self->position = base + offset;
        return self->position;
    }
};

// The byte source: FFmpeg's own file reader for a path, or the callbacks over a memory clip.
class IoOwner
{
public:
    IoOwner() = default;
    IoOwner(const IoOwner&) = delete;
    IoOwner& operator=(const IoOwner&) = delete;
    ~IoOwner() { Reset(); }

    bool OpenFile(const std::string& path)
    {
        AVDictionary* raw = nullptr;
        av_dict_set(&raw, "protocol_whitelist", "file", 0);
        std::unique_ptr<AVDictionary, DictFreer> options(raw);
        // The "file:" prefix keeps names with a colon from being read as another protocol.
        const std::string url = "file:" + path;
        raw = options.release();
        const int result = avio_open2(&m_io, url.c_str(), AVIO_FLAG_READ, nullptr, &raw);
        options.reset(raw);
        return result >= 0 && m_io;
    }

    bool OpenMemory(MemorySource& source)
    {
        constexpr int kBufferSize = 32 * 1024;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
        if (!buffer)
            return false;
        m_io = avio_alloc_context(buffer, kBufferSize, 0, &source, &MemorySource::Read, nullptr,
                                  &MemorySource::Seek);
        if (!m_io) {
            av_free(buffer);
            return false;
        }
        m_custom = true;
        return true;
    }

    AVIOContext* Get() const { return m_io; }

    void Reset()
    {
        if (!m_io)
            return;
        if (m_custom) {
            av_freep(&m_io->buffer); // FFmpeg may have replaced the buffer it was given
            avio_context_free(&m_io);
        } else {
            avio_closep(&m_io);
        }
        m_io = nullptr;
        m_custom = false;
    }

private:
    AVIOContext* m_io = nullptr;
    bool m_custom = false;
};

// ---- The stream header, read from the file itself ---------------------------------------------

// The header walk reads through the clip's own I/O, so memory and file clips are read alike.
bool ReadAt(AVIOContext* io, std::uint64_t offset, std::uint8_t* out, std::size_t count)
{
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        avio_seek(io, static_cast<std::int64_t>(offset), SEEK_SET) < 0)
        return false;
    std::size_t done = 0;
    while (done < count) {
        const int chunk = static_cast<int>(std::min<std::size_t>(count - done, INT_MAX));
        const int got = avio_read(io, out + done, chunk);
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

AviHeaderScan ScanHeader(AVIOContext* io)
{
    return ScanAviHeader([io](std::uint64_t offset, std::uint8_t* out,
                              std::size_t count) { return ReadAt(io, offset, out, count); },
                         avio_size(io));
}

bool SaneSize(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           width * height <= kMaxPixels;
}

// The deprecated full-range formats carry their range in the name; swscale wants it apart.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

// ---- Decoding state ---------------------------------------------------------------------------

constexpr int kMaxExtraKeyFrames = 3;

struct Decoder
{
    MemorySource memory;
    IoOwner io;
    FormatPtr format;
    CodecPtr codec;
    PacketPtr packet;
    int videoId = -1; // the demuxer's id of the stream: which strh, counted from 0
    int streamIndex = -1;
    std::int64_t firstPts = 0;
    std::vector<std::uint8_t> palette; // the stream format's colour table, entries of 4 bytes

    // Every chunk of an AVI video stream is one position, and the demuxer stamps each packet
    // with its chunk's position. A decoder that reorders frames hands a frame out only once
    // `has_b_frames` more packets have gone in, so a frame shows at the position of the packet
    // that brought it out, less that delay; AVI keeps no presentation times to do better with.
    // An empty chunk sends no packet: its position is skipped and the frame before it shows on.
    // `current` is the newest frame at or before the last position asked for; `pending` is a
    // frame already decoded past it, kept for the next call.
    FramePtr scratch;
    FramePtr current;
    FramePtr pending;
    std::int64_t currentPts = 0;
    std::int64_t pendingPts = 0;
    bool hasCurrent = false;
    bool hasPending = false;
    bool positioned = false; // the demuxer and decoder continue from a known place
    bool inputEnded = false;
    bool decoderEnded = false;
    std::int64_t lastOut = 0;
    std::int64_t failedPts = AV_NOPTS_VALUE;

    SwsPtr sws;
    FramePtr converted;
    std::vector<std::uint8_t> indices; // a paletted frame's pixels, one byte each
    std::uint32_t colors[kAviMaxPaletteEntries] = {};

    void OpenFormat();
    void SelectStream();
    bool CanContinueTo(std::int64_t target) const;
    bool SeekTo(std::int64_t target, int extraKeyFrames);
    void ResetPosition();
    bool Receive(AVFrame* out, std::int64_t& position);
    enum class Outcome
    {
        Found,
        TooEarly, // every frame decoded since the key frame lies past the target
        Missing,
    };
    Outcome DecodeUntil(std::int64_t target);
    void Open(const char* path, const std::uint8_t* bytes, std::size_t size,
              QuillabyAviClipInfo& info);
    void GetFrame(std::int64_t target, QuillabyAviFrame& out);
    void Export(const AVFrame& frame, QuillabyAviFrame& out);
    void ExportPaletted(const AVFrame& frame, QuillabyAviFrame& out);
    void ExportRgb(const AVFrame& frame, bool alpha, QuillabyAviFrame& out);
};

void Decoder::OpenFormat()
{
    format.reset();
    if (avio_seek(io.Get(), 0, SEEK_SET) < 0)
        Fail(kQuillabyAviOpenFile);
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        Fail(kQuillabyAviOpenFile);
    raw->pb = io.Get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the AVI demuxer: nothing else is probed for, whatever the bytes look like.
    if (avformat_open_input(&raw, "", av_find_input_format("avi"), nullptr) < 0)
        Fail(kQuillabyAviOpenFile); // FFmpeg has freed the context
    format.reset(raw);
}

void Decoder::SelectStream()
{
    streamIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (streamIndex < 0 && stream->id == videoId &&
            stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            streamIndex = static_cast<int>(i);
    }
    if (streamIndex < 0)
        Fail(kQuillabyAviOpenStream);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard =
            static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

bool Decoder::Receive(AVFrame* out, std::int64_t& position)
{
    for (;;) {
        const int received = avcodec_receive_frame(codec.get(), out);
        if (received == 0) {
            position =
                out->pkt_dts != AV_NOPTS_VALUE ? out->pkt_dts - codec->has_b_frames : lastOut + 1;
            // A decoder that grows its delay mid-stream must not send positions backwards.
            position = std::max(position, lastOut + 1);
            lastOut = position;
            return true;
        }
        if (received == AVERROR_EOF) {
            decoderEnded = true;
            return false;
        }
        if (received != AVERROR(EAGAIN))
            Fail(kQuillabyAviDecompressFrame);
        if (inputEnded)
            return false;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            // End of the data, or bytes that cannot be read: either way the rest is drained.
            inputEnded = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        const std::int64_t dts = packet->dts;
        const int sent = avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        // A damaged frame; the ones after it may still decode.
        if (sent < 0 && dts != AV_NOPTS_VALUE)
            failedPts = dts - codec->has_b_frames;
    }
}

void Decoder::ResetPosition()
{
    avcodec_flush_buffers(codec.get());
    av_frame_unref(current.get());
    av_frame_unref(pending.get());
    hasCurrent = hasPending = false;
    inputEnded = decoderEnded = false;
    failedPts = AV_NOPTS_VALUE;
    positioned = true;
}

bool Decoder::CanContinueTo(std::int64_t target) const
{
    if (!positioned)
        return false;
    if (hasCurrent && currentPts > target)
        return false;
    if (!hasCurrent && hasPending && pendingPts > target)
        return false;
    // Skipping ahead: a key frame past everything decoded so far is a shorter way there.
    AVStream* stream = format->streams[streamIndex];
    const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(
        stream, target - codec->has_b_frames, AVSEEK_FLAG_BACKWARD);
    if (key && (hasCurrent || hasPending)) {
        const std::int64_t frontier = hasPending ? pendingPts : currentPts;
        if (key->timestamp > frontier + 1)
            return false;
    }
    return hasCurrent || hasPending || !key;
}

// Starts decoding at the key frame before `target`, or that many key frames earlier still.
// False when there is no such key frame.
bool Decoder::SeekTo(std::int64_t target, int extraKeyFrames)
{
    AVStream* stream = format->streams[streamIndex];
    // A reordered frame is stored after the frames it shows before.
    const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(
        stream, target - codec->has_b_frames, AVSEEK_FLAG_BACKWARD);
    for (int i = 0; i < extraKeyFrames && key; ++i)
        key = avformat_index_get_entry_from_timestamp(stream, key->timestamp - 1,
                                                      AVSEEK_FLAG_BACKWARD);
    if (extraKeyFrames > 0 && !key)
        return false;
    const std::int64_t start = key ? key->timestamp : firstPts;
    if (!key || av_seek_frame(format.get(), streamIndex, start, AVSEEK_FLAG_BACKWARD) < 0) {
        // No index to seek with: start the demuxer over and decode from the first frame.
        OpenFormat();
        SelectStream();
    }
    ResetPosition();
    lastOut = (key ? start : firstPts) - 1;
    return true;
}

Decoder::Outcome Decoder::DecodeUntil(std::int64_t target)
{
    while (!(hasCurrent && currentPts == target)) {
        if (hasPending) {
            if (pendingPts > target)
                break;
            std::swap(current, pending);
            av_frame_unref(pending.get());
            currentPts = pendingPts;
            hasCurrent = true;
            hasPending = false;
            continue;
        }
        std::int64_t pts = 0;
        if (!Receive(scratch.get(), pts))
            break;
        if (pts <= target) {
            std::swap(current, scratch);
            currentPts = pts;
            hasCurrent = true;
        } else {
            std::swap(pending, scratch);
            pendingPts = pts;
            hasPending = true;
        }
        av_frame_unref(scratch.get());
    }
    if (!hasCurrent)
        return Outcome::TooEarly;
    if (currentPts == target)
        return Outcome::Found;
    // Between two decoded frames the earlier one still shows (an empty chunk repeats the last
    // frame); a damaged frame or one missing at the end of the data is an error.
    if (failedPts == target || !hasPending)
        return Outcome::Missing;
    return Outcome::Found;
}

void Decoder::ExportPaletted(const AVFrame& frame, QuillabyAviFrame& out)
{
    const auto* argb = reinterpret_cast<const std::uint32_t*>(frame.data[1]);
    for (std::size_t i = 0; i < kAviMaxPaletteEntries; ++i)
        colors[i] = argb ? argb[i] & 0x00FFFFFF : 0;
    // The stream format's own colours win, as far as the format lists them.
    for (std::size_t i = 0; i * 4 + 3 < palette.size() && i < kAviMaxPaletteEntries; ++i)
        colors[i] = GetU32(palette.data() + i * 4) & 0x00FFFFFF; // B, G, R, reserved
    indices.resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(indices.data() + static_cast<std::size_t>(y) * frame.width,
                    frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0],
                    static_cast<std::size_t>(frame.width));
    out.kind = kQuillabyAviPaletted;
    out.pixels = indices.data();
    out.stride = frame.width;
    out.palette = colors;
}

void Decoder::ExportRgb(const AVFrame& frame, bool alpha, QuillabyAviFrame& out)
{
    // The reader keeps a pixel as red | green << 8 | blue << 16 | alpha << 24: the bytes
    // R G B A of a little-endian word.
    const AVPixelFormat target =
        std::endian::native == std::endian::little ? AV_PIX_FMT_RGBA : AV_PIX_FMT_ABGR;
    bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = PlainFormat(static_cast<AVPixelFormat>(frame.format), fullRange);
    if (!sws_isSupportedInput(source))
        Fail(kQuillabyAviDecompressFrame);
    sws.reset(sws_getCachedContext(
        sws.release(), frame.width, frame.height, source, frame.width, frame.height, target,
        SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr,
        nullptr));
    if (!sws)
        Fail(kQuillabyAviDecompressFrame);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source);
    if (descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB)) {
        const int space =
            frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame.colorspace;
        sws_setColorspaceDetails(sws.get(), sws_getCoefficients(space), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    if (converted->width != frame.width || converted->height != frame.height) {
        av_frame_unref(converted.get());
        converted->format = target;
        converted->width = frame.width;
        converted->height = frame.height;
        if (av_frame_get_buffer(converted.get(), 0) < 0)
            Fail(kQuillabyAviDecompressFrame);
    }
    if (sws_scale(sws.get(), frame.data, frame.linesize, 0, frame.height, converted->data,
                  converted->linesize) != frame.height)
        Fail(kQuillabyAviDecompressFrame);
    out.kind = alpha ? kQuillabyAviRgba : kQuillabyAviRgb;
    out.pixels = converted->data[0];
    out.stride = converted->linesize[0];
    out.palette = nullptr;
}

void Decoder::Export(const AVFrame& frame, QuillabyAviFrame& out)
{
    if (!SaneSize(frame.width, frame.height) || !frame.data[0])
        Fail(kQuillabyAviDecompressFrame);
    out.width = frame.width;
    out.height = frame.height;
    if (frame.format == AV_PIX_FMT_PAL8)
        return ExportPaletted(frame, out);
    const AVPixFmtDescriptor* descriptor =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!descriptor)
        Fail(kQuillabyAviDecompressFrame);
    ExportRgb(frame, (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0, out);
}

void Decoder::Open(const char* path, const std::uint8_t* bytes, std::size_t size,
                   QuillabyAviClipInfo& info)
{
    if (bytes) {
        memory.data = bytes;
        memory.size = size;
        if (!io.OpenMemory(memory))
            Fail(kQuillabyAviOpenFile);
    } else if (!path || !*path || !io.OpenFile(path)) {
        Fail(kQuillabyAviOpenFile);
    }
    AviHeaderScan scan = ScanHeader(io.Get());
    OpenFormat();

    if (scan.videoIndex < 0)
        Fail(kQuillabyAviOpenStream);
    videoId = scan.videoIndex;
    SelectStream();

    // Positions run from the start to start + length - 1 and callers count one past the last:
    // all of that has to be an int.
    if (!scan.headerComplete ||
        std::int64_t{scan.header.start} + scan.header.length > std::int64_t{INT_MAX})
        Fail(kQuillabyAviStreamInfo);

    if (!scan.formatFound || scan.formatSize == 0)
        Fail(kQuillabyAviFormatSize);
    if (scan.format.size() < kAviBitmapInfoHeaderSize)
        Fail(kQuillabyAviFormat);
    const std::size_t colorsUsed =
        std::min<std::size_t>(GetU32(scan.format.data() + 32), kAviMaxPaletteEntries);
    const std::size_t tableBytes =
        std::min(colorsUsed * 4, scan.format.size() - kAviBitmapInfoHeaderSize);
    palette.assign(scan.format.begin() + kAviBitmapInfoHeaderSize,
                   scan.format.begin() +
                       static_cast<std::ptrdiff_t>(kAviBitmapInfoHeaderSize + tableBytes));

    const AVCodecParameters* parameters = format->streams[streamIndex]->codecpar;
    codec.reset(avcodec_alloc_context3(nullptr));
    packet.reset(av_packet_alloc());
    if (!codec || !packet || avcodec_parameters_to_context(codec.get(), parameters) < 0)
        Fail(kQuillabyAviStartStream);
    scratch = NewFrame();
    current = NewFrame();
    pending = NewFrame();
    converted = NewFrame();

    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    // A size of 0 leaves it to the bitstream; the decoder's own limit below still holds then.
    const bool sizeGiven = parameters->width != 0 || parameters->height != 0;
    if (!decoder || (sizeGiven && !SaneSize(parameters->width, parameters->height)))
        Fail(kQuillabyAviStartDecompression);
    codec->max_pixels = kMaxPixels;
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        Fail(kQuillabyAviStartDecompression);
    positioned = true;
    firstPts = scan.header.start;
    lastOut = firstPts - 1;

    // Every frame takes at least a chunk header in the file, so a length the file cannot hold
    // is cut to what it can: callers list one entry per position.
    std::int64_t length = scan.header.length;
    const std::int64_t fileBytes = format->pb ? avio_size(format->pb) : -1;
    if (fileBytes > 0)
        length = std::min<std::int64_t>(length, std::max<std::int64_t>(fileBytes / 8, 1));
    info.scale = scan.header.scale;
    info.rate = scan.header.rate;
    info.start = scan.header.start;
    info.length = static_cast<std::uint32_t>(length);
}

void Decoder::GetFrame(std::int64_t target, QuillabyAviFrame& out)
{
    if (!format || !codec || !avcodec_is_open(codec.get()))
        Fail(kQuillabyAviDecompressFrame);
    try {
        bool sought = false;
        if (!CanContinueTo(target))
            sought = SeekTo(target, 0);
        auto outcome = DecodeUntil(target);
        // Frames stored after a key frame may show before it and need an earlier start.
        for (int back = sought ? 1 : 0;
             outcome == Outcome::TooEarly && back <= kMaxExtraKeyFrames && SeekTo(target, back);
             ++back)
            outcome = DecodeUntil(target);
        if (outcome != Outcome::Found)
            Fail(kQuillabyAviDecompressFrame);
        Export(*current, out);
    }
    catch (...) {
        // The decoder may be anywhere now: the next call starts again from a key frame.
        positioned = false;
        throw Failure{kQuillabyAviDecompressFrame};
    }
}

// ---- Entry points -----------------------------------------------------------------------------

void* OpenClip(const char* path, const std::uint8_t* bytes, std::size_t size,
               QuillabyAviClipInfo* info, int* status)
{
    // The program keeps no log: what goes wrong reaches the user as the reader's error.
    static std::once_flag quiet;
    try {
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
        auto decoder = std::make_unique<Decoder>();
        decoder->Open(path, bytes, size, *info);
        *status = kQuillabyAviOk;
        return decoder.release();
    }
    catch (const Failure& failure) {
        *status = failure.status;
    }
    catch (...) {
        *status = kQuillabyAviOpenFile;
    }
    return nullptr;
}

int GetClipFrame(void* clip, std::int64_t position, QuillabyAviFrame* frame)
{
    try {
        static_cast<Decoder*>(clip)->GetFrame(position, *frame);
        return kQuillabyAviOk;
    }
    catch (const Failure& failure) {
        return failure.status;
    }
    catch (...) {
        return kQuillabyAviDecompressFrame;
    }
}

void CloseClip(void* clip)
{
    delete static_cast<Decoder*>(clip);
}

constexpr QuillabyAviModule kModule = {kQuillabyAviModuleVersion, OpenClip, GetClipFrame,
                                       CloseClip};

} // namespace
} // namespace quillaby

extern "C"
#ifdef _WIN32
    __declspec(dllexport)
#else
    __attribute__((visibility("default")))
#endif
        const void* QuillabyAviModuleEntry()
{
    return &quillaby::kModule;
}
