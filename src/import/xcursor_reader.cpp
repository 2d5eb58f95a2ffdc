#include "import/xcursor_file.h"

#include "imaging/frame_access.h"
#include "platform/bitmap32.h"
#include "platform/byte_order.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>
#include <unordered_map>

namespace quillaby {
namespace {

// The largest frame an animated cursor can hold: its directory stores a side in one byte.
constexpr int kMaxFrameSide = 256;
// What a document may hold beyond the file's own pixels when a size's images repeat over the
// steps of another: eight times the largest real theme cursor seen (Bibata's wait, 34 MB).
constexpr std::uint64_t kMaxRepeatedPixelBytes = std::uint64_t{256} << 20;

[[noreturn]] void Fail(const std::string& detail)
{
    throw XcursorReadError(detail);
}

// The images of each nominal size in table order, the sizes in the order the table first
// names them.
struct SizeGroup
{
    std::uint32_t nominal = 0;
    std::vector<std::size_t> images; // indices into the file's images
};

std::vector<SizeGroup> GroupBySize(const std::vector<const XcursorImage*>& images)
{
    std::vector<SizeGroup> groups;
    for (std::size_t i = 0; i < images.size(); ++i) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const SizeGroup& g) {
            return g.nominal == images[i]->nominalSize;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), SizeGroup{images[i]->nominalSize, {}});
        group->images.push_back(i);
    }
    return groups;
}

// A size whose images do not fit an animated cursor's directory is left out; a file with no
// other size is refused.
std::vector<SizeGroup> KeptSizes(const std::vector<const XcursorImage*>& images)
{
    std::vector<SizeGroup> groups = GroupBySize(images);
    const auto tooLarge = [&](const SizeGroup& group) {
        return std::any_of(group.images.begin(), group.images.end(), [&](std::size_t i) {
            return images[i]->width > kMaxFrameSide || images[i]->height > kMaxFrameSide;
        });
    };
    if (std::all_of(groups.begin(), groups.end(), tooLarge)) {
        const SizeGroup& group = groups.back();
        const XcursorImage& first = *images[group.images.front()];
        Fail(Format("its %u-pixel images are %d x %d pixels; an animated cursor holds at most "
                    "%d x %d",
                    group.nominal, first.width, first.height, kMaxFrameSide, kMaxFrameSide));
    }
    std::erase_if(groups, tooLarge);
    return groups;
}

// The steps follow the size with the most images (of sizes as many, the largest), with its
// delays. Another size gives each step the image it shows at the middle of that step, its loop
// stretched to the same length (a loop without time counts each image alike).
std::vector<std::size_t> ImagesByTime(const std::vector<std::uint32_t>& steps,
                                      const std::vector<std::uint32_t>& other)
{
    std::vector<std::size_t> chosen(steps.size());
    if (steps.size() == other.size()) {
        for (std::size_t i = 0; i < chosen.size(); ++i)
            chosen[i] = i;
        return chosen;
    }
    const auto starts = [](const std::vector<std::uint32_t>& delays) {
        const bool timed = std::any_of(delays.begin(), delays.end(), [](auto d) { return d; });
        std::vector<double> at{0};
        for (std::uint32_t delay : delays)
            at.push_back(at.back() + (timed ? delay : 1));
        return at;
    };
    const std::vector<double> stepAt = starts(steps), otherAt = starts(other);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double middle = (stepAt[i] + stepAt[i + 1]) / 2 / stepAt.back() * otherAt.back();
        const auto next = std::upper_bound(otherAt.begin() + 1, otherAt.end() - 1, middle);
        chosen[i] = static_cast<std::size_t>(next - otherAt.begin()) - 1;
    }
    return chosen;
}

