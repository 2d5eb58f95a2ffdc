/*
 * Decodes the flattened composite of a PSD file with stb_image after vetting its header, then
 * loads it into a frame. DecodePsd rejects sizes that PictureSizeProblem refuses, or that the data
 * could not hold even when packed, before the decoder allocates anything. LoadPsdImage sizes the
 * frame to the result and either splits a 32-bit picture into colour and grey alpha bitmaps or
 * hands the picture over with its palette.
 */
#include "import/psd_reader.h"

#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/picture_limits.h"
#include "platform/stream.h"

#include <stb/stb_image.h>

#include <memory>
#include <string>

namespace quillaby {
namespace {

[[noreturn]] void Fail(const char* reason)
{
    throw Error(Format(texts::kPsdReadError, reason));
}

} // namespace

Bitmap DecodePsd(const std::uint8_t* data, std::size_t size)
{
    // Header: "8BPS", version 1, 6 reserved bytes, channels, height, width, depth, mode.
    if (size < 26 || GetU32BE(data) != 0x38425053u)
        Fail("it is not a PSD file");
    // Offsets follow the header layout: 4 signature, 2 version and 6 reserved bytes put channels
    // at 12, then height, width, depth and mode. The fields are held in 64 bits so the plane
    // products below are taken in 64 bits.
    const std::uint64_t channels = GetU16BE(data + 12);
    const std::uint64_t height = GetU32BE(data + 14);
    const std::uint64_t width = GetU32BE(data + 18);
    const std::uint64_t depth = GetU16BE(data + 22);
    const int mode = GetU16BE(data + 24);
    if (width == 0 || height == 0 || channels == 0)
        Fail("its size is not valid");
    if (const auto problem =
            PictureSizeProblem(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)))
        Fail(problem->c_str());
    // The composite is raw or run-length packed; a packed run of 128 bytes costs 2.
    const std::uint64_t planeBytes = width * height * ((depth + 7) / 8);
    // Packing can shrink data at most 64 times, plus 64 KiB of slack, and at most four channels
    // count. Example: 1000 by 1000 at depth 8 with 3 channels needs 3,000,000 bytes, so a file
    // under about 45,852 bytes is refused.
    if (planeBytes * std::min<std::uint64_t>(channels, 4) >
        64 * static_cast<std::uint64_t>(size) + 65536)
        Fail("the picture is larger than its data can hold");

    int w = 0, h = 0, components = 0;
    // The size is clamped to the decoder's int range, four channels are always requested, and the
    // buffer is released through stbi_image_free.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, static_cast<int>(std::min<std::size_t>(size, 0x7FFFFFFF)), &w,
                              &h, &components, 4),
        stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        // The decoder's out-of-memory reason becomes a readable message; any other reason is
        // passed on as it is.
        if (reason && std::string(reason) == "outofmem")
            Fail("there is not enough memory for its pixels");
        Fail(reason ? reason : "unknown error");
    }
    // The decoder always hands out four channels; the header says whether the fourth is alpha.
    (void)components;
    // The fourth channel counts as alpha only for mode 3 with at least four channels or mode 1
    // with at least two; otherwise it is dropped.
    const bool alpha = (mode == 3 && channels >= 4) || (mode == 1 && channels >= 2);
    Bitmap out(w, h, alpha ? pf32bit : pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels are row-major with four bytes each, indexed in size_t.
            const stbi_uc* p = pixels.get() + 4 * (static_cast<std::size_t>(y) * w + x);
            TColor c = MakeColor(p[0], p[1], p[2]);
            // Alpha goes in the top byte, above the colour MakeColor builds.
            if (alpha)
                c |= static_cast<std::uint32_t>(p[3]) << 24;
            out.SetRaw(x, y, c);
        }
    return out;
}

void LoadPsdImage(const std::string& path, TKExIconCursor& image)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    Bitmap bitmap = DecodePsd(bytes.data(), bytes.size());
    // The frame takes the picture's size and format before its pixels are set.
    image.SetHeight(bitmap.Height());
    image.SetWidth(bitmap.Width());
    image.SetPixelFormat(bitmap.Format());
    bitmap.SetTransparentColor(image.TransparentColor);
    if (image.GetPixelFormat() == pf32bit) {
        Bitmap color(bitmap.Width(), bitmap.Height(), pf24bit);
        Bitmap alpha(bitmap.Width(), bitmap.Height(), pf24bit);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const std::uint32_t raw = bitmap.Raw(x, y);
                color.SetRaw(x, y, RgbOnly(raw));
                const int a = static_cast<int>(raw >> 24);
                // Alpha becomes a grey level, each channel holding the same value.
                alpha.SetRaw(x, y, MakeColor(a, a, a));
            }
        color.SetTransparentColor(image.TransparentColor);
        image.FromColorAlpha(color, alpha);
    } else {
        image.FromGraphicWithPalette(bitmap, bitmap.GetPalette());
    }
}

} // namespace quillaby
