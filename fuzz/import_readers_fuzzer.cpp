// Any bytes into one of the picture readers that opening and importing use. The reader is
// chosen at build time (QUILLABY_FUZZ_READER), so each gets its own corpus and coverage.
#include "import/disassembly.h"
#include "import/gif_reader.h"
#include "import/psd_reader.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace quillaby;

#if QUILLABY_FUZZ_READER == 1
void Read(const std::uint8_t* data, std::size_t size)
{
    const GifAnimation gif = DecodeGif(data, size);
    // Composing touches every frame's rectangle against the screen, forward and back again.
    if (static_cast<std::uint64_t>(gif.width) * gif.height < (1u << 22) && gif.frames.size() < 64) {
        GifComposer composer(gif, clFuchsia);
        for (int i = 0; i < static_cast<int>(gif.frames.size()); ++i)
            (void)composer.Show(i);
        (void)composer.Show(0);
    }
    (void)GifColorsBitmap(gif);
}
#elif QUILLABY_FUZZ_READER == 2
void Read(const std::uint8_t* data, std::size_t size)
{
    (void)DecodePsd(data, size);
}
#elif QUILLABY_FUZZ_READER == 3
void Read(const std::uint8_t* data, std::size_t size)
{
    (void)DecodeBmp(data, size);
}
#elif QUILLABY_FUZZ_READER == 5
void Read(const std::uint8_t* data, std::size_t size)
{
    (void)DecodePng(data, size);
}
#elif QUILLABY_FUZZ_READER == 6
void Read(const std::uint8_t* data, std::size_t size)
{
    (void)DecodeJpeg(data, size);
}
#else
// The disassembly reader reads a .qbd beside its PNG files; the input is the .qbd text, and a
// small valid PNG stands ready as the file of step 0.
void Read(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("qbd-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        Bitmap32 picture(4, 4, MakeColor32(255, 1, 2, 3));
        const auto png = EncodePngRgba(picture);
        std::ofstream(d / "x0.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        return d;
    }();
    const auto qbd = dir / "x.qbd";
    std::ofstream(qbd, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    (void)ImportDisassembly(qbd.string());
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Read(data, size);
    }
    catch (const Error&) {
    }
    return 0;
}
