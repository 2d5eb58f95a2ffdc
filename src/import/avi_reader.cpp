/*
 * Opens an AVI clip through a decoding module that is loaded at run time, and turns the clip's
 * frames into Bitmaps. Open and OpenMemory both go through OpenSource, which closes any earlier
 * clip, gets the module's function table, asks the module to open the clip and works out the frame
 * range and per-frame duration from the stream header it returns. GetFrame checks a position
 * against that range, asks the module for the frame and converts the module-owned pixels at once,
 * because they stay valid only until the next call. The last result is kept for repeated requests.
 * Close hands the clip back to the module before freeing the in-memory bytes the module reads.
 */
#include "import/avi_reader.h"

#include "import/avi_module_api.h"
#include "import/program_module.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace quillaby {
namespace {

[[noreturn]] void Fail(const char* text)
{
    throw AviError(text);
}

// kQuillabyAviOpenFile, kQuillabyAviOk and any value not listed all fall to the open-file text.
const char* StatusText(int status)
{
    switch (status) {
    case kQuillabyAviOpenStream:
        return texts::kAviOpenStream;
    case kQuillabyAviStreamInfo:
        return texts::kAviStreamInfo;
    case kQuillabyAviFormatSize:
        return texts::kAviFormatSize;
    case kQuillabyAviFormat:
        return texts::kAviFormat;
    case kQuillabyAviStartStream:
        return texts::kAviStartStream;
    case kQuillabyAviStartDecompression:
        return texts::kAviStartDecompression;
    case kQuillabyAviDecompressFrame:
        return texts::kAviDecompressFrame;
    default:
        return texts::kAviOpenFile;
    }
}

// ---- Loading the decoding module --------------------------------------------------------------
//
// The FFmpeg libraries take most of a start-up when linked, and only the AVI reader needs them,
// so they live in a module of their own that the first clip loads. It is looked for beside the
// program, in the installed library folder, then in the build tree.

#ifdef _WIN32
constexpr const char* kModuleFile = "quillaby-avi.dll";
#else
constexpr const char* kModuleFile = "quillaby-avi.so";
#endif

const QuillabyAviModule& LoadModule()
{
#ifdef QUILLABY_AVI_MODULE_DIR
    const char* buildFolder = QUILLABY_AVI_MODULE_DIR;
#else
    const char* buildFolder = nullptr;
#endif
    std::string problem;
    const auto* loaded = static_cast<const QuillabyAviModule*>(
        LoadProgramModule({kModuleFile, "QUILLABY_AVI_MODULE", buildFolder, kQuillabyAviEntryPoint,
                           kQuillabyAviModuleVersion, "AVI"},
                          problem));
    // A null table becomes AviError with the loader's own explanation in parentheses; the build
    // folder is passed only when the build defines QUILLABY_AVI_MODULE_DIR.
    if (!loaded)
        throw AviError(std::string(texts::kAviModuleMissing) + " (" + problem + ")");
    return *loaded;
}

// ---- Frames into bitmaps ----------------------------------------------------------------------

Bitmap PalettedBitmap(const QuillabyAviFrame& frame)
{
    Bitmap bitmap(frame.width, frame.height, pf8bit);
    Palette colors(256);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // A frame without a palette gets 256 black entries instead of reading through a null
        // pointer; 0x00FF8000 gives red 255, green 128, blue 0.
        const std::uint32_t rgb = frame.palette ? frame.palette[i] : 0;
        colors[i] = MakeColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    bitmap.SetPalette(std::move(colors));
    auto& pixels = bitmap.Pixels();
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels + y * frame.stride;
        // Output rows are packed at exactly width pixels while source rows advance by stride; each
        // index byte fills one 32-bit slot of the 8-bit bitmap.
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * frame.width;
        for (int x = 0; x < frame.width; ++x)
            out[x] = row[x];
    }
    return bitmap;
}

Bitmap RgbBitmap(const QuillabyAviFrame& frame, bool alpha)
{
    Bitmap bitmap(frame.width, frame.height, alpha ? pf32bit : pf24bit);
    auto& pixels = bitmap.Pixels();
    // Four source bytes per pixel match one 32-bit output pixel, so each row is a straight copy
    // and only the source side uses stride.
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * frame.width,
                    frame.pixels + y * frame.stride, rowBytes);
    // Without alpha the fourth byte is padding, so the top eight bits of every value are cleared.
    if (!alpha)
        for (std::uint32_t& pixel : pixels)
            pixel &= 0x00FFFFFF;
    return bitmap;
}

} // namespace

