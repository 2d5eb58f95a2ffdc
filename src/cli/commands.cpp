#include "cli/commands.h"

#include "cli/interrupt.h"

#include "export/xcursor_writer.h"

#include "app/load_warnings.h"
#include "import/color_names.h"
#include "import/ini_file.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/stream.h"

#include <algorithm>
#include <charconv>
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

#ifndef QUILLABY_VERSION
#define QUILLABY_VERSION "2"
#endif

namespace quillaby::cli {
namespace {

constexpr const char* kProgram = "quillaby-cli";

const std::vector<CommandSpec>& Commands()
{
    static const std::vector<CommandSpec> commands = {
        {"info",
         "FILE",
         "the document a file holds or would become, as JSON",
         "FILE is anything convert reads (- reads standard input). The JSON holds title, author,\n"
         "steps, frames, width, height, pixel_format, bits_per_pixel, hotspot, display_rate,\n"
         "flags, rates, sequence, step_rates, step_frames, frame_sizes (every image each frame\n"
         "holds, as \"WxH\"; only the first is kept) and warnings.\n",
         1,
         1,
         false,
         {{"--size", "N", "X cursor FILE: the nominal size to read (default the largest)"}},
         RunInfo},
        {"convert",
         "INPUT OUTPUT",
         "from any animation kind to an animated cursor or an export",
         "INPUT: .ani, .gif, .avi, .bmp strip or .qbd, told by its content where it can be\n"
         "(whole first frame selected, as the open command's defaults); - reads standard input\n"
         "(any of them but .qbd).\n"
         "OUTPUT by extension: .ani, .gif, .swf, .avi, .bmp strip or .qbd; - writes standard\n"
         "output (any of them but .qbd) in the format --format names.\n",
         2,
         2,
         true,
         {{"--background", "COLOR",
           "export background: clWhite, clFuchsia..., #RRGGBB or $00BBGGRR (not for .ani)"},
          {"--opaque", nullptr, ".gif: a non-transparent animation"},
          {"--optimize", nullptr, ".gif: optimise the file size (shared palette, cropped frames)"},
          {"--same-timing", "N", ".gif .swf .avi: N jiffies for every frame"},
          {"--vertical", nullptr, ".bmp: build a vertical strip"},
          {"--format", "EXT",
           "the output format when OUTPUT is -: ani, gif, swf, avi or bmp; xcursor names an X "
           "cursor file for any OUTPUT (they carry no extension)"},
          {"--sizes", "N,N...", "xcursor: the nominal sizes to write (default the frame's own)"},
          {"--size", "N", "X cursor INPUT: the nominal size to read (default the largest)"}},
         RunConvert},
        {"depth",
         "INPUT OUTPUT.ani",
         "change the colour depth of every step",
         "INPUT as for convert; - for OUTPUT writes the .ani to standard output.\n",
         2,
         2,
         true,
         {{"--bits", "N", "the new depth: 1, 4, 8, 24 or 32 (required)"},
          {"--shadow", nullptr, "32 bits: add a semi-transparent shadow"},
          {"--keep-transparency", nullptr,
           "1, 4 and 8 bits: try to keep the background transparent"}},
         RunDepth},
        {"resize",
         "INPUT OUTPUT.ani",
         "change the size of every step",
         "INPUT as for convert; - for OUTPUT writes the .ani to standard output. The hotspot\n"
         "stays where it is.\n",
         2,
         2,
         true,
         {{"--size", "WxH", "the new size, each side 1 to 255 (required)"},
          {"--method", "fit|center|crop", "how pictures are fitted (default center)"}},
         RunResize},
        {"edit",
         "INPUT OUTPUT.ani EDIT...",
         "edit the texts, hotspot, steps and their lengths, or append pictures",
         "Edits are applied in the order given; the output is written only when all worked.\n"
         "STEPS: numbers from 0 such as 0,2,5-7, or all. INPUT as for convert; - for OUTPUT\n"
         "writes the .ani to standard output.\n",
         2,
         2,
         true,
         {{"--hflip", "STEPS", "flip horizontally"},
          {"--vflip", "STEPS", "flip vertically"},
          {"--rotate-left", "STEPS", "turn a quarter to the left"},
          {"--rotate-right", "STEPS", "turn a quarter to the right"},
          {"--rotate", "DEG@STEPS", "rotate by DEG degrees"},
          {"--import", "FILE[@INDEX]",
           "append a frame from any picture (INDEX: which image of a multi-image file)"},
          {"--method", "fit|center|crop", "--import: how other sizes are fitted (default fit)"},
          {"--title", "TEXT", "the cursor's title"},
          {"--author", "TEXT", "the cursor's author"},
          {"--hotspot", "X,Y", "the hotspot of every frame, 0 to 255"},
          {"--reverse", "all|A-B", "reverse every step, or the run of steps A to B"},
          {"--remove", "STEPS", "remove steps (one must stay)"},
          {"--length", "N[@STEPS]", "the steps' length in jiffies (every step without STEPS)"},
          {"--append", "FILE.ani", "append the steps of a cursor of the same format and size"},
          {"--swap", "A,B", "exchange two steps"},
          {"--add-blank", "N", "append N frames that show nothing (1 to 100)"},
          {"--duplicate", "STEP[xCOUNT]", "append COUNT copies of a step (1 to 100)"}},
         RunEdit},
        {"export-frame",
         "INPUT STEP OUTPUT",
         "one step as a picture",
         "OUTPUT by extension: .bmp .jpg .jpeg .png .gif .psd .ico .cur; - writes standard\n"
         "output in the format --format names. STEP counts from 0.\n",
         3,
         3,
         true,
         {{"--background", "COLOR", "background of frames without alpha (not for .ico .cur)"},
          {"--format", "EXT",
           "the output format when OUTPUT is -: bmp, jpg, png, gif, psd, ico or cur"}},
         RunExportFrame},
        {"theme",
         "build|install|export-windows ...",
         "X cursor themes from Windows cursors and back",
         "theme build FOLDER_OR_INF OUT_DIR: a folder of .ani and .cur files (roles named by its\n"
         "  install.inf, else guessed from the file names) becomes an X cursor theme in OUT_DIR.\n"
         "theme install OUT_DIR: copies the theme to ~/.icons/NAME, where X11 and Wayland\n"
         "  clients look for it.\n"
         "theme export-windows XCURSOR_THEME_DIR OUT_DIR: .ani and .cur files with an\n"
         "  install.inf.\n",
         2,
         3,
         false,
         {{"--name", "NAME", "build: the theme's name (default OUT_DIR's name)"},
          {"--sizes", "N,N...", "build: the nominal sizes to write (default each frame's own)"},
          {"--copies", nullptr, "build: copies instead of symbolic links for the other names"},
          {"--size", "N", "export-windows: the nominal size to read (default the largest)"}},
         RunTheme},
        {"thumbnail",
         "-s SIZE INPUT OUTPUT.png",
         "a preview picture for file managers",
         "INPUT as for convert. The first step is drawn into a SIZE x SIZE PNG with alpha,\n"
         "scaled down to fit (never up); only OUTPUT is written.\n",
         2,
         2,
         true,
         {{"-s", "SIZE", "the thumbnail's side in pixels, 1 to 1024 (required)"}},
         RunThumbnail},
    };
    return commands;
}

std::string FilesText(const CommandSpec& command)
{
    const std::string name = command.name;
    if (name == "info")
        return "info takes one file";
    if (name == "export-frame")
        return "export-frame takes an input file, a step number and an output file";
    return name + " takes an input and an output file";
}

void ShowWarnings(const std::string& name, const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), warning.c_str());
}

