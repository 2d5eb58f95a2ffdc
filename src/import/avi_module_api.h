#pragma once

// The boundary between the AVI reader and the module that holds the FFmpeg decoding. The
// module is loaded only when a clip is opened, so every other command starts without the
// FFmpeg libraries. Only C types cross it: the module keeps its own copies of nothing of ours,
// and no exception unwinds through it.

#include <cstddef>
#include <cstdint>

extern "C" {

// Raised as the reader's texts of the same names.
enum QuillabyAviStatus
{
    kQuillabyAviOk = 0,
    kQuillabyAviOpenFile,
    kQuillabyAviOpenStream,
    kQuillabyAviStreamInfo,
    kQuillabyAviFormatSize,
    kQuillabyAviFormat,
    kQuillabyAviStartStream,
    kQuillabyAviStartDecompression,
    kQuillabyAviDecompressFrame,
};

struct QuillabyAviClipInfo
{
    std::uint32_t scale;
    std::uint32_t rate;
    std::uint32_t start;
    std::uint32_t length; // already cut to what the file can hold
};

enum QuillabyAviFrameKind
{
    kQuillabyAviPaletted = 0, // one index byte a pixel, `palette` holds 256 colours as 0x00RRGGBB
    kQuillabyAviRgb,          // four bytes R G B x a pixel
    kQuillabyAviRgba,         // four bytes R G B A a pixel
};

// A decoded frame; its memory belongs to the clip and stays valid until the next call on it.
struct QuillabyAviFrame
{
    int kind;
    int width;
    int height;
    std::ptrdiff_t stride;
    const std::uint8_t* pixels;
    const std::uint32_t* palette;
};

struct QuillabyAviModule
{
    std::uint32_t version;
    // A clip from a file (bytes == nullptr) or from memory the caller keeps alive until close.
    // Returns nullptr and sets *status when it fails.
    void* (*open)(const char* path, const std::uint8_t* bytes, std::size_t size,
                  QuillabyAviClipInfo* info, int* status);
    int (*frame)(void* clip, std::int64_t position, QuillabyAviFrame* frame);
    void (*close)(void* clip);
};

inline constexpr std::uint32_t kQuillabyAviModuleVersion = 1;
inline constexpr const char* kQuillabyAviEntryPoint = "QuillabyAviModuleEntry";

// Each module's entry point returns its table as `const void*`, so one loader calls every
// module through the one function type it was defined with.
using QuillabyAviEntry = const void* (*)();

} // extern "C"
