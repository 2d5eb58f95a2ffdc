/*
 * Decodes PNG data held in memory into a PngPicture, and encodes a Bitmap32 as 8-bit RGBA, or as
 * RGB with an optional transparent colour. libpng reports failures through OnError, which parks
 * the message in a Failure and longjmps back to the setjmp in DecodeInto or EncodeFrom. Those
 * return false, and the public functions throw an Error carrying that message. PngReader and
 * PngWriter own the libpng structs, so they are released even when an exception leaves. A decode
 * checks the signature, reads the header, refuses oversized pictures, reads the rows straight into
 * the pixels, and finally reorders each pixel's bytes into ARGB.
 */
#include "platform/png_codec.h"

#include "platform/errors.h"
#include "platform/picture_limits.h"

#include <png.h>

#include <cstring>
#include <string>

namespace quillaby {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// Deflate cannot expand data by more than about 1032 times; a picture that claims more than
// that of its compressed size is refused before its rows are allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// `position` only grows by counts already checked against `size`, so it never passes `size`.
struct ReadSource
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

// libpng reports through longjmp; the message is parked so the wrapper can throw it after
// setjmp returns, outside libpng's frames.
struct Failure
{
    std::string message;
};

// A null message becomes "unknown error". png_longjmp never returns here, which matches
// [[noreturn]].
[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    failure->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the work.
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Comparing against the remaining bytes rather than adding to `position` avoids any overflow.
    // png_error then longjmps through OnError with this message.
    if (count > source->size - source->position)
        png_error(png, "the PNG data ends early");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    // Each chunk libpng produces is appended to the output vector in order.
    out->insert(out->end(), data, data + count);
}

// Output goes to memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

std::string DecodeMessage(const std::string& reason)
{
    return "The PNG picture cannot be read: " + reason;
}

// Owns a read struct and its info; destroys both on every path.
class PngReader
{
public:
    explicit PngReader(Failure& failure)
    {
        // The Failure becomes libpng's error pointer, which is where OnError finds it. The Failure
        // must therefore outlive the reader, and the callers declare it first.
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info)
            throw Error(DecodeMessage("out of memory"));
    }
    ~PngReader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

class PngWriter
{
public:
    explicit PngWriter(Failure& failure)
    {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info)
            throw Error("The PNG picture cannot be written: out of memory");
    }
    ~PngWriter() { png_destroy_write_struct(&m_png, &m_info); }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Everything that touches libpng after setjmp lives in a function with only trivially
// destructible locals, so the longjmp skips no destructor.
// The rows are read straight into the picture's own pixels, so a decode costs its 4 bytes a
// pixel once; `sizeProblem` carries a refusal by size out past the longjmp.
bool DecodeInto(PngReader& reader, ReadSource& source, PngPicture& out,
                std::vector<png_bytep>& rowPointers, std::optional<std::string>& sizeProblem)
{
    png_structp png = reader.png();
    png_infop info = reader.info();
    // Returns here a second time, with a nonzero value, when OnError longjmps back.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, ReadFromMemory);
    // Makes libpng itself refuse headers wider or taller than 1u << 20 during png_read_info.
    // PictureSizeProblem then applies the smaller limit of 16384 a side.
    png_set_user_limits(png, 1u << 20, 1u << 20);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    sizeProblem = PictureSizeProblem(width, height);
    // A refusal by size returns without a longjmp; the message goes out through `sizeProblem`.
    if (sizeProblem)
        return false;
    out.colorType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // Each stored row carries one filter byte in front, hence the + 1. For 1000 x 1000 8-bit RGB
    // this gives 1000 x 3001 = 3,001,000 bytes, so data shorter than about 2845 bytes is refused.
    const std::uint64_t rawBytes = static_cast<std::uint64_t>(height) *
                                   (static_cast<std::uint64_t>(png_get_rowbytes(png, info)) + 1);
    if (rawBytes > kMaxInflateRatio * source.size + 65536)
        png_error(png, "the picture is larger than its data can hold");

    // The file's palette is copied before png_set_expand turns the indices into RGB, so callers
    // still see the original entries.
    if (out.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) && entries)
            for (int i = 0; i < count; ++i)
                out.palette.push_back(MakeColor(entries[i].red, entries[i].green, entries[i].blue));
    }

    // Expand everything to 8-bit RGBA: tRNS becomes alpha, greys become equal channels, and a
    // picture without transparency gets alpha 255.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Makes png_read_image run every interlace pass, so each row ends up complete.
    png_set_interlace_handling(png);
    // Applies the transformations above, so each output row is width x 4 bytes.
    png_read_update_info(png, info);

    // A Color32 is 4 bytes, so one row of RGBA bytes exactly fills `width` pixels. The pointers
    // live in the caller's vector, whose destructor a longjmp would otherwise skip.
    out.pixels.SetSize(static_cast<int>(width), static_cast<int>(height));
    std::vector<Color32>& pixels = out.pixels.Pixels();
    rowPointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rowPointers[y] = reinterpret_cast<png_bytep>(pixels.data() + std::size_t{width} * y);
    png_read_image(png, rowPointers.data());
    // Reads the chunks after the image data; with a null info struct they are not kept.
    png_read_end(png, nullptr);
    return true;
}

