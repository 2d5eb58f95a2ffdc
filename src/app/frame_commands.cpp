/*
 * Frame commands of the animation list: adding, editing, drawing, removing, merging, moving,
 * reversing, timing, importing and exporting steps. Each takes copies of every step's frame from
 * StepFrames, changes that list and hands it whole to CommitDocument, which builds a new document
 * and records one undo step; frames are never changed inside the document. Editing and drawing run
 * through WalkFrames, which shows one step at a time and commits after each window, so a walk with
 * Next and Previous leaves one undo step per committed frame. Frames given to the edit windows and
 * taken back from them pass through ThroughEncoding, so they share nothing with the document.
 */
#include "app/frame_commands.h"

#include "app/command_boundary.h"
#include "app/document_commands.h"
#include "app/frame_drawing.h"
#include "app/operation_commands.h"
#include "app/picture_import.h"
#include "app/sizes_row.h"
#include "imaging/drawing/canvas_frame.h"

#include "document/saved_document.h"
#include "imaging/frame_access.h"
#include "imaging/median_cut.h"
#include "import/image_import.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillaby {

namespace {

using Frames = std::vector<std::unique_ptr<TKExIcon>>;

// A result saying the document changed, with the selection to show afterwards when one is given.
FrameCommandResult Committed(std::optional<StepSelection> selection = std::nullopt)
{
    return {true, std::move(selection)};
}

// A new frame read back from the frame's icon-file encoding: what the edit dialog works on
// and what it gives back, so nothing is shared with the document.
std::unique_ptr<TKExIcon> ThroughEncoding(const TKExIconCursor& frame)
{
    TKExIcon copy;
    copy.Assign(frame);
    // Written as a cursor, so every image's hotspot comes back with it.
    copy.HotspotX = frame.HotspotX;
    copy.HotspotY = frame.HotspotY;
    copy.CursorMode = true;
    // Writing into a memory stream and reading back from position 0 gives a frame that owns images
    // of its own.
    MemoryStream stream;
    copy.SaveToStream(stream);
    stream.SetPosition(0);
    auto result = std::make_unique<TKExIcon>();
    result->LoadFrameFromStream(stream);
    result->CursorMode = true;
    return result;
}

ImageChoice ChosenImages(const DocumentSession& session)
{
    // The session is captured by reference, so the returned choice must not outlive it.
    return [&session](const TKExIconCursor& frame) { return session.ChosenImage(frame); };
}

int FirstSelected(const StepSelection& selection)
{
    // The selection's first element. Callers check for an empty selection first, since
    // dereferencing begin() of an empty one is undefined.
    return *selection.begin();
}

void AppendImageCopies(Frames& frames, TKExIcon& source, int count);

// A frame made from another takes its hotspot, scaled to each of its sizes.
void TakeHotspot(TKExIcon& frame, const TKExIconCursor& model)
{
    // The reference is the model's first image: its hotspot, given at that image's size, is scaled
    // to each size of the frame.
    frame.SetEveryHotspot(model.ImageHotspot(0), model.SizeOf(0));
}

// A frame that shows nothing: step 0's picture filled with its own bottom-right colour, which
// is also the key; one image for each of its sizes.
std::unique_ptr<TKExIcon> BlankImage(const TKExIcon& model)
{
    Bitmap drawn;
    model.AssignTo(drawn);
    // The bottom-right pixel decides both fill and key. On a 32x32 picture it is pixel (31, 31).
    const TColor fill = drawn.Pixel(drawn.Width() - 1, drawn.Height() - 1);
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x)
            drawn.SetPixel(x, y, fill);
    drawn.SetTransparent(true);
    drawn.SetTransparentColor(fill);
    // The frame takes the model's pixel format. Its key is set to the same colour the picture is
    // keyed with before it takes the picture.
    auto frame = NewFrame(drawn.Width(), drawn.Height(), model.GetPixelFormat());
    frame->TransparentColor = fill;
    frame->CursorMode = true;
    frame->FromGraphic(drawn);
    // The blank step lasts as long as the model's step.
    frame->Rate = model.Rate;
    TakeHotspot(*frame, model);
    return frame;
}

