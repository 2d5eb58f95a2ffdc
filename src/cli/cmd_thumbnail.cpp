#include "cli/commands.h"

#include "export/thumbnail.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

namespace quillaby::cli {

// Reads only its input and writes only its output: file managers run thumbnailers on whatever
// lies in a folder, often in a sandbox that allows nothing else.
int RunThumbnail(const Invocation& invocation)
{
    const auto size = invocation.Value("-s");
    if (!size)
        throw UsageError("thumbnail needs -s SIZE");
    const int side = ParseIntOption("-s", *size, 1, 1024);
    OutputFile output(invocation.files[1], invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Reading");
    cli.Open(input);
    const std::vector<std::uint8_t> png =
        EncodePngRgba(RenderThumbnail(cli.session.Document(), side));
    Concerning(output.Name(), [&] {
        SafeFileWriter writer(output.PathFor(".png"));
        writer.Write(png);
        writer.Commit();
    });
    output.Finish("Successfully wrote thumbnail.");
    return 0;
}

} // namespace quillaby::cli
