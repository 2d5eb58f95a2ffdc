/*
 * Holds the static table of every command: its name, synopsis, summary, details, two file counts,
 * whether it writes output, its options and the function that runs it. FindCommand looks names up
 * in the table, and GlobalHelp and CommandHelp format its entries into the program's help texts.
 */
#include "cli/command_table.h"

#include "cli/commands.h"

#include <cstdio>
#include <utility>

namespace quillaby::cli {

const std::vector<CommandEntry>& Commands()
{
    // A function-local static is built on the first call and lives until exit, so the pointers
    // FindCommand returns into it stay valid.
    static const std::vector<CommandEntry> commands = {
        {"info",
         "FILE",
         "the document a file holds or would become, as JSON",
         "FILE is anything convert reads (- reads standard input). The JSON holds title, author,\n"
         "steps, frames, width, height, pixel_format, bits_per_pixel, hotspot, display_rate,\n"
         "flags, rates, sequence, step_rates, step_frames, frame_sizes (every image each frame\n"
         "holds, as \"WxH\"), sizes (the document's) and warnings.\n",
         1,
         1,
         false,
         {},
         RunInfo},
        {"convert",
         "INPUT OUTPUT",
         "from any animation kind to an animated cursor or an export",
         "INPUT: .ani, .gif, .avi, .bmp strip, .qbd, X cursor, or a .cur or .ico file (one step\n"
         "holding every image; an icon's hotspot is each image's centre), told by its content\n"
         "where it can be (whole first frame selected, as the open command's defaults); - reads\n"
         "standard input (any of them but .qbd).\n"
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
          {"--size", "N|WxH",
           "the image of each frame written into one-picture formats (default the first)"}},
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
          {"--duplicate", "STEP[xCOUNT]", "append COUNT copies of a step (1 to 100)"},
          {"--add-size", "N|WxH",
           "add an image of the size to every frame, rendered from its nearest larger one"},
          {"--remove-size", "N|WxH", "remove the images of the size (one size must stay)"}},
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
           "the output format when OUTPUT is -: bmp, jpg, png, gif, psd, ico or cur"},
          {"--size", "N|WxH",
           "the image of the frame written (default the first; .ico .cur hold every size)"}},
         RunExportFrame},
        {"theme",
         "build|install|uninstall|apply|export-windows ...",
         "X cursor themes from Windows cursors and back",
         "theme build FOLDER_OR_INF OUT_DIR: a folder of .ani and .cur files (roles named by its\n"
         "  install.inf, else guessed from the words of the file names) becomes an X cursor theme\n"
         "  in OUT_DIR; cursors no Windows role draws (grab, copy, zoom-in...) take the nearest\n"
         "  role's picture.\n"
         "theme install OUT_DIR: copies the theme to ~/.icons/NAME, where X11 and Wayland\n"
         "  clients look for it.\n"
         "theme uninstall NAME: removes ~/.icons/NAME if this program installed it.\n"
         "theme apply NAME [--size N]: makes the theme the user's cursor theme: the Inherits=\n"
         "  line of ~/.icons/default/index.theme, KDE's kcminputrc where KDE is used, and\n"
         "  GNOME's cursor-theme and cursor-size through gsettings when it is on the PATH.\n"
         "theme export-windows XCURSOR_THEME_DIR OUT_DIR: .ani and .cur files with an\n"
         "  install.inf, every nominal size an image of each frame; a cursor that cannot be\n"
         "  read is passed over with a warning.\n"
         "A folder given to build, install or export-windows may also come as a .zip or tar\n"
         "archive (.tar, .tar.gz, .tar.xz ...).\n",
         2,
         3,
         false,
         {{"--name", "NAME", "build: the theme's name (default OUT_DIR's name)"},
          {"--sizes", "N,N...", "build: the nominal sizes to write (default each frame's own)"},
          {"--copies", nullptr, "build: copies instead of symbolic links for the other names"},
          {"--inherits", "NAME",
           "build: the theme that gives the cursors this one lacks (default Adwaita; empty for "
           "none)"},
          {"--size", "N", "apply: the cursor size to set, 1 to 512"}},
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
    // The two numbers of each entry match the file counts that the run functions read. For
    // example, theme's 2 and 3 match its actions' own checks.
    return commands;
}

// A linear, case-sensitive search that returns nullptr for an unknown name.
const CommandEntry* FindCommand(const std::string& name)
{
    for (const CommandEntry& c : Commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

std::string GlobalHelp()
{
    std::string out = "usage: quillaby-cli [-q] [-n] COMMAND [options] FILE...\n\n"
                      "Create, edit and convert animated mouse cursors (.ani).\n\ncommands:\n";
    for (const CommandEntry& command : Commands()) {
        // snprintf cuts a line at 159 characters, and the name is left-aligned in 13 columns, so
        // "export-frame" (12 characters) still leaves a gap before its summary.
        char line[160];
        std::snprintf(line, sizeof line, "  %-13s %s\n", command.name, command.summary);
        out += line;
    }
    // This text describes the global flags and exit codes; the parsing that implements them is not
    // in this listing.
    out += "\noptions of every command:\n"
           "  -h, --help        this help, or a command's own (quillaby-cli convert --help)\n"
           "  --version         the program's version\n"
           "  -q, --quiet       no success line (warnings and errors still print)\n"
           "  -n, --no-clobber  never overwrite an existing output file\n"
           "These four may also come before the command. Options may stand anywhere among the\n"
           "file names, as --opt VALUE or --opt=VALUE; -- ends the options. Exit codes: 0 done,\n"
           "1 an error (its message on stderr, naming the file it concerns), 2 wrong arguments.\n";
    return out;
}

std::string CommandHelp(const CommandEntry& command)
{
    // The summary gets a full stop added here, which is why the table's summaries have none.
    std::string out = std::string("usage: quillaby-cli ") + command.name + " [options] " +
                      command.synopsis + "\n\n" + command.summary + ".\n\n" + command.details;
    out += "\noptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    // A flag whose value is nullptr prints alone, such as "--opaque". Others print with their
    // value name, such as "--bits N".
    for (const OptionEntry& option : command.options)
        rows.emplace_back(std::string(option.name) +
                              (option.value ? std::string(" ") + option.value : ""),
                          option.help);
    // -q and -h are added to every command's rows, and --no-clobber only when the entry is marked
    // as writing output.
    rows.emplace_back("-q, --quiet", "no success line (warnings and errors still print)");
    if (command.writes)
        rows.emplace_back("-n, --no-clobber", "never overwrite an existing output file");
    rows.emplace_back("-h, --help", "this help");
    for (const auto& [left, right] : rows) {
        out += "  " + left;
        // The left column is 26 wide, so "--method fit|center|crop" (24 characters) gets two
        // spaces. A left text of 26 or more puts its help on the next line, indented 28 to line up
        // with the others.
        out += left.size() < 26 ? std::string(26 - left.size(), ' ') : "\n" + std::string(28, ' ');
        out += right + "\n";
    }
    return out;
}

} // namespace quillaby::cli