std::unique_ptr<TKExIcon> BlankFrame(const TKExIcon& model)
{
    return ForEachImage(model, BlankImage);
}

// Copies of the step keyed with a colour it does not show, so its transparency survives; each
// of its sizes is copied on its own.
void AppendCopies(Frames& frames, TKExIcon& frame, int count)
{
    // One list per copy, each collecting one image per size of the frame. With 2 sizes and a count
    // of 3, three lists of 2 images are joined into 3 new frames. `frame` may be an element of
    // `frames`: push_back moves only the pointers, so the reference stays valid.
    std::vector<Frames> copies(static_cast<std::size_t>(count));
    for (int image = 0; image < frame.ImageCount(); ++image) {
        const auto one = ImageOf(frame, image);
        Frames made;
        AppendImageCopies(made, *one, count);
        for (int i = 0; i < count; ++i)
            copies[static_cast<std::size_t>(i)].push_back(
                std::move(made[static_cast<std::size_t>(i)]));
    }
    for (Frames& images : copies)
        frames.push_back(JoinImages(std::move(images)));
}

void AppendImageCopies(Frames& frames, TKExIcon& source, int count)
{
    // `source` is a per-image copy and is changed here. It is drawn with fuchsia as its key, and
    // the key then becomes a colour that FindUnusedColor finds absent from that drawing.
    source.TransparentColor = clFuchsia;
    Bitmap drawn;
    source.AssignTo(drawn);
    source.TransparentColor = FindUnusedColor(drawn);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TKExIcon> copy;
        // 32-bit images go through ARGB so their alpha carries over. Other formats are drawn again
        // as a bitmap keyed with the unused colour.
        if (source.GetPixelFormat() == pf32bit) {
            Bitmap32 argb;
            source.ToBitmap32(argb);
            copy = NewFrame(argb.Width(), argb.Height(), pf32bit);
            copy->FromBitmap32(argb);
        } else {
            Bitmap keyed;
            source.AssignTo(keyed);
            copy = NewFrame(keyed.Width(), keyed.Height(), source.GetPixelFormat());
            copy->TransparentColor = source.TransparentColor;
            copy->FromGraphic(keyed);
        }
        copy->CursorMode = true;
        copy->Rate = source.Rate;
        TakeHotspot(*copy, source);
        frames.push_back(std::move(copy));
    }
}

