#include "app/document_commands.h"

#include "imaging/document_rebuild.h"
#include "import/image_import.h"
#include "import/import_model.h"
#include "platform/file_names.h"

namespace quillaby {
namespace {

ProgressFn ProgressOf(DocumentSession& session)
{
    return session.Callbacks().progress;
}

void CheckStep(int count, int step)
{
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
    return "Operation";
}

std::unique_ptr<TKAniCur> ColorDepthChanged(const TKAniCur& document,
                                            const DocumentProperties& properties,
                                            const ColorDepthOptions& options,
                                            const ProgressFn& progress)
{
    return ChangeDocumentColorDepth(document, properties, options,
                                    FindUnusedDocumentColor(document), progress);
}

std::unique_ptr<TKAniCur> CursorSizeChanged(const TKAniCur& document,
                                            const DocumentProperties& properties,
                                            const FrameSizeOptions& options,
                                            const ProgressFn& progress)
{
    return ChangeDocumentSize(document, properties, options, FindUnusedDocumentColor(document),
                              progress);
}

std::unique_ptr<TKAniCur> OperationApplied(const TKAniCur& document,
                                           const DocumentProperties& properties,
                                           const OperationOptions& options,
                                           const ProgressFn& progress)
{
    std::set<int> steps = options.steps;
    if (steps.empty())
        for (int s = 0; s < document.StepCount(); ++s)
            steps.insert(s);
    for (int step : steps)
        CheckStep(document.StepCount(), step);
    auto changed = ApplyFrameOperation(document, properties, steps, options.kind, options.frame,
                                       FindUnusedDocumentColor(document), progress);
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
        const auto changed =
            CursorSizeChanged(session.Document(), session.editing.Properties(), options, progress);
        session.ChangeDocument(*changed, texts::kModifyCursorSize);
    });
}

void ApplyOperation(DocumentSession& session, const OperationOptions& options)
{
    // Steps are checked before any progress shows.
    for (int step : options.steps)
        CheckStep(session, step);
    WithProgress(session, [&](const ProgressFn& progress) {
        const auto changed =
            OperationApplied(session.Document(), session.editing.Properties(), options, progress);
        session.ChangeDocument(*changed, OperationLabel(options.kind));
    });
}

void AppendPicture(DocumentSession& session, const ImportPictureOptions& options)
{
    const TKExIcon& first = session.Document().StepFrame(0);
    ImportModel model;
    PrepareImportSource(model, options.path, first.GetPixelFormat(), first.GetHeight());
    if (options.index) {
        if (*options.index < 0 || *options.index >= model.SourceFrameCount())
            throw InvalidChoice(options.path + " has " + std::to_string(model.SourceFrameCount()) +
                                " images, no " + std::to_string(*options.index));
        model.SelectEntry(*options.index);
        model.SelectAll();
    }
    ResizeSetting resize{false, options.method};
    auto frame = BuildImportedFrame(model, first.GetWidth(), first.GetHeight(), resize, {});
    session.GiveTypedHotspot(*frame);
    auto frames = session.StepFrames();
    frames.push_back(std::move(frame));
    session.CommitDocument(std::move(frames), texts::kImportPicture);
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
    if (!ExportFrameImage(session.Document().StepFrame(step), settings, path))
        throw InvalidChoice(FileNameOf(path) + " is not a picture format a frame can be "
                                               "exported to");
}

} // namespace quillaby