// The file's bytes with bounded little-endian access; positions are 64-bit so no sum wraps.
// They are either held whole or read from the file as they are asked for, so that a reader
// needing a few headers and one size's pixels reads only those.
class XcursorBytes
{
public:
    explicit XcursorBytes(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes)), m_size(m_bytes.size())
    {
    }
    explicit XcursorBytes(std::unique_ptr<ReadOnlyFile> file)
        : m_file(std::move(file)), m_size(m_file->Size())
    {
    }

    std::uint64_t Size() const { return m_size; }
    std::uint32_t U32(std::uint64_t position, const char* what) const
    {
        return GetU32(Span(position, 4, what));
    }
    // Valid until the next call when the bytes come from the file.
    const std::uint8_t* Span(std::uint64_t position, std::uint64_t count, const char* what) const
    {
        Need(position, count, what);
        if (!m_file)
            return m_bytes.data() + position;
        // Small reads go through one cached block, as the table and its chunk headers are
        // read in order or many times over.
        if (count <= kBlock / 2) {
            if (m_blockAt == kNone || position < m_blockAt ||
                position + count > m_blockAt + m_block.size()) {
                m_blockAt = position;
                m_block.resize(
                    static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, m_size - position)));
                m_file->ReadFully(position, m_block.data(), m_block.size());
            }
            return m_block.data() + (position - m_blockAt);
        }
        m_large.resize(static_cast<std::size_t>(count));
        m_file->ReadFully(position, m_large.data(), m_large.size());
        return m_large.data();
    }
    // Raises the reader's error when the range is not inside the file; reads nothing.
    void Need(std::uint64_t position, std::uint64_t count, const char* what) const
    {
        if (position > m_size || count > m_size - position)
            Fail(Format("the %s at offset %llu runs past the end of the file (%llu bytes)", what,
                        static_cast<unsigned long long>(position),
                        static_cast<unsigned long long>(m_size)));
    }

private:
    static constexpr std::uint64_t kBlock = 4096;
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    std::vector<std::uint8_t> m_bytes;
    std::unique_ptr<ReadOnlyFile> m_file;
    std::uint64_t m_size = 0;
    mutable std::vector<std::uint8_t> m_block;
    mutable std::uint64_t m_blockAt = kNone;
    mutable std::vector<std::uint8_t> m_large;
};

struct TocEntry
{
    std::uint32_t type;
    std::uint32_t subtype;
    std::uint32_t position;
};

// Every chunk starts with its header size, type, subtype and version; type and subtype must
// repeat what the table says, or the table does not describe this file.
std::uint32_t CheckChunkHeader(const XcursorBytes& bytes, const TocEntry& entry,
                               std::uint32_t minimumHeader, const char* what)
{
    const std::uint32_t headerSize = bytes.U32(entry.position, what);
    const std::uint32_t type = bytes.U32(entry.position + 4, what);
    const std::uint32_t subtype = bytes.U32(entry.position + 8, what);
    if (type != entry.type || subtype != entry.subtype)
        Fail(Format("the chunk at offset %u is of type 0x%08X/%u, but the table of contents "
                    "says 0x%08X/%u",
                    entry.position, type, subtype, entry.type, entry.subtype));
    if (headerSize < minimumHeader)
        Fail(Format("the %s at offset %u has a header of %u bytes, less than %u", what,
                    entry.position, headerSize, minimumHeader));
    return headerSize;
}

// An image as its chunk header states it, with where its pixels start; they are decoded only
// for the images that are used.
struct StatedImage
{
    XcursorImage image;
    std::uint32_t chunk = 0;
    std::uint64_t pixelsAt = 0;
};

StatedImage ReadImageHeader(const XcursorBytes& bytes, const TocEntry& entry, std::uint64_t& budget)
{
    const std::uint64_t at = entry.position;
    const std::uint32_t headerSize =
        CheckChunkHeader(bytes, entry, kXcursorImageHeaderSize, "image");
    const std::uint32_t width = bytes.U32(at + 16, "image");
    const std::uint32_t height = bytes.U32(at + 20, "image");
    const std::uint32_t hotX = bytes.U32(at + 24, "image");
    const std::uint32_t hotY = bytes.U32(at + 28, "image");
    const std::uint32_t delay = bytes.U32(at + 32, "image");
    if (width == 0 || height == 0 || width > kXcursorMaxSide || height > kXcursorMaxSide)
        Fail(Format("the image at offset %u is %u x %u pixels; a side must be 1 to %u",
                    entry.position, width, height, kXcursorMaxSide));
    const std::uint64_t pixelBytes = std::uint64_t{width} * height * 4;
    if (pixelBytes > budget)
        Fail(Format("the images need more pixel bytes than the file holds (%llu)",
                    static_cast<unsigned long long>(bytes.Size())));
    budget -= pixelBytes;
    bytes.Need(at + headerSize, pixelBytes, "pixel data");

    StatedImage stated;
    XcursorImage& image = stated.image;
    image.nominalSize = entry.subtype;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // The system library refuses a hotspot outside the image; one on the far edge is kept inside.
    image.hotspotX = static_cast<int>(std::min(hotX, width - 1));
    image.hotspotY = static_cast<int>(std::min(hotY, height - 1));
    image.delay = delay;
    stated.chunk = entry.position;
    stated.pixelsAt = at + headerSize;
    return stated;
}

