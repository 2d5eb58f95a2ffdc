/*
 * Runs picture imports through the user's prompts: the file choice, the import dialog, the resize
 * question and progress. ImportPictureLike turns one picture into a frame shaped like an existing
 * one. Import Images works in three stages: AskPictureImports asks every question and prepares one
 * ImportModel per file; PictureImports::Cut renders the frames with a ProgressFn, as Job's work
 * does; AdoptPictureImports appends them to the document in one commit labelled "Import images". A
 * file that fails keeps the frames made before it: the failure travels in ImportedFrames and is
 * raised only after those frames are committed.
 */
#include "app/picture_import.h"

#include "app/document_commands.h"
#include "app/document_session.h"
#include "app/frame_commands.h"
#include "app/sizes_row.h"
#include "import/image_import.h"
#include "platform/errors.h"

namespace quillaby {

std::optional<ResizeAnswer> AskResizeQuestion(Prompts& prompts, ProgramOptions* options,
                                              int pictureWidth, int pictureHeight, int frameWidth,
                                              int frameHeight)
{
    // When the options say not to ask, Stretch is answered silently; with no options at all the
    // question is always asked.
    if (options && !options->askResizeMethod)
        return ResizeAnswer{ResizeOption::Stretch, false};
    const std::optional<ResizeAnswer> answer =
        prompts.AskResizeMethod(pictureWidth, pictureHeight, frameWidth, frameHeight);
    // Ticking "Don't ask me again" stores askResizeMethod as false; a cancelled question leaves
    // the setting alone.
    if (answer && options)
        options->askResizeMethod = !answer->dontAskAgain;
    return answer;
}

ImportCallbacks PromptCallbacks(Prompts& prompts, ProgramOptions* options)
{
    ImportCallbacks callbacks;
    // The callbacks capture the prompts by reference and must not be used after the prompts are
    // gone.
    callbacks.runDialog = [&prompts](ImportModel& model) { return prompts.RunImportDialog(model); };
    callbacks.askResize = [&prompts, options](int pw, int ph, int fw, int fh) {
        return AskResizeQuestion(prompts, options, pw, ph, fw, fh);
    };
    callbacks.progress = [&prompts](int done, int total) { prompts.Progress(done, total); };
    return callbacks;
}

std::optional<std::string> ChooseImportPicture(Prompts& prompts)
{
    const std::vector<std::string> chosen =
        prompts.ChooseFiles({texts::kImportDialogTitle, texts::kImportFilter, false});
    // An empty choice means the user cancelled; otherwise only the first chosen path is used.
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

std::unique_ptr<TKExIcon> ImportPictureLike(Prompts& prompts, ProgramOptions* options,
                                            const std::string& path, const TKExIconCursor& like)
{
    ImportModel model;
    // The source is prepared in the pixel format and height of the frame it will replace.
    PrepareImportSource(model, path, like.GetPixelFormat(), like.GetHeight());
    const ImportCallbacks callbacks = PromptCallbacks(prompts, options);
    if (!callbacks.runDialog(model))
        return nullptr;
    // Asked afresh for every picture: only the Program Options keep "Don't ask me again".
    ResizeSetting resize;
    auto frame = BuildImportedFrame(model, like.Image().Width, like.GetHeight(), resize, callbacks);
    // The picture takes the place of the frame's: it keeps the frame's hotspot.
    if (frame)
        frame->SetEveryHotspot(like.ImageHotspot(like.ImageIndex()),
                               like.SizeOf(like.ImageIndex()));
    return frame;
}

PictureImports::PictureImports() = default;
PictureImports::PictureImports(PictureImports&&) noexcept = default;
PictureImports& PictureImports::operator=(PictureImports&&) noexcept = default;
PictureImports::~PictureImports() = default;

int PictureImports::FrameCount() const
{
    // The sum of the frames every model will give; Cut uses it as the total for its progress.
    int count = 0;
    for (const Item& item : m_items)
        count += item.model->ImportedFrameCount();
    return count;
}

ImportedFrames PictureImports::Cut(const ProgressFn& progress)
{
    ImportedFrames made;
    // A failure met while asking, in AskPictureImports, is carried over so it is still raised
    // after the frames are adopted.
    made.failure = m_failure;
    const int total = FrameCount();
    int done = 0;
    for (Item& item : m_items) {
        const int before = done;
        // Maps one item's progress onto the whole: after a first item of 5 frames, step 2 of the
        // second item reports 7 of the total; the item's own total is ignored.
        const ProgressFn step = [&progress, before, total](int itemDone, int) {
            if (progress)
                progress(before + itemDone, total);
        };
        try {
            for (auto& frame :
                 CutImportedFrames(*item.model, m_frameWidth, m_frameHeight, item.option, step))
                made.frames.push_back(m_sizes.empty() ? std::move(frame)
                                                      : WithEverySize(*frame, m_sizes));
        }
        catch (const Cancelled&) {
            // A cancellation is passed on at once and keeps nothing, unlike other failures.
            throw;
        }
        catch (const std::exception&) {
            // As a file that cannot be read: the frames made before it are kept.
            made.failure = std::current_exception();
            // The items after the failing one are not cut.
            break;
        }
        done += item.model->ImportedFrameCount();
        // Each model is released as soon as it is cut, and the list is cleared at the end, so a
        // second Cut returns no frames.
        item.model.reset();
    }
    m_items.clear();
    return made;
}

PictureImports AskPictureImports(DocumentSession& session, Prompts& prompts)
{
    PictureImports imports;
    const std::vector<std::string> chosen =
        prompts.ChooseFiles({texts::kImportDialogTitle, texts::kImportFilter, true});
    if (chosen.empty())
        return imports;
    const TKAniCur& document = session.Document();
    if (document.FrameCount() == 0 || document.StepCount() == 0)
        throw Error(texts::kNoFrameFound);
    // The first step's frame, at the chosen size, fixes the width, height and pixel format of
    // every imported frame.
    const std::unique_ptr<TKExIcon> shown = session.ChosenFrame(0);
    const TKExIcon& first = *shown;
    imports.m_frameWidth = first.GetWidth();
    imports.m_frameHeight = first.GetHeight();
    const ImportCallbacks callbacks = session.Callbacks();
    // The chosen paths are walked from last to first, and items are added in that order.
    for (auto path = chosen.rbegin(); path != chosen.rend(); ++path) {
        auto model = std::make_unique<ImportModel>();
        try {
            PrepareImportSource(*model, *path, first.GetPixelFormat(), first.GetHeight());
        }
        catch (const Cancelled&) {
            throw;
        }
        catch (const std::exception&) {
            // A file that cannot be prepared ends the asking; its failure is stored and the files
            // prepared before it are still imported.
            imports.m_failure = std::current_exception();
            break;
        }
        model->OfferEveryFrame();
        // Cancelling the dialog ends the asking while keeping the earlier files; with no dialog
        // callback the dialog is skipped.
        if (callbacks.runDialog && !callbacks.runDialog(*model))
            break;
        const std::optional<ResizeOption> option = ChooseImportResize(
            *model, imports.m_frameWidth, imports.m_frameHeight, session.resize, callbacks);
        // No resize answer ends the asking the same way.
        if (!option)
            break;
        // One frame needs only the rendered picture: a large source is let go of now.
        if (!model->everyFrame)
            model->ReleaseSource();
        imports.m_items.push_back({std::move(model), *option});
    }
    const std::vector<ImageSize> sizes = document.Sizes();
    // Asked only when there is something to import and the document has more than one size;
    // `others` lists every size except the frames' own, separated by commas.
    if (!imports.m_items.empty() && sizes.size() > 1) {
        const ImageSize own{imports.m_frameWidth, imports.m_frameHeight};
        std::string others;
        for (const ImageSize& size : sizes)
            if (!(size == own))
                others += (others.empty() ? "" : ", ") + SizeName(size);
        if (prompts.Confirm(
                Format(texts::kRenderImportedSizes, others.c_str(), SizeName(own).c_str()),
                ConfirmButtons::YesNo))
            imports.m_sizes = sizes;
    }
    return imports;
}

bool AdoptPictureImports(DocumentSession& session, ImportedFrames imported)
{
    bool committed = false;
    if (!imported.frames.empty()) {
        // The document is rebuilt from every existing step's frame followed by the imported ones,
        // committed as a whole.
        std::vector<std::unique_ptr<TKExIcon>> frames = session.StepFrames();
        for (auto& frame : imported.frames) {
            // Each imported frame gets a hotspot from the session before it joins the list.
            session.GiveTypedHotspot(*frame);
            frames.push_back(std::move(frame));
        }
        session.CommitDocument(std::move(frames), "Import images");
        committed = true;
    }
    // The failure is raised only after the commit, so the frames made before it stay in the
    // document.
    if (imported.failure)
        std::rethrow_exception(imported.failure);
    // True when the document changed, even if a failure was raised instead of returning.
    return committed;
}

} // namespace quillaby
