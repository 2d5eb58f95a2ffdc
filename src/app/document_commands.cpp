/*
 * Carries out the document commands on a DocumentSession: color depth, cursor size, frame
 * operations, picture import, adding and removing sizes, and exports. The …Changed and
 * OperationApplied functions build a new document from a const one. The session functions wrap
 * them in WithProgress and commit the result with ChangeDocument under a label, or they edit a
 * copy of the step frames and commit it with CommitDocument. Steps are checked by CheckStep and
 * sizes by RequireSize, which raise InvalidChoice naming the choice and what was valid. Each
 * rebuild is given a color the document does not use as its transparent key.
 */
#include "app/document_commands.h"

#include "imaging/document_rebuild.h"
#include "imaging/frame_access.h"
#include "imaging/frame_resize.h"
#include "import/image_import.h"
#include "import/import_model.h"
#include "platform/file_names.h"

#include <algorithm>

namespace quillaby {
namespace {

ProgressFn ProgressOf(DocumentSession& session)
{
    return session.Callbacks().progress;
}

void CheckStep(int count, int step)
{
    // Valid steps run from 0 to count-1. With 3 steps, step 3 raises "step 3 is out of range: the
    // cursor has 3 steps".
    if (step < 0 || step >= count)
        throw InvalidChoice("step " + std::to_string(step) + " is out of range: the cursor has " +
                            std::to_string(count) + " steps");
}

void CheckStep(const DocumentSession& session, int step)
{
    CheckStep(session.Document().StepCount(), step);
}

// Progress ends even when the work failed, so no bar is left standing.
template <typename Work> void WithProgress(DocumentSession& session, Work&& work)
{
    // progress may be empty, so each call to it is checked first.
    const ProgressFn progress = ProgressOf(session);
    try {
        work(progress);
    }
    catch (...) {
        if (progress)
            progress(0, 0);
        throw;
    }
    if (progress)
        progress(0, 0);
}

} // namespace

std::string OperationLabel(FrameOperationKind kind)
{
    switch (kind) {
    case FrameOperationKind::HorizontalFlip:
        return "Horizontal flip";
    case FrameOperationKind::VerticalFlip:
        return "Vertical flip";
    case FrameOperationKind::RotateLeft:
        return "Rotate left";
    case FrameOperationKind::RotateRight:
        return "Rotate right";
    case FrameOperationKind::Rotate:
        return "Rotate";
    case FrameOperationKind::Merge:
        return "Merge with image";
    }
    // Reached only for a value outside the listed kinds.
    return "Operation";
}

std::unique_ptr<TKAniCur> ColorDepthChanged(const TKAniCur& document,
                                            const DocumentProperties& properties,
                                            const ColorDepthOptions& options,
                                            const ProgressFn& progress)
{
    // The unused color comes from the input document, so the rebuild's key matches no color
    // already in it.
    return ChangeDocumentColorDepth(document, properties, options,
                                    FindUnusedDocumentColor(document), progress);
}

std::unique_ptr<TKAniCur> CursorSizeChanged(const TKAniCur& document,
                                            const DocumentProperties& properties,
                                            const FrameSizeOptions& options,
                                            const ProgressFn& progress,
                                            std::optional<ImageSize> reference)
{
    return ChangeDocumentSize(document, properties, options, FindUnusedDocumentColor(document),
                              progress, reference);
}

std::unique_ptr<TKAniCur> OperationApplied(const TKAniCur& document,
                                           const DocumentProperties& properties,
                                           const OperationOptions& options,
                                           const ProgressFn& progress)
{
    std::set<int> steps = options.steps;
    // An empty set means every step: with 4 steps, {0,1,2,3}.
    if (steps.empty())
        for (int s = 0; s < document.StepCount(); ++s)
            steps.insert(s);
    for (int step : steps)
        CheckStep(document.StepCount(), step);
    auto changed = ApplyFrameOperation(document, properties, steps, options.kind, options.frame,
                                       FindUnusedDocumentColor(document), progress);
    // A null result is reported as a missing merge picture.
    if (!changed)
        throw InvalidChoice("there is no picture to merge with");
    return changed;
}

void ChangeColorDepth(DocumentSession& session, const ColorDepthOptions& options)
{
    WithProgress(session, [&](const ProgressFn& progress) {
        const auto changed =
            ColorDepthChanged(session.Document(), session.editing.Properties(), options, progress);
        session.ChangeDocument(*changed, texts::kModifyColorDepth);
    });
}

void ChangeCursorSize(DocumentSession& session, const FrameSizeOptions& options)
{
    WithProgress(session, [&](const ProgressFn& progress) {
        const auto changed = CursorSizeChanged(session.Document(), session.editing.Properties(),
                                               options, progress, session.ChosenSize());
        session.ChangeDocument(*changed, texts::kModifyCursorSize);
    });
}

void ApplyOperation(DocumentSession& session, const OperationOptions& options)
{
    // Steps are checked before any progress shows.
    for (int step : options.steps)
        CheckStep(session, step);
    // OperationApplied checks again and fills an empty step set, because callers may reach it
    // without the session.
    WithProgress(session, [&](const ProgressFn& progress) {
        const auto changed =
            OperationApplied(session.Document(), session.editing.Properties(), options, progress);
        session.ChangeDocument(*changed, OperationLabel(options.kind));
    });
}

void AppendPicture(DocumentSession& session, const ImportPictureOptions& options)
{
    // Step 0's frame sets the pixel format, width and height of the import, so the new step
    // matches the first one.
    const TKExIcon& first = session.Document().StepFrame(0);
    ImportModel model;
    PrepareImportSource(model, options.path, first.GetPixelFormat(), first.GetHeight());
    if (options.index) {
        // With a 3-image source, only indexes 0 to 2 pass.
        if (*options.index < 0 || *options.index >= model.SourceFrameCount())
            throw InvalidChoice(options.path + " has " + std::to_string(model.SourceFrameCount()) +
                                " images, no " + std::to_string(*options.index));
        model.SelectEntry(*options.index);
        model.SelectAll();
    }
    ResizeSetting resize{false, options.method};
    auto frame = BuildImportedFrame(model, first.GetWidth(), first.GetHeight(), resize, {});
    // The new frame takes the hotspot typed in the session.
    session.GiveTypedHotspot(*frame);
    // The frames are edited as a copy; the session's document is unchanged until CommitDocument.
    auto frames = session.StepFrames();
    frames.push_back(std::move(frame));
    session.CommitDocument(std::move(frames), texts::kImportPicture);
}

std::string SizeName(ImageSize size)
{
    // A width of 32 and a height of 24 give "32x24".
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

namespace {

std::string SizesText(const TKAniCur& document)
{
    std::string text;
    // The sizes are joined with ", ", for example "16x16, 32x32".
    for (const ImageSize& size : document.Sizes())
        text += (text.empty() ? "" : ", ") + SizeName(size);
    return text;
}

// The smallest image at least as large both ways, else the largest.
int SourceImage(const TKExIconCursor& frame, ImageSize size)
{
    const auto area = [&](int i) {
        return static_cast<long>(frame.SizeOf(i).width) * frame.SizeOf(i).height;
    };
    int larger = -1, largest = 0;
    for (int i = 0; i < frame.ImageCount(); ++i) {
        const ImageSize s = frame.SizeOf(i);
        // The smallest covering image wins. Given images of 16x16, 48x48 and 64x64, a request for
        // 32x32 picks 48x48. A request for 128x128 is covered by none, so 64x64, the largest, is
        // picked. Strict comparisons keep the earliest index on equal areas, and a frame with no
        // images yields 0.
        if (s.width >= size.width && s.height >= size.height &&
            (larger < 0 || area(i) < area(larger)))
            larger = i;
        if (area(i) > area(largest))
            largest = i;
    }
    return larger >= 0 ? larger : largest;
}

} // namespace

void RequireSize(const TKAniCur& document, ImageSize size)
{
    const auto sizes = document.Sizes();
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
        throw InvalidChoice("the cursor holds no " + SizeName(size) +
                            " image (its sizes: " + SizesText(document) + ")");
}

void AddSize(DocumentSession& session, ImageSize size)
{
    // Each side must be 1 to 256; 0x16 and 300x300 are both refused.
    if (size.width < 1 || size.height < 1 || size.width > 256 || size.height > 256)
        throw InvalidChoice("a size is 1 to 256 pixels a side, not " + SizeName(size));
    auto frames = session.StepFrames();
    // One key is shared by every frame that gets the new size.
    const TColor key = FindUnusedDocumentColor(session.Document());
    bool added = false;
    for (auto& frame : frames) {
        // Frames that already hold the size are skipped; if every frame is skipped, the command
        // fails below.
        if (frame->FindImage(size) >= 0)
            continue;
        const int source = SourceImage(*frame, size);
        auto one = ImageOf(*frame, source);
        one->TransparentColor = key;
        const auto made = ResizeFrameTo(*one, size, ResizeOption::Stretch);
        frame->AddImage(made->Images()[static_cast<std::size_t>(made->ImageIndex())]);
        // The new image's hotspot is the source image's hotspot, scaled from the source size to
        // the new size.
        frame->SetImageHotspot(frame->ImageCount() - 1, ScaledHotspot(frame->ImageHotspot(source),
                                                                      frame->SizeOf(source), size));
        added = true;
    }
    if (!added)
        throw Error("the cursor holds " + SizeName(size) + " already");
    session.CommitDocument(std::move(frames), "Add size");
}

void RemoveSize(DocumentSession& session, ImageSize size)
{
    // A size that no frame holds fails first, with the list of the sizes there are.
    RequireSize(session.Document(), size);
    auto frames = session.StepFrames();
    for (std::size_t step = 0; step < frames.size(); ++step) {
        TKExIcon& frame = *frames[step];
        const int index = frame.FindImage(size);
        if (index < 0)
            continue;
        // A frame would be left with no image. The throw lands mid-loop on the copy, so sizes
        // already removed from earlier steps are never committed.
        if (frame.ImageCount() == 1)
            throw Error(session.Document().Sizes().size() == 1
                            ? "the cursor's last size cannot be removed"
                            : "step " + std::to_string(step) + " holds no other size than " +
                                  SizeName(size));
        frame.RemoveImage(index);
    }
    session.CommitDocument(std::move(frames), "Remove size");
}

std::unique_ptr<TKAniCur> DocumentAtSize(const TKAniCur& document, ImageSize size)
{
    // A theme's cursor lists its 32-pixel image under 24: asked for 24, that is the one.
    const auto listedAs = [&](const TKExIconCursor& frame) {
        // Only square sizes can match a nominal size; for any other size the loop condition fails
        // at once and -1 comes back. Images whose NominalSize is 0 never match.
        for (int i = 0; size.width == size.height && i < frame.ImageCount(); ++i)
            if (frame.NominalSizeOf(i) == static_cast<std::uint32_t>(size.width) &&
                frame.Images()[static_cast<std::size_t>(i)]->NominalSize != 0)
                return i;
        return -1;
    };
    const auto sizes = document.Sizes();
    // Nominal mode applies only when no image has the exact size and some frame lists the size as
    // nominal; otherwise RequireSize refuses a size that is absent.
    const bool nominal = std::find(sizes.begin(), sizes.end(), size) == sizes.end() &&
                         std::any_of(document.Frames.begin(), document.Frames.end(),
                                     [&](const auto& frame) { return listedAs(*frame) >= 0; });
    if (!nominal)
        RequireSize(document, size);
    auto result = std::make_unique<TKAniCur>();
    result->Title = document.Title;
    result->Author = document.Author;
    for (int step = 0; step < document.StepCount(); ++step) {
        const TKExIcon& frame = document.StepFrame(step);
        // In nominal mode, a frame with no listed image falls back to NearestImage.
        const int listed = nominal ? listedAs(frame) : -1;
        auto one = ImageOf(frame, listed >= 0 ? listed : frame.NearestImage(size));
        // Each step, including repeats of one frame, becomes a frame of its own with that step's
        // rate.
        one->Rate = document.StepRate(step);
        result->AddFrame(std::move(one));
    }
    result->Pack(std::nullopt);
    return result;
}

std::string ExportDocument(const DocumentSession& session, const ExportOptions& options,
                           const ProgressFn& progress)
{
    return ExportAnimation(session.Document(), options, progress);
}

void ExportStep(const DocumentSession& session, int step, const EditedFrameSettings& settings,
                const std::string& path)
{
    CheckStep(session, step);
    // A false result from ExportFrameImage is reported as an unsupported format.
    if (!ExportFrameImage(session.Document().StepFrame(step), settings, path))
        throw InvalidChoice(FileNameOf(path) + " is not a picture format a frame can be "
                                               "exported to");
}

} // namespace quillaby
