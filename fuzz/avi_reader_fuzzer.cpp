// Any bytes as an AVI clip held in memory: open it, then read frames in an order the input
// chooses, so seeking, continuing and repeating are all reached.
#include "import/avi_reader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillaby;
    TKAVIReader reader;
    try {
        reader.OpenMemory(std::vector<std::uint8_t>(data, data + size), "fuzz.avi");
    }
    catch (const AviError&) {
        return 0;
    }
    const std::int64_t first = reader.FirstFrame();
    const std::int64_t count = std::int64_t{reader.LastFrame()} - first + 1;
    if (count <= 0)
        return 0;
    // The last bytes pick the positions: a few from the start, the end, then jumps.
    std::vector<std::int64_t> positions = {0, 1, 2, count - 1, 0};
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        positions.push_back(data[size - 1 - i] % count);
    for (std::int64_t offset : positions) {
        if (offset < 0 || offset >= count)
            continue;
        try {
            const Bitmap frame = reader.GetFrame(static_cast<int>(first + offset));
            if (frame.Empty())
                __builtin_trap(); // a frame is never handed out without pixels
        }
        catch (const AviError&) {
        }
    }
    reader.Close();
    return 0;
}
