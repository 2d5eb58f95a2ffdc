#include "platform/jpeg_codec.h"

#include "platform/errors.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace quillaby {
namespace {

// Pictures wider or taller than this are refused before their rows are allocated.
constexpr JDIMENSION kMaxSide = 32768;

// libjpeg reports through error_exit, which must not return: it longjmps back to the wrapper,
// which throws once it is outside the library's frames.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

ErrorManager& InitErrors(ErrorManager& manager)
{
    jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    manager.message[0] = '\0';
    return manager;
}

// Everything that runs between setjmp and the library's return keeps only trivially
// destructible locals, so the longjmp skips no destructor.
bool CompressInto(jpeg_compress_struct& info, ErrorManager& errors, const std::uint8_t* rgb,
                  int width, int height, int quality, unsigned char** out, unsigned long* outSize)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

struct Decoded
{
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    std::uint8_t* rgb = nullptr; // malloc'ed, freed by the caller
};

bool DecompressInto(jpeg_decompress_struct& info, ErrorManager& errors, const std::uint8_t* data,
                    std::size_t size, Decoded& out)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
        info.image_height > kMaxSide) {
        std::snprintf(errors.message, sizeof errors.message, "the picture is too large");
        return false;
    }
    // A colour picture cannot be inflated beyond what its data describes by much more than
    // this; a header claiming more is refused before the rows are allocated.
    const std::uint64_t pixels = static_cast<std::uint64_t>(info.image_width) * info.image_height;
    if (pixels > 4096 * static_cast<std::uint64_t>(size) + 65536) {
        std::snprintf(errors.message, sizeof errors.message,
                      "the picture is larger than its data can hold");
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 3;
    out.rgb = static_cast<std::uint8_t*>(std::malloc(rowBytes * out.height));
    if (!out.rgb) {
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb + static_cast<std::size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality)
{
    if (bitmap.Empty())
        throw Error("The JPEG picture cannot be written: the picture is empty");
    const int width = bitmap.Width(), height = bitmap.Height();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* p = rgb.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = bitmap.Pixel(x, y);
            *p++ = static_cast<std::uint8_t>(RedOf(c));
            *p++ = static_cast<std::uint8_t>(GreenOf(c));
            *p++ = static_cast<std::uint8_t>(BlueOf(c));
        }

    jpeg_compress_struct info{};
    ErrorManager errors;
    info.err = &InitErrors(errors).base;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = CompressInto(info, errors, rgb.data(), width, height, quality, &out, &outSize);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes;
    if (ok && out)
        bytes.assign(out, out + outSize);
    std::free(out);
    if (!ok)
        throw Error(std::string("The JPEG picture cannot be written: ") + errors.message);
    return bytes;
}

Bitmap DecodeJpeg(const std::uint8_t* data, std::size_t size)
{
    jpeg_decompress_struct info{};
    ErrorManager errors;
    info.err = &InitErrors(errors).base;
    Decoded decoded;
    const bool ok = size > 0 && DecompressInto(info, errors, data, size, decoded);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        std::free(decoded.rgb);
        throw Error(std::string("The JPEG picture cannot be read: ") +
                    (size == 0 ? "it is empty" : errors.message));
    }
    Bitmap bitmap(static_cast<int>(decoded.width), static_cast<int>(decoded.height), pf24bit);
    const std::uint8_t* p = decoded.rgb;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x, p += 3)
            bitmap.SetRaw(x, y, MakeColor(p[0], p[1], p[2]));
    std::free(decoded.rgb);
    return bitmap;
}

} // namespace quillaby