// The same sizes, in any order.
bool SameSizes(std::vector<ImageSize> a, std::vector<ImageSize> b)
{
    // Sorted by width, then height. Both lists are taken by value, so the caller's lists are
    // untouched. Duplicates count: {a, a, b} differs from {a, b}.
    const auto order = [](ImageSize x, ImageSize y) {
        return std::pair(x.width, x.height) < std::pair(y.width, y.height);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a == b;
}

// A decimal whole number as typed; nothing for any other text.
std::optional<std::int64_t> WholeNumber(const std::string& text)
{
    // Any value in the 32-bit signed range is accepted, negatives included.
    return ParseInteger(text, std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max());
}

// The hotspot of the image the pixel editor draws on.
drawing::Point DrawnHotspot(const TKExIconCursor& frame)
{
    // The current image is the one the working frame was set to, the chosen size's.
    const Hotspot hotspot = frame.ImageHotspot(frame.ImageIndex());
    return {hotspot.x, hotspot.y};
}

// The step's frame as the frame windows work on it: read back through its encoding, with the
// chosen size's image current.
std::unique_ptr<TKExIcon> WorkingFrame(const DocumentSession& session, int step)
{
    auto frame = ThroughEncoding(session.Document().StepFrame(step));
    frame->SetImageIndex(session.ChosenImage(*frame));
    return frame;
}

// "Editing frame 2 of 5", and the size edited when the frame holds several.
std::string Caption(const TKExIconCursor& frame, int index, int steps)
{
    // Steps are shown counting from 1.
    std::string caption = Format(texts::kEditingCaption, index + 1, steps);
    if (frame.ImageCount() > 1)
        caption += " (" + SizeName(frame.SizeOf(frame.ImageIndex())) + ")";
    return caption;
}

// The edited frame as it is committed: when its current image changed and it holds other
// sizes, the offer to render them again from it comes first.
std::unique_ptr<TKExIcon> Edited(Prompts& prompts, const TKExIconCursor& before,
                                 const TKExIconCursor& after)
{
    auto frame = CopyFrame(after);
    const int image = after.ImageIndex();
    // The offer to render the other sizes again is made only when the edited image exists in the
    // frame before and its written bytes changed.
    if (image < before.ImageCount() &&
        !SameWrittenBytes(*before.Images()[static_cast<std::size_t>(image)],
                          *after.Images()[static_cast<std::size_t>(image)]))
        OfferToRerenderSizes(prompts, *frame, image);
    // The result is encoded and read back again, so the committed frame shares nothing with the
    // editor.
    return ThroughEncoding(*frame);
}

// A hotspot the pixel editor moved is the hotspot of the image it drew on: given on a first
// image, as the Properties page gives it; on another size, for every image of that size.
void CommitEdited(DocumentSession& session, Frames frames, const std::string& label,
                  const std::optional<drawing::Point>& moved, const TKExIconCursor& drawn)
{
    if (!moved) {
        session.CommitDocument(std::move(frames), label);
        return;
    }
    // On a first image the hotspot is passed as the Properties page gives it, and CommitDocument
    // scales it to the other sizes.
    if (drawn.ImageIndex() == 0) {
        session.CommitDocument(std::move(frames), label, moved->x, moved->y);
        return;
    }
    // Coordinates are clamped into the 16-bit hotspot range: -3 becomes 0 and 70000 becomes 65535.
    const auto side = [](int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF)); };
    session.CommitDocument(std::move(frames), label, Hotspot{side(moved->x), side(moved->y)},
                           drawn.SizeOf(drawn.ImageIndex()));
}

// Next and Previous of the frame windows: false when the walk through the steps ends there.
bool MoveToStep(EditFrameResult closed, int steps, int& index)
{
    // With 5 steps, Next on index 4 or Previous on index 0 returns false and ends the walk.
    if (closed == EditFrameResult::Next && index < steps - 1)
        ++index;
    else if (closed == EditFrameResult::Previous && index > 0)
        --index;
    else
        return false;
    return true;
}

// Next and Previous move on from the frame shown until a window is cancelled or closed, or the
// walk would run off either end; `show` shows one frame and commits what changed there.
template <typename ShowFrame>
FrameCommandResult WalkFrames(DocumentSession& session, const StepSelection& selection,
                              ShowFrame show)
{
    // The walk starts at the first selected step.
    if (selection.empty())
        throw Refusal(texts::kSelectFrameToEdit);
    FrameCommandResult result;
    int index = FirstSelected(selection);
    for (;;) {
        // The step count is read again every round, after the last commit.
        const int steps = session.Document().StepCount();
        // A start outside the steps ends the walk with an empty result.
        if (index < 0 || index >= steps)
            break;
        const EditFrameResult closed = show(index, steps, result);
        if (closed == EditFrameResult::Cancel || !MoveToStep(closed, steps, index))
            break;
        // The selection follows the step moved to, whether or not a change was committed there.
        result.selection = StepSelection{index};
    }
    return result;
}

} // namespace

StepSelection RestoredSelection(const StepSelection& before, int stepCount)
{
    // The first selected step, kept within the steps: {7} with 5 steps gives {4}. An empty
    // selection or no steps gives an empty one.
    if (before.empty() || stepCount <= 0)
        return {};
    return {std::min(FirstSelected(before), stepCount - 1)};
}

