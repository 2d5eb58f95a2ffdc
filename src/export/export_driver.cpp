/*
 * Routes an export request to one writer per format. ExportAnimation refuses a document that has
 * no frames or no steps, then switches on the chosen format and calls a helper. Each helper copies
 * only the options its writer reads into that writer's own options struct. The GIF, SWF and strip
 * helpers open a SafeFileWriter on the target before building anything, write through its stream
 * and commit only after the writer returns. The AVI, disassembly and X cursor writers take the
 * path and open it themselves.
 */
#include "export/export_driver.h"

#include "export/avi_export.h"
#include "export/bitmap_strip.h"
#include "export/gif_encoder.h"
#include "export/gif_export.h"
#include "export/swf/swf_export.h"
#include "export/xcursor_writer.h"
#include "imaging/frame_access.h"
#include "import/disassembly.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <cstdlib>
#include <numeric>

namespace quillaby {
namespace {

std::string ExportGif(const TKAniCur& document, const ExportOptions& options,
                      const ProgressFn& progress)
{
    GifExportOptions gif;
    gif.background = options.background;
    gif.transparent = !options.nonTransparent;
    // The common delay is taken as an absolute value, so an entry of -10 jiffies becomes 10. It
    // only takes effect when useCommonTiming is set.
    gif.commonTiming = std::llabs(options.sameTimingJiffies);
    gif.useCommonTiming = options.sameTiming;
    gif.optimize = options.optimizeGif;
    SafeFileWriter writer(options.path); // a target that cannot be written fails first
    const GifImage image = BuildAnimatedGif(document, gif, progress);
    // Commit comes only after SaveGif returns. If building or saving throws, Commit is never
    // reached.
    SaveGif(image, writer.Out());
    writer.Commit();
    return texts::kExportedGif;
}

std::string ExportSwfFile(const TKAniCur& document, const ExportOptions& options,
                          const ProgressFn& progress)
{
    SwfExportOptions swf;
    swf.background = options.background;
    swf.sameTiming = options.sameTiming;
    // The same absolute value as for GIF, stored in the SWF writer's unsigned 32-bit field.
    swf.sameTimingJiffies = static_cast<std::uint32_t>(std::llabs(options.sameTimingJiffies));
    SafeFileWriter writer(options.path);
    ExportSwf(document, swf, writer.Out(), progress);
    writer.Commit();
    return texts::kExportedSwf;
}

std::string ExportAviFile(const TKAniCur& document, const ExportOptions& options,
                          const ProgressFn& progress)
{
    AviExportOptions avi;
    avi.background = options.background;
    avi.sameTiming = options.sameTiming;
    // Unlike GIF and SWF, the AVI writer receives the signed value unchanged.
    avi.sameTimingJiffies = options.sameTimingJiffies;
    ExportAvi(document, avi, options.path, progress);
    return texts::kExportedAvi;
}

std::string ExportStrip(const TKAniCur& document, const ExportOptions& options,
                        const ProgressFn& progress)
{
    // One entry per step, counting up from 0: for 4 steps iota fills {0, 1, 2, 3}, so the strip
    // holds every step in order.
    std::vector<int> steps(static_cast<std::size_t>(document.StepCount()));
    std::iota(steps.begin(), steps.end(), 0);
    SafeFileWriter writer(options.path);
    const Bitmap32 strip =
        BuildBitmapStrip(document, options.background, steps, options.vertical, progress);
    // The 32-bit strip is converted to a Bitmap before BMP encoding, and the bytes go into the
    // pending file.
    writer.Out().WriteBytes(EncodeBmp(FromBitmap32(strip)));
    writer.Commit();
    return texts::kExportedStrip;
}

std::string ExportQbd(const TKAniCur& document, const ExportOptions& options,
                      const ProgressFn& progress)
{
    ExportDisassembly(document, options.path, options.background, progress, options.size);
    return texts::kExportedDisassembly;
}

std::string ExportXcursorFile(const TKAniCur& document, const ExportOptions& options,
                              const ProgressFn& progress)
{
    ExportXcursor(document, XcursorOptions{options.xcursorSizes}, options.path, progress);
    return texts::kExportedXcursor;
}

} // namespace

std::string ExportAnimation(const TKAniCur& document, const ExportOptions& options,
                            const ProgressFn& progress)
{
    // Returns before any file is opened, so nothing at the path is touched.
    if (document.FrameCount() == 0 || document.StepCount() == 0)
        return {};
    switch (options.format) {
    case ExportFormat::AnimatedGif:
        return ExportGif(document, options, progress);
    case ExportFormat::FlashSwf:
        return ExportSwfFile(document, options, progress);
    case ExportFormat::AviClip:
        return ExportAviFile(document, options, progress);
    case ExportFormat::BitmapStrip:
        return ExportStrip(document, options, progress);
    case ExportFormat::Disassembly:
        return ExportQbd(document, options, progress);
    case ExportFormat::Xcursor:
        return ExportXcursorFile(document, options, progress);
    }
    // Reached only for a format value that matches no enumerator, for example an ExportFormat cast
    // from 6.
    throw RangeError();
}

} // namespace quillaby
