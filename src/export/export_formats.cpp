/*
 * Holds one static table describing each export format: its extension, its command-line name and
 * which export choices apply to it. Three lookups read the table. Rows are in ExportFormat order,
 * so ExportFormatOf indexes directly. The extension and name lookups scan linearly and return
 * pointers into the static table, which stays valid for the program's lifetime.
 */
#include "export/export_formats.h"

namespace quillaby {

const std::vector<ExportFormatInfo>& ExportFormats()
{
    // clang-format off
    static const std::vector<ExportFormatInfo> formats = {
        //                                              stdout background opaque optimize timing vertical sizes
        {ExportFormat::AnimatedGif, ".gif", "gif",      true,  true,      true,  true,    true,  false,   false},
        {ExportFormat::FlashSwf,    ".swf", "swf",      true,  true,      false, false,   true,  false,   false},
        {ExportFormat::AviClip,     ".avi", "avi",      true,  true,      false, false,   true,  false,   false},
        {ExportFormat::BitmapStrip, ".bmp", "bmp",      true,  true,      false, false,   false, true,    false},
        {ExportFormat::Disassembly, ".qbd", "qbd",      false, true,      false, false,   false, false,   false},
        {ExportFormat::Xcursor,     "",     "xcursor",  true,  false,     false, false,   false, false,   true},
    };
    // clang-format on
    return formats;
}

const ExportFormatInfo& ExportFormatOf(ExportFormat format)
{
    const auto index = static_cast<std::size_t>(format);
    // An out-of-range value such as 6 falls back to index 0, the GIF entry.
    return ExportFormats()[index < ExportFormats().size() ? index : 0];
}

const ExportFormatInfo* ExportFormatByExtension(const std::string& extension)
{
    // Rejected first because the X cursor row's extension is empty, and an empty string would
    // otherwise match that row.
    if (extension.empty())
        return nullptr;
    for (const ExportFormatInfo& info : ExportFormats())
        if (extension == info.extension)
            return &info;
    return nullptr;
}

const ExportFormatInfo* ExportFormatByName(const std::string& name)
{
    // The comparison is exact and case-sensitive: "GIF" matches no row.
    for (const ExportFormatInfo& info : ExportFormats())
        if (name == info.name)
            return &info;
    return nullptr;
}

} // namespace quillaby