FrameCommandResult AddFrames(DocumentSession& session, Prompts& prompts, FrameEditor& editor)
{
    Frames frames = session.StepFrames();
    // With no steps there is nothing to model new frames on, so nothing is asked.
    if (frames.empty())
        return {};
    const std::optional<AddFramesChoice> choice =
        prompts.AskAddFrames(static_cast<int>(frames.size()));
    if (!choice)
        return {};
    const int last = static_cast<int>(frames.size()) - 1;
    switch (choice->kind) {
    case AddFramesChoice::Kind::Blank:
        // Counts are clamped to 1..100, and blanks are modelled on step 0. Later blanks read the
        // same heap object even as the list grows.
        for (int i = 0; i < std::clamp(choice->blankCount, 1, 100); ++i)
            frames.push_back(BlankFrame(*frames[0]));
        break;
    case AddFramesChoice::Kind::Copy:
        AppendCopies(frames, *frames[std::clamp(choice->copyStep, 0, last)],
                     std::clamp(choice->copyCount, 1, 100));
        break;
    case AddFramesChoice::Kind::Clipboard: {
        // The chosen step is the template: the picture takes its size, format and length.
        const TKExIcon& model = *frames[std::clamp(choice->copyStep, 0, last)];
        // The copy has the chosen size's image current, so the paste lands on that size.
        auto working = CopyFrame(model);
        working->SetImageIndex(session.ChosenImage(*working));
        editor.SetFrame(*working);
        editor.settings.includeAlpha = choice->pasteAlpha;
        if (!editor.Paste())
            return {};
        auto pasted = Edited(prompts, *working, editor.Frame());
        // The pasted frame takes the template's length and hotspot, not what the editor gave back.
        pasted->Rate = model.Rate;
        TakeHotspot(*pasted, model);
        frames.push_back(std::move(pasted));
        break;
    }
    }
    // All added frames make one undo step.
    session.CommitDocument(std::move(frames), "Add frames");
    return Committed();
}

FrameCommandResult EditFrames(DocumentSession& session, Prompts& prompts, ProgramOptions& options,
                              const StepSelection& selection)
{
    return WalkFrames(session, selection, [&](int index, int steps, FrameCommandResult& result) {
        // Each step gets a new editor, so no settings or state carry over from the step before.
        FrameEditor editor(prompts, options);
        const auto working = WorkingFrame(session, index);
        editor.SetFrame(*working);
        editor.timing = static_cast<int>(session.Document().StepRate(index));
        // The drawing context uses the document as it stands after earlier commits of this walk.
        editor.drawingContext = std::make_shared<const DrawingContext>(DrawingContextOf(
            session.Document(), index, DrawnHotspot(editor.Frame()), ChosenImages(session)));
        // The two flags tell the window whether Next and Previous may move on.
        const EditFrameView view{Caption(*working, index, steps), index<steps - 1, index> 0};
        const EditFrameResult closed = prompts.RunEditFrame(editor, view);
        if (closed == EditFrameResult::Cancel)
            return closed;
        // The list is taken again after the window has closed. Any close other than Cancel
        // commits, even without a change.
        Frames frames = session.StepFrames();
        auto edited = Edited(prompts, *working, editor.Frame());
        // A negative timing is stored as 0.
        edited->Rate = static_cast<std::uint32_t>(std::max(editor.timing, 0));
        frames[static_cast<std::size_t>(index)] = std::move(edited);
        CommitEdited(session, std::move(frames), "Edit frame", editor.movedHotspot, editor.Frame());
        result = Committed(StepSelection{index});
        return closed;
    });
}

FrameCommandResult DrawFrames(DocumentSession& session, Prompts& prompts, ProgramOptions& options,
                              const StepSelection& selection)
{
    return WalkFrames(session, selection, [&](int index, int steps, FrameCommandResult& result) {
        const auto frame = WorkingFrame(session, index);
        const drawing::Point hotspot = DrawnHotspot(*frame);
        DrawFrameRequest request{
            drawing::PixelEditor(drawing::CanvasFromFrame(*frame), hotspot),
            {Caption(*frame, index, steps), index<steps - 1, index> 0},
            DrawingContextOf(session.Document(), index, hotspot, ChosenImages(session)),
            &options};
        const EditFrameResult closed = prompts.RunDrawFrame(request);
        // Cancelling, or closing without a change, leaves the history alone.
        if (closed == EditFrameResult::Cancel || !request.editor.Modified())
            return closed;
        Frames frames = session.StepFrames();
        auto drawn = CopyFrame(*frame);
        drawing::StoreCanvasInFrame(request.editor.Result(), *drawn);
        auto edited = Edited(prompts, *frame, *drawn);
        // Drawing keeps the step's own length.
        edited->Rate = session.Document().StepRate(index);
        frames[static_cast<std::size_t>(index)] = std::move(edited);
        const drawing::Point moved = request.editor.Hotspot();
        // The hotspot is passed only when the editor moved it, so a drawing alone leaves the
        // hotspots to CommitDocument's usual handling.
        CommitEdited(session, std::move(frames), texts::kDrawFrameLabel,
                     moved != hotspot ? std::optional(moved) : std::nullopt, *frame);
        result = Committed(StepSelection{index});
        return closed;
    });
}