int AviFrameDuration(std::uint32_t scale, std::uint32_t rate)
{
    if (rate == 0)
        return static_cast<int>(scale / 100);
    // Nearest integer with halves up, exactly: (2·scale·100 + rate) div (2·rate).
    const std::uint64_t twice = std::uint64_t{scale} * 200;
    // scale 1, rate 15: (200 + 15) / 30 = 7, the nearest to 6.67; scale 1, rate 8: 208 / 16 = 13,
    // so 12.5 rounds up.
    const std::uint64_t duration = (twice + rate) / (std::uint64_t{rate} * 2);
    // Done in 64 bits so scale × 200 cannot wrap; scale 4 000 000 000 with rate 1 clamps to
    // INT_MAX.
    return static_cast<int>(std::min<std::uint64_t>(duration, INT_MAX));
}

// ---- TKAVIReader ------------------------------------------------------------------------------

TKAVIReader::TKAVIReader() = default;

TKAVIReader::~TKAVIReader()
{
    Close();
}

void TKAVIReader::Open(const std::string& path)
{
    OpenSource(path, nullptr);
}

void TKAVIReader::OpenMemory(std::vector<std::uint8_t> bytes, const std::string& name)
{
    OpenSource(name, &bytes);
}

void TKAVIReader::OpenSource(const std::string& name, std::vector<std::uint8_t>* bytes)
{
    // Close drops the earlier clip and cache but keeps the header fields, so they are reset here;
    // the name is stored before anything can throw.
    Close();
    m_streamInfo = {};
    m_firstFrame = m_lastFrame = m_frameDuration = 0;
    m_fileName = name;
    // The module is loaded before the bytes are taken, so a missing module leaves m_bytes empty.
    const QuillabyAviModule& module = LoadModule();
    if (bytes)
        m_bytes = std::move(*bytes);
    else if (name.empty())
        Fail(texts::kAviOpenFile);
    QuillabyAviClipInfo info{};
    // Preset so that a failed open which leaves status untouched still reports the open-file text.
    int status = kQuillabyAviOpenFile;
    m_clip =
        module.open(name.c_str(), bytes ? m_bytes.data() : nullptr, m_bytes.size(), &info, &status);
    if (!m_clip)
        Fail(StatusText(status));
    // Set only once a clip exists; a failed open leaves m_module null.
    m_module = &module;
    m_streamInfo = {info.scale, info.rate, info.start, info.length};
    m_frameDuration = AviFrameDuration(m_streamInfo.scale, m_streamInfo.rate);
    m_firstFrame = static_cast<int>(info.start);
    // Worked in 64 bits: start 0, length 10 gives 0…9; start 5, length 0 gives 4, below
    // FirstFrame, so every GetFrame fails.
    m_lastFrame = static_cast<int>(std::int64_t{info.start} + info.length - 1);
}

Bitmap TKAVIReader::GetFrame(int position)
{
    if (!m_clip || position < m_firstFrame || position > m_lastFrame)
        Fail(texts::kAviDecompressFrame);
    if (m_hasCached && m_cachedPosition == position)
        return m_cached;
    // Cleared before decoding, so a module error or a throwing conversion leaves no position
    // marked as cached.
    m_hasCached = false;
    QuillabyAviFrame frame{};
    const int status = m_module->frame(m_clip, position, &frame);
    if (status != kQuillabyAviOk)
        Fail(StatusText(status));
    // Every kind other than paletted and RGBA, RGB included, becomes a 24-bit bitmap.
    m_cached = frame.kind == kQuillabyAviPaletted
                   ? PalettedBitmap(frame)
                   : RgbBitmap(frame, frame.kind == kQuillabyAviRgba);
    m_cachedPosition = position;
    m_hasCached = true;
    return m_cached;
}

void TKAVIReader::Close()
{
    // The clip is closed before m_bytes is released, because the module reads those bytes in
    // place.
    if (m_clip)
        m_module->close(m_clip);
    m_clip = nullptr;
    m_module = nullptr;
    m_bytes.clear();
    // shrink_to_fit gives the clip's memory back instead of only emptying the vector.
    m_bytes.shrink_to_fit();
    m_hasCached = false;
    m_cached = Bitmap();
    m_fileName.clear();
}

} // namespace quillaby