std::filesystem::path MakeSpoolDir()
{
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillaby-cli-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The extension of the kind a file's first bytes show; empty when they show none.
std::string ExtensionOfContent(const std::string& head)
{
    if (head.size() >= 12 && head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "ACON") == 0)
        return ".ani";
    if (head.size() >= 12 && head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "AVI ") == 0)
        return ".avi";
    if (head.compare(0, 4, "GIF8") == 0)
        return ".gif";
    if (head.compare(0, 2, "BM") == 0)
        return ".bmp";
    if (head.compare(0, 4, "Xcur") == 0)
        return ".xcursor"; // opened by its content like the rest; the name only marks the spool
    return {};
}

} // namespace

bool Invocation::Has(const std::string& name) const
{
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> Invocation::Value(const std::string& name) const
{
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

Invocation Parse(const CommandSpec& command, const Args& args)
{
    Invocation invocation;
    invocation.command = &command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            invocation.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        const std::size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (name == "--quiet" || name == "-q") {
            invocation.quiet = true;
            continue;
        }
        if (command.writes && (name == "--no-clobber" || name == "-n")) {
            invocation.noClobber = true;
            continue;
        }
        const auto spec = std::find_if(command.options.begin(), command.options.end(),
                                       [&](const OptionSpec& o) { return name == o.name; });
        if (spec == command.options.end())
            throw UsageError(std::string(command.name) + " has no option " + name);
        if (!spec->value) {
            if (value)
                throw UsageError(name + " takes no value");
            invocation.options.emplace_back(name, "");
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value: " + spec->value);
            value = args[++i];
        }
        invocation.options.emplace_back(name, *value);
    }
    if (invocation.files.size() < command.minFiles || invocation.files.size() > command.maxFiles)
        throw UsageError(FilesText(command));
    return invocation;
}

std::string GlobalHelp()
{
    std::string out = "usage: quillaby-cli COMMAND [options] FILE...\n\n"
                      "Create, edit and convert animated mouse cursors (.ani).\n\ncommands:\n";
    for (const CommandSpec& command : Commands()) {
        char line[160];
        std::snprintf(line, sizeof line, "  %-13s %s\n", command.name, command.summary);
        out += line;
    }
    out += "\noptions of every command:\n"
           "  -h, --help        this help, or a command's own (quillaby-cli convert --help)\n"
           "  --version         the program's version\n"
           "  -q, --quiet       no success line (warnings and errors still print)\n"
           "  -n, --no-clobber  never overwrite an existing output file\n"
           "Options may stand anywhere among the file names, as --opt VALUE or --opt=VALUE;\n"
           "-- ends the options. Exit codes: 0 done, 1 an error (its message on stderr, naming\n"
           "the file it concerns), 2 wrong arguments.\n";
    return out;
}

std::string CommandHelp(const CommandSpec& command)
{
    std::string out = std::string("usage: quillaby-cli ") + command.name + " [options] " +
                      command.synopsis + "\n\n" + command.summary + ".\n\n" + command.details;
    out += "\noptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OptionSpec& option : command.options)
        rows.emplace_back(std::string(option.name) +
                              (option.value ? std::string(" ") + option.value : ""),
                          option.help);
    rows.emplace_back("-q, --quiet", "no success line (warnings and errors still print)");
    if (command.writes)
        rows.emplace_back("-n, --no-clobber", "never overwrite an existing output file");
    rows.emplace_back("-h, --help", "this help");
    for (const auto& [left, right] : rows) {
        out += "  " + left;
        out += left.size() < 26 ? std::string(26 - left.size(), ' ') : "\n" + std::string(28, ' ');
        out += right + "\n";
    }
    return out;
}

namespace {
// The innermost file a failure was about, set as the failure leaves its Subject.
std::string& FailedSubject()
{
    static std::string name;
    return name;
}
} // namespace

Subject::Subject(std::string name) : m_name(std::move(name)), m_uncaught(std::uncaught_exceptions())
{
}

Subject::~Subject()
{
    if (std::uncaught_exceptions() > m_uncaught && FailedSubject().empty())
        FailedSubject() = m_name;
}

std::string Describe(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "out of memory";
    return e.what();
}

int Run(const Args& args)
{
    const CommandSpec* command = nullptr;
    FailedSubject().clear();
    try {
        if (args.empty())
            throw UsageError("no command given");
        const std::string& first = args[0];
        if (first == "--version") {
            std::printf("%s %s\n", kProgram, QUILLABY_VERSION);
            return 0;
        }
        if (first == "--help" || first == "-h" || (first == "help" && args.size() == 1)) {
            std::printf("%s", GlobalHelp().c_str());
            return 0;
        }
        const std::string name = first == "help" ? args[1] : first;
        for (const CommandSpec& c : Commands())
            if (name == c.name)
                command = &c;
        if (!command)
            throw UsageError("unknown command: " + name);
        const Args rest(args.begin() + 1, args.end());
        const auto end = std::find(rest.begin(), rest.end(), "--");
        if (first == "help" || std::find(rest.begin(), end, "--help") != end ||
            std::find(rest.begin(), end, "-h") != end) {
            std::printf("%s", CommandHelp(*command).c_str());
            return 0;
        }
        if (std::find(rest.begin(), end, "--version") != end) {
            std::printf("%s %s\n", kProgram, QUILLABY_VERSION);
            return 0;
        }
        return command->run(Parse(*command, rest));
    }
    catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s%s%s --help' for more information.\n", kProgram,
                     e.what(), kProgram, command ? " " : "", command ? command->name : "");
        return 2;
    }
    catch (const InvalidChoice& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s %s --help' for more information.\n", kProgram,
                     e.what(), kProgram, command ? command->name : "");
        return 2;
    }
    catch (const Cancelled&) {
        // Ctrl+C or a kill: the work stopped at a step and removed what it was writing.
        std::fprintf(stderr, "%s: interrupted; nothing was written\n", kProgram);
        return InterruptExitCode();
    }
    catch (const std::exception& e) {
        const std::string& subject = FailedSubject();
        std::fprintf(stderr, "%s%s%s\n", subject.c_str(), subject.empty() ? "" : ": ",
                     Describe(e).c_str());
        return 1;
    }
}