void DecodePixels(const XcursorBytes& bytes, XcursorImage& image, std::uint64_t at)
{
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    const std::uint8_t* p = bytes.Span(at, std::uint64_t{count} * 4, "pixel data");
    image.pixels.resize(count);
    for (std::uint32_t& pixel : image.pixels) {
        pixel = GetU32(p);
        p += 4;
    }
}

// Decodes the pixels of the images `wanted` accepts; a chunk the table names many times is
// decoded once and copied. The others keep no pixels.
template <typename Wanted>
void DecodeImages(const XcursorBytes& bytes, std::vector<StatedImage>& stated, Wanted wanted)
{
    std::unordered_map<std::uint32_t, std::size_t> decoded; // chunk -> first image decoded
    for (std::size_t i = 0; i < stated.size(); ++i) {
        if (!wanted(stated[i].image))
            continue;
        const auto [first, isNew] = decoded.try_emplace(stated[i].chunk, i);
        if (isNew)
            DecodePixels(bytes, stated[i].image, stated[i].pixelsAt);
        else
            stated[i].image.pixels = stated[first->second].image.pixels;
    }
}

XcursorComment ReadComment(const XcursorBytes& bytes, const TocEntry& entry, std::uint64_t& budget)
{
    const std::uint64_t at = entry.position;
    const std::uint32_t headerSize =
        CheckChunkHeader(bytes, entry, kXcursorCommentHeaderSize, "comment");
    const std::uint32_t length = bytes.U32(at + 16, "comment");
    if (length > kXcursorMaxComment)
        Fail(Format("the comment at offset %u is %u bytes long, more than %u", entry.position,
                    length, kXcursorMaxComment));
    const auto* text =
        reinterpret_cast<const char*>(bytes.Span(at + headerSize, length, "comment"));
    // Many table entries may name one chunk: all copies together stay within the file's size.
    if (length > budget)
        Fail("the comments together are larger than the file");
    budget -= length;
    XcursorComment comment;
    comment.kind = static_cast<XcursorCommentKind>(entry.subtype);
    comment.text.assign(text, length);
    return comment;
}

struct StatedFile
{
    std::vector<XcursorComment> comments;
    std::vector<StatedImage> images;
};

// Every header and the table checked, the budget kept, and no pixel decoded yet.
StatedFile ParseHeaders(const XcursorBytes& bytes)
{
    if (bytes.Size() < kXcursorFileHeaderSize || bytes.U32(0, "header") != kXcursorMagic)
        Fail("the file does not start with \"Xcur\"");
    const std::uint32_t headerSize = bytes.U32(4, "header");
    const std::uint32_t count = bytes.U32(12, "header");
    if (headerSize < kXcursorFileHeaderSize)
        Fail(Format("the header is %u bytes long, less than %u", headerSize,
                    kXcursorFileHeaderSize));
    if (count > kXcursorMaxToc)
        Fail(Format("the table of contents has %u entries, more than %u", count, kXcursorMaxToc));
    // Read once: the chunks it names are read in between.
    const std::uint8_t* table =
        bytes.Span(headerSize, std::uint64_t{count} * 12, "table of contents");
    const XcursorBytes entries{std::vector<std::uint8_t>(table, table + std::size_t{count} * 12)};

    StatedFile file;
    std::uint64_t budget = bytes.Size();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = std::uint64_t{i} * 12;
        const TocEntry entry{entries.U32(at, "table of contents"),
                             entries.U32(at + 4, "table of contents"),
                             entries.U32(at + 8, "table of contents")};
        // Other chunk types are for other readers; the system library skips them too.
        if (entry.type == kXcursorImageType)
            file.images.push_back(ReadImageHeader(bytes, entry, budget));
        else if (entry.type == kXcursorCommentType)
            file.comments.push_back(ReadComment(bytes, entry, budget));
    }
    if (file.images.empty())
        Fail("the file holds no image");
    return file;
}

XcursorFile Assemble(StatedFile&& stated)
{
    XcursorFile file;
    file.comments = std::move(stated.comments);
    file.images.reserve(stated.images.size());
    for (StatedImage& image : stated.images)
        file.images.push_back(std::move(image.image));
    return file;
}

XcursorFile Parse(const XcursorBytes& bytes)
{
    StatedFile stated = ParseHeaders(bytes);
    DecodeImages(bytes, stated.images, [](const XcursorImage&) { return true; });
    return Assemble(std::move(stated));
}

XcursorBytes ReadXcursorBytes(const std::string& path)
{
    return XcursorBytes(std::make_unique<ReadOnlyFile>(path));
}

} // namespace

