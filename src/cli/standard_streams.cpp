/*
 * Joins command-line files and the terminal to the work. InputFile checks a named input exists, or
 * reads all of standard input into memory, picks an extension from its first bytes and writes it
 * to a spool directory. OutputFile refuses an existing file under --no-clobber; for standard
 * output PathFor hands the writer a spool path and Finish copies the result out. Both remove their
 * spool directory when destroyed. TerminalBar draws a delayed progress bar on stderr that
 * TerminalProgress joins to the interrupt flag.
 */
#include "cli/standard_streams.h"

#include "cli/interrupt.h"

#include "import/file_kind.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/stream.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>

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

std::filesystem::path MakeSpoolDir()
{
    // Two random draws make the directory name, so concurrent runs each get their own.
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillaby-cli-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The extension the spooled copy of standard input is named with, from the kind its first bytes
// show; empty when they show none we read.
std::string ExtensionOfContent(const std::string& bytes)
{
    switch (SniffContent(bytes.data(), bytes.size())) {
    case FileKind::AnimatedCursor:
        return ".ani";
    case FileKind::AviClip:
        return ".avi";
    case FileKind::AnimatedGif:
        return ".gif";
    case FileKind::BitmapStrip:
        return ".bmp";
    case FileKind::Xcursor:
        return ".xcursor"; // opened by its content like the rest; the name only marks the spool
    case FileKind::IconFile:
        // .ico content also maps here; the reader goes by content, and the extension only has to
        // be one it accepts.
        return ".cur";
    case FileKind::Disassembly:
    case FileKind::Unknown:
        // Unknown content, and a Disassembly file, give no extension, which InputFile rejects.
        break;
    }
    return {};
}

} // namespace

ProgressFn TerminalProgress(const std::string& label)
{
    // Every step is where an interrupt is honoured, whether or not a bar is drawn.
    return CancellableProgress(InterruptFlag(), TerminalBar(label));
}

ProgressFn TerminalBar(const std::string& label)
{
    // Without a terminal there is no bar, so redirected stderr gets no carriage-return noise.
    if (!QUILLABY_ISATTY(QUILLABY_FILENO(stderr)))
        return nullptr;
    struct State
    {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        bool shown = false;
    };
    // Shared so every copy of the returned function sees the same start time and shown flag.
    auto state = std::make_shared<State>();
    return [label, state](int done, int total) {
        // Quick work draws nothing: the bar appears only once the work has taken a while.
        constexpr auto kDelay = std::chrono::milliseconds(400);
        // Finished or empty steps wipe a shown bar and restart the timer, so the next phase also
        // waits 400 ms before drawing.
        if (total <= 0 || done >= total) {
            if (state->shown)
                std::fprintf(stderr, "\r%s\r", std::string(label.size() + 48, ' ').c_str());
            state->shown = false;
            state->start = std::chrono::steady_clock::now();
            std::fflush(stderr);
            return;
        }
        if (!state->shown && std::chrono::steady_clock::now() - state->start < kDelay)
            return;
        state->shown = true;
        const int width = 30;
        // E.g. done 5 of total 20 fills 5*30/20 = 7 cells and leaves 23 blank.
        const int filled = done * width / total;
        std::fprintf(stderr, "\r%s [%s%s] %d/%d", label.c_str(),
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), ' ').c_str(), done,
                     total);
        std::fflush(stderr);
    };
}

std::string InputName(const std::string& arg)
{
    return arg == "-" ? "standard input" : arg;
}

std::string OutputName(const std::string& arg)
{
    return arg == "-" ? "standard output" : arg;
}

InputFile::InputFile(const std::string& arg) : m_path(arg), m_name(InputName(arg))
{
    if (arg != "-") {
        std::error_code ec;
        // A named input is only checked for existence here; the reader opens it later by its own
        // path.
        if (!std::filesystem::exists(arg, ec))
            throw Error(
                m_name + ": " +
                Format(quillaby::texts::kFileOpenError, arg.c_str(), "No such file or directory"));
        return;
    }
    // Standard input cannot be sought or reopened, so all of it is read into memory before the
    // kind is sniffed.
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), {}};
    const std::string ext = ExtensionOfContent(bytes);
    if (ext.empty())
        throw Error(
            m_name +
            ": not an animated cursor, GIF, AVI, bitmap strip, X cursor, .cur or .ico file");
    m_spool = MakeSpoolDir();
    // The spool file is named "stdin" plus the sniffed extension, e.g. stdin.gif.
    m_path = (m_spool / ("stdin" + ext)).string();
    std::ofstream(m_path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

InputFile::~InputFile()
{
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!m_spool.empty())
        std::filesystem::remove_all(m_spool, ec);
}

OutputFile::OutputFile(const std::string& arg, const Invocation& invocation)
    : m_arg(arg), m_name(OutputName(arg)), m_quiet(invocation.quiet)
{
    std::error_code ec;
    // Checked at construction, before any work, so an existing file is refused without computing
    // anything.
    if (arg != "-" && invocation.noClobber && std::filesystem::exists(arg, ec))
        throw Error(m_name + ": already exists; not overwritten (--no-clobber)");
}

OutputFile::~OutputFile()
{
    std::error_code ec;
    if (!m_spool.empty())
        std::filesystem::remove_all(m_spool, ec);
}

std::string OutputFile::PathFor(const std::string& extension)
{
    if (m_arg != "-")
        return m_arg;
    // The spool directory is made once and reused if PathFor is called again.
    if (m_spool.empty())
        m_spool = MakeSpoolDir();
    m_path = (m_spool / ("stdout" + extension)).string();
    return m_path;
}

void OutputFile::Finish(const std::string& successText)
{
    if (m_arg == "-") {
        // A failed write is reported as being about standard output.
        Concerning(m_name, [&] {
            // Our own output, of whatever size the export made it.
            const auto bytes = ReadWholeFile(m_path, UINT64_MAX);
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
                std::fflush(stdout) != 0)
                throw Error(std::string("cannot write: ") + std::strerror(errno));
        });
    }
    if (m_quiet)
        return;
    // The data owns standard output when it went there.
    std::FILE* line = m_arg == "-" ? stderr : stdout;
    std::fprintf(line, "%s: %s\n", m_name.c_str(), successText.c_str());
}

} // namespace quillaby::cli