FrameCommandResult RemoveFrames(DocumentSession& session, Prompts& prompts,
                                const StepSelection& selection)
{
    if (selection.empty())
        throw Refusal(texts::kSelectFramesToRemove);
    const int steps = session.Document().StepCount();
    // Only selected steps that exist count toward the rule that one step must stay.
    const auto selected = std::count_if(selection.begin(), selection.end(),
                                        [steps](int s) { return s >= 0 && s < steps; });
    if (selected >= steps)
        throw Refusal(texts::kKeepOneFrame, Refusal::Shown::MessageBox);
    if (!prompts.Confirm(Format(texts::kConfirmRemove, static_cast<unsigned>(selection.size())),
                         ConfirmButtons::YesNo))
        return {};
    Frames all = session.StepFrames();
    Frames kept;
    // Unselected steps are kept in their order.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!selection.count(static_cast<int>(i)))
            kept.push_back(std::move(all[i]));
    session.CommitDocument(std::move(kept), "Remove frames");
    return Committed();
}

void MergeWithFile(DocumentSession& session, const std::string& path)
{
    TKAniCur other;
    // Every check below runs before anything is committed, so a refused file leaves the document
    // as it was.
    other.LoadFromFile(path);
    if (other.StepCount() == 0 || other.FrameCount() == 0)
        throw Error(texts::kNoFrameFound);
    const TKExIcon& mine = session.Document().StepFrame(0);
    const TKExIcon& theirs = other.StepFrame(0);
    // Pixel format and size are compared on each document's step 0 only. The full size sets must
    // also match, in any order.
    if (mine.GetPixelFormat() != theirs.GetPixelFormat())
        throw Error(texts::kMergeFormats);
    if (mine.GetHeight() != theirs.GetHeight() || mine.GetWidth() != theirs.GetWidth())
        throw Error(texts::kMergeSizes);
    if (!SameSizes(session.Document().Sizes(), other.Sizes()))
        throw Error(texts::kMergeSizeSets);
    Frames frames = session.StepFrames();
    // The other file's steps are appended after the current ones.
    for (auto& frame : StepFrameCopies(other))
        frames.push_back(std::move(frame));
    session.CommitDocument(std::move(frames), "Merge");
}

FrameCommandResult MergeWith(DocumentSession& session, Prompts& prompts)
{
    const std::vector<std::string> chosen =
        prompts.ChooseFiles({texts::kMergeDialogTitle, texts::kMergeFilter, false});
    if (chosen.empty())
        return {};
    // Only the first chosen file is merged.
    MergeWithFile(session, chosen.front());
    return Committed();
}

void SwapFrames(DocumentSession& session, int a, int b)
{
    Frames frames = session.StepFrames();
    const int count = static_cast<int>(frames.size());
    // Indices out of range leave the list unchanged, and it is committed all the same as "Swap
    // frames".
    if (a >= 0 && a < count && b >= 0 && b < count)
        std::swap(frames[static_cast<std::size_t>(a)], frames[static_cast<std::size_t>(b)]);
    session.CommitDocument(std::move(frames), "Swap frames");
}