XcursorReadError::XcursorReadError(const std::string& detail)
    : Error(Format(texts::kXcursorReadError, detail.c_str()))
{
}

bool LooksLikeXcursor(const void* head, std::size_t count)
{
    return count >= 4 && std::memcmp(head, "Xcur", 4) == 0;
}

XcursorFile ReadXcursor(Stream& in)
{
    const std::int64_t size = in.Size() - in.Position();
    if (size < 0 || static_cast<std::uint64_t>(size) > (std::uint64_t{1} << 32))
        Fail("the file is larger than 4 GB, more than its offsets can reach");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.ReadBuffer(bytes.data(), bytes.size());
    return Parse(XcursorBytes(std::move(bytes)));
}

XcursorFile ReadXcursorFile(const std::string& path)
{
    return Parse(ReadXcursorBytes(path));
}

std::unique_ptr<TKAniCur> ReadXcursorDocument(const std::string& path)
{
    const XcursorBytes bytes = ReadXcursorBytes(path);
    StatedFile stated = ParseHeaders(bytes);
    // The sides, stated in the headers, decide which sizes are kept before any pixel is decoded.
    std::vector<const XcursorImage*> headers;
    for (const StatedImage& image : stated.images)
        headers.push_back(&image.image);
    std::set<std::uint32_t> kept;
    for (const SizeGroup& group : KeptSizes(headers))
        kept.insert(group.nominal);
    std::erase_if(stated.images, [&](const StatedImage& image) {
        return !kept.contains(image.image.nominalSize);
    });
    DecodeImages(bytes, stated.images, [](const XcursorImage&) { return true; });
    return XcursorToDocument(Assemble(std::move(stated)));
}

std::vector<std::uint32_t> XcursorSizes(const XcursorFile& file)
{
    std::set<std::uint32_t> sizes;
    for (const XcursorImage& image : file.images)
        sizes.insert(image.nominalSize);
    return {sizes.begin(), sizes.end()};
}

std::vector<std::uint32_t> DelaysToJiffies(const std::vector<std::uint32_t>& delays)
{
    std::vector<std::uint32_t> jiffies;
    jiffies.reserve(delays.size());
    std::uint64_t milliseconds = 0, emitted = 0;
    for (std::uint32_t delay : delays) {
        milliseconds += delay;
        const std::uint64_t end = (milliseconds * 60 + 500) / 1000;
        const std::uint64_t length = end > emitted ? end - emitted : 0;
        const std::uint64_t step = std::clamp<std::uint64_t>(length, 1, 0xFFFFFFFF);
        jiffies.push_back(static_cast<std::uint32_t>(step));
        emitted += step;
    }
    return jiffies;
}

std::uint32_t Unpremultiply(std::uint32_t pixel)
{
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return pixel;
    std::uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (pixel >> shift) & 0xFF;
        result |= std::min<std::uint32_t>((c * 255 + alpha / 2) / alpha, 255) << shift;
    }
    return result;
}

std::uint32_t Premultiply(std::uint32_t pixel)
{
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 255)
        return pixel;
    std::uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (pixel >> shift) & 0xFF;
        result |= ((c * alpha + 127) / 255) << shift;
    }
    return result;
}

namespace {

// A Windows step lasts whole jiffies, so a frame whose end falls in the jiffy where the one
// before it ended is left out and the next one shows for its time: a loop of 16 ms frames
// keeps its length instead of growing by a sixtieth of a second a frame. Untimed frames stay.
std::vector<std::size_t> StepsOnJiffies(const std::vector<std::uint32_t>& delays)
{
    std::vector<std::size_t> kept;
    const bool timed = std::any_of(delays.begin(), delays.end(), [](auto d) { return d; });
    std::uint64_t milliseconds = 0, reached = 0;
    for (std::size_t i = 0; i < delays.size(); ++i) {
        milliseconds += delays[i];
        const std::uint64_t end = (milliseconds * 60 + 500) / 1000;
        if (!timed || end > reached) {
            kept.push_back(i);
            reached = end;
        }
    }
    if (kept.empty()) // the whole loop is shorter than half a jiffy
        kept.push_back(delays.size() - 1);
    return kept;
}

} // namespace

