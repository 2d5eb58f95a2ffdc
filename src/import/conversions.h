#pragma once

#include "document/ani_cursor.h"
#include "import/import_callbacks.h"
#include "platform/progress.h"

#include <memory>
#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kNotAStrip =
    "The selected bitmap file is not a bitmap strip. Unable to continue.";
inline constexpr const char* kConvertedFrom = "Converted from ";
inline constexpr const char* kBuiltWith = "Built with Quillaby";
} // namespace texts

// Each conversion prepares the Import Picture tab with its defaults, lets the user adjust it
// (callbacks.runDialog), cuts every source frame with the chosen rectangle and returns the new
// document, packed with hotspot (0, 0). Nothing is returned when the user cancels; errors are
// raised, and the caller's document is never touched.
std::unique_ptr<TKAniCur> ConvertBitmapStrip(const std::string& path,
                                             const ImportCallbacks& callbacks);
std::unique_ptr<TKAniCur> ConvertAnimatedGif(const std::string& path,
                                             const ImportCallbacks& callbacks);
std::unique_ptr<TKAniCur> ConvertAviClip(const std::string& path, const ImportCallbacks& callbacks);

// A cursor (.cur) or icon (.ico) file as a document of one step whose frame holds every image
// of the file in file order, each with its own size, colour format and hotspot. An icon stores
// no hotspot: each of its images takes its centre (width / 2, height / 2, rounded down), where
// the system puts it when an icon serves as a pointer. Images the file lists but that cannot
// be read are left out and counted in the document's LoadReport; a file none of whose images
// can be read is refused, naming the file.
std::unique_ptr<TKAniCur> ConvertIconFile(const std::string& path);

// The same conversions in their two halves, for a caller that asks its questions on another
// thread than the one doing the work: Prepare reads the source and sets the tab's defaults (the
// whole source selected), the caller may show the tab on Model(), and Cut builds the document.
// Both halves are long on a large source, and Cut reports a step per frame.
class PreparedConversion
{
public:
    enum class Source
    {
        Strip,
        Gif,
        Avi
    };
    PreparedConversion(std::unique_ptr<ImportModel> model, Source source, std::string path);
    PreparedConversion(PreparedConversion&&) noexcept;
    PreparedConversion& operator=(PreparedConversion&&) noexcept;
    ~PreparedConversion();

    ImportModel& Model() { return *m_model; }
    std::unique_ptr<TKAniCur> Cut(const ProgressFn& progress);

private:
    std::unique_ptr<ImportModel> m_model;
    Source m_source;
    std::string m_path;
};
PreparedConversion PrepareBitmapStrip(const std::string& path);
PreparedConversion PrepareAnimatedGif(const std::string& path);
PreparedConversion PrepareAviClip(const std::string& path);

// Jiffies from GIF delays (1/100 s) and AVI frame durations (1/100 s), rounded half to even.
std::uint32_t GifDelayToJiffies(std::uint16_t delay);
std::uint32_t AviDurationToJiffies(int duration);

} // namespace quillaby
