// Any bytes as the text of a disassembly: the INI engine must split, index and write it back
// without losing a line, and the same bytes as a title or author must come back from an export
// exactly, whatever line breaks or quotes they hold.
#include "imaging/frame_access.h"
#include "import/conversions.h"
#include "import/disassembly.h"
#include "import/ini_file.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace quillaby;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void TextRoundTrip(const std::string& text)
{
    TIniFile32 ini;
    ini.SetText(text);
    const std::vector<std::string> lines = ini.Lines();
    TIniFile32 again;
    again.SetText(ini.Text());
    Check(again.Lines() == lines);
    // Every exact header is found, at itself or at an earlier header of the same name.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() < 2 || line.front() != '[' || line.back() != ']')
            continue;
        const int found = ini.FindSection(line.substr(1, line.size() - 2));
        Check(found >= 0 && static_cast<std::size_t>(found) <= i);
        (void)ini.ReadString(line.substr(1, line.size() - 2), "PNGFile", "");
    }
    // Writing into the text keeps every read consistent with what was written.
    ini.WriteString("MainInfo", "Title", text.substr(0, 16));
    ini.WriteString("Frame0", "PNGFile", "x0.png");
    Check(ini.ReadString("Frame0", "PNGFile", "") == "x0.png");
}

void TitleRoundTrip(std::string text)
{
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("qbd-text-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    std::erase(text, '\0'); // the animated cursor keeps its texts up to a terminating zero
    const std::size_t half = text.size() / 2;
    TKAniCur document;
    document.Title = text.substr(0, half);
    document.Author = text.substr(half);
    document.AddFrame(NewFrame(1, 1, pf32bit));
    document.Pack(0, 0);
    const std::string path = (dir / "t.qbd").string();
    ExportDisassembly(document, path, clFuchsia);
    const auto back = ImportDisassembly(path);
    // An empty author has always meant ours.
    const std::string author = document.Author.empty() ? texts::kBuiltWith : document.Author;
    Check(back->Title == document.Title && back->Author == author);
    Check(back->StepCount() == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        TextRoundTrip(text);
    }
    catch (const Error&) {
    }
    // Any text is a valid title: a failure to read it back is a fault, not a refusal.
    if (size < 4096)
        TitleRoundTrip(text);
    return 0;
}