std::unique_ptr<TKAniCur> XcursorToDocument(const XcursorFile& file)
{
    std::vector<const XcursorImage*> images;
    for (const XcursorImage& image : file.images)
        images.push_back(&image);
    const std::vector<SizeGroup> groups = KeptSizes(images);
    const auto delaysOf = [&](const SizeGroup& group) {
        std::vector<std::uint32_t> delays;
        for (std::size_t i : group.images)
            delays.push_back(images[i]->delay);
        return delays;
    };
    const SizeGroup* steps = &groups.front();
    for (const SizeGroup& group : groups)
        if (group.images.size() > steps->images.size() ||
            (group.images.size() == steps->images.size() && group.nominal > steps->nominal))
            steps = &group;
    const std::vector<std::uint32_t> frameDelays = delaysOf(*steps);
    const std::vector<std::size_t> kept = StepsOnJiffies(frameDelays);
    std::vector<std::uint32_t> delays; // of the kept steps, each with the time of those it ends
    for (std::size_t k = 0, from = 0; k < kept.size(); ++k) {
        const std::size_t to = k + 1 < kept.size() ? kept[k] + 1 : frameDelays.size();
        delays.push_back(std::accumulate(frameDelays.begin() + std::ptrdiff_t(from),
                                         frameDelays.begin() + std::ptrdiff_t(to), 0u));
        from = to;
    }
    std::vector<std::vector<std::size_t>> chosen; // per size, the image of each kept step
    for (const SizeGroup& group : groups) {
        const std::vector<std::size_t> byFrame = ImagesByTime(frameDelays, delaysOf(group));
        std::vector<std::size_t>& images = chosen.emplace_back();
        for (std::size_t step : kept)
            images.push_back(byFrame[step]);
    }
    const std::vector<std::uint32_t> jiffies = DelaysToJiffies(delays);

    // Each image is converted once and its record shared by every step showing it. Images of
    // one size may differ in their sides (a wider frame of an animation): each keeps its own,
    // and where one picture a step is drawn they sit at its top-left corner, where the hotspot
    // stays put.
    std::vector<ImagePtr> records(images.size());
    const auto recordOf = [&](std::size_t index, std::uint32_t nominal) {
        if (!records[index]) {
            const XcursorImage& image = *images[index];
            Bitmap32 argb(image.width, image.height);
            std::transform(image.pixels.begin(), image.pixels.end(), argb.Pixels().begin(),
                           Unpremultiply);
            argb.SetMode(DrawMode::Blend);
            auto frame = NewFrame(image.width, image.height, pf32bit);
            frame->CursorMode = true;
            frame->FromBitmap32(argb);
            // The record is this frame's alone until it is shared here.
            const ImagePtr& record = frame->Images().front();
            record->HotspotX = static_cast<std::uint16_t>(image.hotspotX);
            record->HotspotY = static_cast<std::uint16_t>(image.hotspotY);
            record->NominalSize =
                nominal == static_cast<std::uint32_t>(std::max(image.width, image.height))
                    ? 0
                    : nominal;
            records[index] = record;
        }
        return records[index];
    };
    // A size with fewer images repeats them over the steps: what that adds beyond the file's
    // own pixels is bounded, so a small file cannot ask for a huge document.
    std::uint64_t held = 0, placed = 0;
    for (const SizeGroup& group : groups)
        for (std::size_t i : group.images)
            held += std::uint64_t{images[i]->pixels.size()} * 4;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t step = 0; step < delays.size(); ++step)
            placed += std::uint64_t{images[groups[g].images[chosen[g][step]]]->pixels.size()} * 4;
    if (placed > std::max(held, kMaxRepeatedPixelBytes))
        Fail(Format("its sizes' images repeated over its %zu steps would need %llu MB",
                    delays.size(), static_cast<unsigned long long>(placed >> 20)));
    auto document = std::make_unique<TKAniCur>();
    for (std::size_t step = 0; step < delays.size(); ++step) {
        auto frame = std::make_unique<TKExIcon>();
        frame->CursorMode = true;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::size_t index = groups[g].images[chosen[g][step]];
            if (g > 0) {
                frame->AddImage(recordOf(index, groups[g].nominal));
                continue;
            }
            frame->ReplaceWithImage(recordOf(index, groups[g].nominal));
            frame->HotspotX = static_cast<std::uint16_t>(images[index]->hotspotX);
            frame->HotspotY = static_cast<std::uint16_t>(images[index]->hotspotY);
        }
        frame->Rate = jiffies[step];
        document->AddFrame(std::move(frame));
    }
    for (const XcursorComment& comment : file.comments) {
        std::string& field =
            comment.kind == XcursorCommentKind::Copyright ? document->Author : document->Title;
        if (field.empty())
            field = comment.text;
    }
    // Each frame keeps its own hotspots: an animation may move them.
    document->Pack(std::nullopt);
    return document;
}

} // namespace quillaby