ProgressFn TerminalProgress(const std::string& label)
{
    // Every step is where an interrupt is honoured, whether or not a bar is drawn.
    return CancellableProgress(InterruptFlag(), TerminalBar(label));
}

ProgressFn TerminalBar(const std::string& label)
{
    if (!QUILLABY_ISATTY(QUILLABY_FILENO(stderr)))
        return nullptr;
    struct State
    {
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        bool shown = false;
    };
    auto state = std::make_shared<State>();
    return [label, state](int done, int total) {
        // Quick work draws nothing: the bar appears only once the work has taken a while.
        constexpr auto kDelay = std::chrono::milliseconds(400);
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
        if (!std::filesystem::exists(arg, ec))
            throw Error(
                m_name + ": " +
                Format(quillaby::texts::kFileOpenError, arg.c_str(), "No such file or directory"));
        return;
    }
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), {}};
    const std::string ext = ExtensionOfContent(bytes.substr(0, 12));
    if (ext.empty())
        throw Error(m_name + ": not an animated cursor, GIF, AVI, bitmap strip or X cursor");
    m_spool = MakeSpoolDir();
    m_path = (m_spool / ("stdin" + ext)).string();
    std::ofstream(m_path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

InputFile::~InputFile()
{
    std::error_code ec;
    if (!m_spool.empty())
        std::filesystem::remove_all(m_spool, ec);
}

OutputFile::OutputFile(const std::string& arg, const Invocation& invocation)
    : m_arg(arg), m_name(OutputName(arg)), m_quiet(invocation.quiet)
{
    std::error_code ec;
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
    if (m_spool.empty())
        m_spool = MakeSpoolDir();
    m_path = (m_spool / ("stdout" + extension)).string();
    return m_path;
}

void OutputFile::Finish(const std::string& successText)
{
    if (m_arg == "-") {
        Concerning(m_name, [&] {
            const auto bytes = ReadWholeFile(m_path);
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

void CliSession::Open(const InputFile& input)
{
    name = input.Name();
    Concerning(input.Name(), [&] {
        if (!session.OpenNamedFile(input.Path())) {
            throw UsageError("cannot open " + input.Name() +
                             ": the input must be an .ani, .gif, .avi, .bmp strip, .qbd or X "
                             "cursor file");
        }
    });
    ShowWarnings(input.Name(), session.OpenWarnings());
}

void CliSession::SaveAnimatedCursor(OutputFile& output)
{
    const std::string path = output.PathFor(".ani");
    Concerning(output.Name(), [&] { session.SaveAnimatedCursor(path); });
    output.Finish(texts::kSavedCursor);
}

void UseXcursorSize(const Invocation& invocation, DocumentSession& session)
{
    if (const auto size = invocation.Value("--size"))
        session.xcursorSize = ParseIntOption("--size", *size, 1, 0x7FFF);
}

std::vector<std::uint32_t> XcursorSizesOption(const std::string& text)
{
    if (auto sizes = ParseXcursorSizes(text))
        return *sizes;
    throw UsageError("--sizes takes sizes from 1 to " + std::to_string(kMaxXcursorSize) +
                     " separated by commas, not " + text);
}

TColor ParseColorOption(const std::string& option, const std::string& text)
{
    if (text.size() == 7 && text[0] == '#') {
        int rgb = 0;
        if (TryStrToInt("$" + text.substr(1), rgb))
            return MakeColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    } else if (const auto value = StringToColor(text)) {
        return ColorToRGB(*value);
    }
    throw UsageError(option + " takes a colour (clWhite, #RRGGBB or $00BBGGRR), not " + text);
}

int ParseIntOption(const std::string& option, const std::string& text, int low, int high)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < low || value > high)
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + text);
    return value;
}

void RefuseOption(const Invocation& invocation, const std::string& option, const std::string& why)
{
    if (invocation.Has(option))
        throw UsageError(option + " " + why);
}

} // namespace quillaby::cli
