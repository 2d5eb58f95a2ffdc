#include "cli/commands.h"

#include "app/document_session.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if defined(_WIN32)
#include <io.h>
#define QUILLABY_ISATTY _isatty
#define QUILLABY_FILENO _fileno
#else
#include <unistd.h>
#define QUILLABY_ISATTY isatty
#define QUILLABY_FILENO fileno
#endif

namespace quillaby::cli {
namespace {

constexpr const char* kNoFrame =
    "No frame was found in this animated cursor or this is not a valid one.";

struct Command
{
    const char* name;
    int (*run)(const Args&);
};

constexpr Command kCommands[] = {
    {"info", RunInfo},
    {"convert", RunConvert},
    {"depth", RunDepth},
    {"resize", RunResize},
    {"edit", RunEdit},
    {"export-frame", RunExportFrame},
};

} // namespace

const char* UsageText()
{
    return "usage:\n"
           "  quillaby-cli info FILE\n"
           "  quillaby-cli convert INPUT OUTPUT [options]\n"
           "      INPUT: .ani, .gif, .avi, .bmp strip or .qbd (whole first frame selected)\n"
           "      OUTPUT: .ani, .gif, .swf, .avi, .bmp strip or .qbd\n"
           "      --background COLOR  export background: clWhite, clFuchsia..., #RRGGBB or $00BBGGRR\n"
           "      --opaque            GIF: non-transparent animation\n"
           "      --same-timing N     use N jiffies for every frame\n"
           "      --vertical          bitmap strip: build a vertical bitmap\n"
           "  quillaby-cli depth INPUT.ani OUTPUT.ani --bits 1|4|8|24|32 [--shadow]\n"
           "      [--keep-transparency]\n"
           "  quillaby-cli resize INPUT.ani OUTPUT.ani --size WxH [--method fit|center|crop]\n"
           "      the method defaults to center; W and H are 1 to 255\n"
           "  quillaby-cli edit INPUT.ani OUTPUT.ani EDIT... (applied in order)\n"
           "      --hflip STEPS  --vflip STEPS  --rotate-left STEPS  --rotate-right STEPS\n"
           "      --rotate DEG@STEPS   STEPS: numbers from 0 such as 0,2,5-7, or all\n"
           "      --import FILE[@INDEX]  appends a frame from any picture (INDEX: which image of\n"
           "      a multi-image file); --method fit|center|crop fits other sizes (default fit)\n"
           "  quillaby-cli export-frame INPUT STEP OUTPUT.bmp|.jpg|.jpeg|.png|.gif|.psd|.ico|.cur\n"
           "      [--background COLOR]  STEP counts from 0\n";
}

int Run(const Args& args)
{
    if (args.empty())
        throw UsageError("no command given");
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        std::printf("%s", UsageText());
        return 0;
    }
    for (const Command& command : kCommands)
        if (name == command.name)
            return command.run(Args(args.begin() + 1, args.end()));
    throw UsageError("unknown command: " + name);
}


ProgressFn TerminalProgress(const char* label)
{
    if (!QUILLABY_ISATTY(QUILLABY_FILENO(stderr)))
        return nullptr;
    return [label](int done, int total) {
        const int width = 30;
        const int filled = total > 0 ? done * width / total : width;
        std::fprintf(stderr, "\r%s [%s%s] %d/%d", label,
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), ' ').c_str(), done, total);
        if (done >= total)
            std::fprintf(stderr, "\n");
        std::fflush(stderr);
    };
}

std::unique_ptr<TKAniCur> OpenAnimatedCursor(const std::string& path)
{
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromFile(path);
    if (document->FrameCount() == 0)
        throw Error(kNoFrame);
    return document;
}

namespace {

// The dialogs' defaults, with errors handed back to the command and progress on the terminal.
class CliPrompts : public DefaultPrompts
{
public:
    explicit CliPrompts(ProgressFn progress) : m_progress(std::move(progress)) {}
    void Progress(int done, int total) override
    {
        if (m_progress && total > 0)
            m_progress(done, total);
    }

private:
    ProgressFn m_progress;
};

bool IsAnimatedCursorFile(const std::string& path)
{
    try {
        FileStream file(path, FileMode::Read);
        char head[12] = {};
        return file.Read(head, 12) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
               std::memcmp(head + 8, "ACON", 4) == 0;
    }
    catch (const Error&) {
        return false;
    }
}

} // namespace

std::unique_ptr<TKAniCur> OpenDocument(const std::string& path)
{
    if (!std::filesystem::exists(path))
        throw FileError(Format(texts::kFileOpenError, path.c_str(), "No such file or directory"));
    // Animated cursors are often saved under a .cur or .ico name; the bytes say what they are.
    if (LowerExtension(path) != ".ani" && IsAnimatedCursorFile(path))
        return OpenAnimatedCursor(path);
    CliPrompts prompts(TerminalProgress("Opening"));
    DocumentSession session(prompts);
    if (!session.OpenNamedFile(path)) {
        if (!prompts.lastError.empty())
            throw Error(prompts.lastError);
        throw UsageError("cannot open " + path +
                         ": the input must be an .ani, .gif, .avi, .bmp strip or .qbd file");
    }
    // The session's stream is exactly what a saved file would hold.
    MemoryStream bytes(session.DocumentStream().Bytes());
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromStream(bytes);
    return document;
}

void SaveAnimatedCursorAs(const TKAniCur& document, const std::string& path)
{
    const auto saved = BuildSavedDocument(document, document.Title, document.Author,
                                          document.HotspotX(), document.HotspotY(),
                                          TerminalProgress("Saving"));
    saved->SaveToFile(path);
}

} // namespace quillaby::cli
