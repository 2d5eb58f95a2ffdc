// Any bytes into the X cursor reader, then what the open command and the writer do with a file
// it accepts: every nominal size becomes a document, which is written back at its own size.
#include "export/xcursor_writer.h"
#include "import/xcursor_file.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillaby;
    try {
        MemoryStream in;
        in.WriteBuffer(data, size);
        in.SetPosition(0);
        const XcursorFile file = ReadXcursor(in);
        for (std::uint32_t nominal : XcursorSizes(file)) {
            try {
                const auto document = XcursorToDocument(file, nominal);
                MemoryStream out;
                WriteXcursor(BuildXcursor(*document, {}), out);
            }
            catch (const Error&) {
            }
        }
    }
    catch (const Error&) {
    }
    return 0;
}