// The rows must already be laid out as 8-bit RGB or RGBA, matching `alpha`, and are written
// without interlacing.
bool EncodeFrom(PngWriter& writer, std::vector<std::uint8_t>& out, int width, int height,
                bool alpha, const png_color_16* transparent, std::vector<png_bytep>& rowPointers)
{
    png_structp png = writer.png();
    png_infop info = writer.info();
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (transparent)
        png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(transparent));
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    return true;
}

std::vector<std::uint8_t> Encode(const Bitmap32& picture, bool alpha,
                                 std::optional<TColor> transparent)
{
    if (picture.Empty())
        throw Error("The PNG picture cannot be written: the picture is empty");
    // Without alpha, each pixel's alpha byte is dropped and rows are 3 bytes a pixel.
    const int channels = alpha ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width()) * channels;
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(picture.Height()));
    std::vector<png_bytep> rowPointers(static_cast<std::size_t>(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = rows.data() + rowBytes * static_cast<std::size_t>(y);
        rowPointers[static_cast<std::size_t>(y)] = row;
        for (int x = 0; x < picture.Width(); ++x) {
            const Color32 c = picture.Pixel(x, y);
            std::uint8_t* p = row + static_cast<std::size_t>(x) * channels;
            p[0] = static_cast<std::uint8_t>(RedOf32(c));
            p[1] = static_cast<std::uint8_t>(GreenOf32(c));
            p[2] = static_cast<std::uint8_t>(BlueOf32(c));
            if (alpha)
                p[3] = static_cast<std::uint8_t>(AlphaOf32(c));
        }
    }
    // The key holds 8-bit values in 16-bit fields, matching the bit depth of 8 given to
    // png_set_IHDR.
    png_color_16 key{};
    if (transparent) {
        key.red = static_cast<png_uint_16>(RedOf(*transparent));
        key.green = static_cast<png_uint_16>(GreenOf(*transparent));
        key.blue = static_cast<png_uint_16>(BlueOf(*transparent));
    }
    // Declared before the writer so it outlives the writer's use of it as the error pointer.
    Failure failure;
    PngWriter writer(failure);
    std::vector<std::uint8_t> out;
    if (!EncodeFrom(writer, out, picture.Width(), picture.Height(), alpha,
                    transparent ? &key : nullptr, rowPointers))
        throw Error("The PNG picture cannot be written: " + failure.message);
    return out;
}

} // namespace

bool HasPngSignature(const std::uint8_t* data, std::size_t size)
{
    // The size is checked first, so memcmp never reads past short data.
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

PngPicture DecodePng(const std::uint8_t* data, std::size_t size)
{
    if (!HasPngSignature(data, size))
        throw Error(DecodeMessage("it is not a PNG file"));
    Failure failure;
    PngReader reader(failure);
    ReadSource source{data, size, 0};
    PngPicture out;
    std::vector<png_bytep> rowPointers;
    std::optional<std::string> sizeProblem;
    // An allocation failing anywhere in DecodeInto becomes a readable message. The Error thrown on
    // a libpng or size failure is not a bad_alloc, so it passes through unchanged.
    try {
        if (!DecodeInto(reader, source, out, rowPointers, sizeProblem))
            throw Error(DecodeMessage(sizeProblem ? *sizeProblem : failure.message));
    }
    catch (const std::bad_alloc&) {
        throw Error(DecodeMessage("there is not enough memory for its pixels"));
    }
    // The rows hold red, green, blue, alpha bytes; each becomes the ARGB value in place.
    for (Color32& c : out.pixels.Pixels()) {
        std::uint8_t p[4];
        // Going through bytes makes the result independent of the machine's byte order. Memory
        // bytes 10, 20, 30, 255 become 0xFF0A141E.
        std::memcpy(p, &c, 4);
        c = MakeColor32(p[3], p[0], p[1], p[2]);
    }
    return out;
}

std::vector<std::uint8_t> EncodePngRgba(const Bitmap32& picture)
{
    // Every pixel keeps its own alpha, so no transparent key is written.
    return Encode(picture, true, std::nullopt);
}

std::vector<std::uint8_t> EncodePngRgb(const Bitmap32& picture, std::optional<TColor> transparent)
{
    // Alpha is dropped, and `transparent`, when given, is written as the file's transparent
    // colour.
    return Encode(picture, false, transparent);
}

} // namespace quillaby
