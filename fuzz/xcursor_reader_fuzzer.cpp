// Any bytes into the X cursor reader, then what the open command and the writer do with a file
// it accepts: a document of every nominal size, written back as an X cursor and a .ani.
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
        const auto document = XcursorToDocument(file);
        MemoryStream out;
        WriteXcursor(BuildXcursor(*document, {}), out);
        document->SaveToStream(out);
    }
    catch (const Error&) {
    }
    return 0;
}