FrameCommandResult MoveFrame(DocumentSession& session, const StepSelection& selection, bool up)
{
    if (selection.empty())
        throw Refusal(texts::kSelectFrameToMove);
    const int i = FirstSelected(selection);
    const int target = up ? i - 1 : i + 1;
    // At either end nothing is committed, and the selection stays on the step: moving step 0 up
    // gives a target of -1.
    if (target < 0 || target >= session.Document().StepCount())
        return {false, StepSelection{i}};
    SwapFrames(session, i, target);
    return Committed(StepSelection{target});
}

FrameCommandResult ReverseFrames(DocumentSession& session, const StepSelection& selection)
{
    // Reversing one step changes nothing, so nothing is committed.
    if (selection.size() == 1)
        return {};
    int first = 0;
    int last = session.Document().StepCount() - 1;
    if (!selection.empty()) {
        first = *selection.begin();
        last = *selection.rbegin();
        // The selection must be contiguous: {2, 3, 4} gives 4 - 2 + 1 = 3 and passes, while {2, 4}
        // gives 3 against a size of 2 and is refused.
        if (last - first + 1 != static_cast<int>(selection.size()))
            throw Refusal(texts::kSelectContinuously);
    }
    Frames frames = session.StepFrames();
    // With an empty selection every step is reversed. The last index is kept within the list.
    last = std::min(last, static_cast<int>(frames.size()) - 1);
    if (first < last)
        std::reverse(frames.begin() + first, frames.begin() + last + 1);
    session.CommitDocument(std::move(frames), "Reverse frames");
    return Committed();
}

void SetFrameLengthText(DocumentSession& session, const StepSelection& selection,
                        const std::string& text)
{
    Frames frames = session.StepFrames();
    // An empty selection sets every step. Text that is not a whole number leaves the lengths as
    // they are, and the list is still committed.
    if (const std::optional<std::int64_t> length = WholeNumber(text)) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (selection.empty() || selection.count(static_cast<int>(i)))
                frames[i]->Rate = static_cast<std::uint32_t>(*length);
    }
    session.CommitDocument(std::move(frames), "Set length");
}

FrameCommandResult SetFrameLength(DocumentSession& session, Prompts& prompts,
                                  const StepSelection& selection)
{
    // The proposed length is the first selected step's, or step 0's when nothing is selected.
    const int proposed = selection.empty() ? 0 : FirstSelected(selection);
    const std::optional<std::string> text =
        prompts.InputBox(texts::kLengthTitle, texts::kLengthPrompt,
                         std::to_string(session.Document().StepRate(proposed)));
    if (!text)
        return {};
    SetFrameLengthText(session, selection, *text);
    return Committed();
}

FrameCommandResult ImportImages(DocumentSession& session, Prompts& prompts)
{
    PictureImports imports = AskPictureImports(session, prompts);
    if (imports.Empty())
        return {};
    // Cutting reports through the session's progress callback, and the progress is set back to 0
    // once it ends.
    ImportedFrames made = imports.Cut(session.Callbacks().progress);
    prompts.Progress(0, 0);
    return AdoptPictureImports(session, std::move(made)) ? Committed() : FrameCommandResult{};
}

bool ExportFrame(DocumentSession& session, Prompts& prompts, FrameEditor& editor,
                 const StepSelection& selection)
{
    if (selection.empty())
        throw Refusal(texts::kSelectFrameToExport);
    const int step = FirstSelected(selection);
    // A step past the end exports nothing.
    if (step >= session.Document().StepCount())
        return false;
    // The editor takes the step with the chosen size current before the dialog, so the export
    // writes that image with the editor's settings.
    editor.SetFrame(*WorkingFrame(session, step));
    const std::optional<std::string> path =
        prompts.ChooseFileToSave({texts::kExportDialogTitle, texts::kExportFilter, false});
    if (!path)
        return false;
    return ExportFrameImage(editor.Frame(), editor.settings, *path);
}

FrameCommandResult ApplyOperation(DocumentSession& session, const StepSelection& selection,
                                  FrameOperationKind operation,
                                  const FrameOperationOptions& options)
{
    // The selection is checked before the operation runs on the session.
    RequireSelectionToModify(selection);
    ApplyOperation(session, OperationOptions{operation, selection, options});
    return Committed();
}

} // namespace quillaby
