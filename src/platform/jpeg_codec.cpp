#include "platform/jpeg_codec.h"

#include "platform/errors.h"
#include "platform/picture_limits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace quillaby {
namespace {

// The library's own working memory (a progressive picture keeps every coefficient, about 6
// bytes a pixel) may not grow past what the largest accepted picture needs.
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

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

// Between setjmp and the library's return only trivially destructible locals live; the
// picture and its row buffer belong to the caller. `sizeProblem` carries a refusal by size.
bool DecompressInto(jpeg_decompress_struct& info, ErrorManager& errors, const std::uint8_t* data,
                    std::size_t size, Bitmap& out, std::vector<std::uint8_t>& row,
                    std::optional<std::string>& sizeProblem)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    sizeProblem = PictureSizeProblem(info.image_width, info.image_height);
    if (sizeProblem)
        return false;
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
    // Our own allocations may throw; the library is between calls here, so that is safe.
    out.Resize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    row.resize(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rowPointer = row.data();
        if (jpeg_read_scanlines(&info, &rowPointer, 1) != 1)
            break;
        const std::uint8_t* p = row.data();
        for (int x = 0; x < out.Width(); ++x, p += 3)
            out.SetRaw(x, y, MakeColor(p[0], p[1], p[2]));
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
    Bitmap bitmap(0, 0, pf24bit);
    std::vector<std::uint8_t> row;
    std::optional<std::string> sizeProblem;
    bool ok = false;
    bool outOfMemory = false;
    try {
        ok = size > 0 && DecompressInto(info, errors, data, size, bitmap, row, sizeProblem);
    }
    catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    jpeg_destroy_decompress(&info);
    if (!ok) {
        const std::string reason = size == 0 ? std::string("it is empty")
                                   : outOfMemory
                                       ? std::string("there is not enough memory for its pixels")
                                   : sizeProblem ? *sizeProblem
                                                 : std::string(errors.message);
        throw Error("The JPEG picture cannot be read: " + reason);
    }
    return bitmap;
}

} // namespace quillaby
