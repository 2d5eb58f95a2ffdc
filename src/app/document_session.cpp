/*
 * Holds the open cursor as shared encoded bytes, a document parsed from them, an editing copy of
 * title, author and hotspot, and undo and redo stacks of snapshots. Every change is encoded, then
 * passed through Commit to Adopt, which parses the new bytes before swapping anything and hands
 * back the old bytes for the undo snapshot. Modified compares generation counters and, when they
 * differ, 128-bit fingerprints of the current bytes against the saved ones, so undoing back to the
 * saved bytes reads as unmodified. Opening dispatches on the detected file kind: animated cursors
 * are committed as read, and other kinds are converted, then re-encoded through ReplaceDocument.
 * Each change ends by notifying the listener.
 */
#include "app/document_session.h"

#include "app/load_warnings.h"
#include "app/picture_import.h"
#include "app/sizes_row.h"

#include "document/saved_document.h"
#include "imaging/frame_access.h"
#include "import/conversions.h"
#include "import/disassembly.h"
#include "import/xcursor_file.h"
#include "platform/errors.h"
#include "platform/file_names.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <utility>

#include <xxhash.h>

namespace quillaby {
namespace {

// History is bounded both ways, so long sessions with large cursors stay small.
constexpr std::size_t kMaxUndoSteps = 100;
// 256u << 20 is 268,435,456 bytes, 256 MiB; Record drops the oldest steps while either limit is
// exceeded.
constexpr std::size_t kMaxUndoBytes = 256u << 20;

// Every committed change passes through this encoding, so the session always keeps the document as
// file bytes and rereads its frames from them.
std::vector<std::uint8_t> Encode(const TKAniCur& document)
{
    MemoryStream out;
    document.SaveToStream(out);
    return out.TakeBytes();
}

} // namespace

// Rounds in the current rounding mode, which is to nearest with ties to even by default, then
// clamps to the 16-bit range: -3.4 gives 0, 12.5 gives 12, and 70000.0 gives 65535.
std::uint16_t RoundHotspot(double value)
{
    const double rounded = std::nearbyint(value);
    return static_cast<std::uint16_t>(std::clamp(rounded, 0.0, 65535.0));
}

DocumentProperties EditingCopy::Properties() const
{
    return {title, author, RoundHotspot(hotspotX), RoundHotspot(hotspotY)};
}

FileKind DetectFileKind(const std::string& path)
{
    // Content wins: the extension decides only when SniffFile reports Unknown. Both .cur and .ico
    // map to IconFile, and Xcursor is reached only by sniffing.
    if (const FileKind kind = SniffFile(path); kind != FileKind::Unknown)
        return kind;
    const std::string ext = LowerExtension(path);
    if (ext == ".ani")
        return FileKind::AnimatedCursor;
    if (ext == ".gif")
        return FileKind::AnimatedGif;
    if (ext == ".avi")
        return FileKind::AviClip;
    if (ext == ".bmp")
        return FileKind::BitmapStrip;
    if (ext == ".qbd")
        return FileKind::Disassembly;
    if (ext == ".cur" || ext == ".ico")
        return FileKind::IconFile;
    return FileKind::Unknown;
}

DocumentSession::DocumentSession(Prompts& prompts)
    : m_prompts(prompts), m_document(std::make_unique<TKAniCur>())
{
}

ImportCallbacks DocumentSession::Callbacks()
{
    ImportCallbacks callbacks = PromptCallbacks(m_prompts, programOptions);
    const auto runDialog = callbacks.runDialog;
    // The original runDialog is captured by value, so the wrapper resets the resize choice and
    // then calls it.
    callbacks.runDialog = [this, runDialog](ImportModel& model) {
        // Every picture asks afresh: only the Program Options keep "Don't ask me again".
        resize = ResizeSetting{};
        return runDialog(model);
    };
    return callbacks;
}

void DocumentSession::Notify(bool document, const std::string& savedTo)
{
    if (m_listener)
        m_listener->DocumentChanged(ChangeNotice{document, savedTo});
}

SharedBytes DocumentSession::Adopt(SharedBytes bytes, bool takeEditingCopy)
{
    // The frames point into the bytes instead of copying them: a document costs its file once.
    ByteBlockStream stream(bytes);
    auto document = std::make_unique<TKAniCur>();
    // A load failure or an empty document throws here, before any member is touched.
    document->LoadFromStream(stream);
    if (document->FrameCount() == 0)
        throw Error(texts::kNoFrameFound);
    // Nothing changes before this point, so a failure keeps the previous document whole.
    m_document = std::move(document);
    // The document being replaced is the saved one and has no fingerprint yet, so its bytes are
    // hashed now, once. Modified can later tell whether a change and its undo returned to
    // identical bytes.
    if (m_generation == m_savedGeneration && !m_savedPrint)
        m_savedPrint = FingerprintOf(*m_bytes);
    SharedBytes previous = std::exchange(m_bytes, std::move(bytes));
    ++m_generation;
    // A new generation invalidates the cached fingerprint of the current bytes, which Modified
    // recomputes lazily.
    m_streamPrint.reset();
    if (takeEditingCopy) {
        editing.title = m_document->Title;
        editing.author = m_document->Author;
        editing.hotspotX = m_document->HotspotX();
        editing.hotspotY = m_document->HotspotY();
    }
    return previous;
}

DocumentSession::Fingerprint DocumentSession::FingerprintOf(const std::vector<std::uint8_t>& bytes)
{
    // The byte length and both 64-bit halves of the XXH3 hash make up the fingerprint; equal
    // fingerprints are taken as equal bytes.
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    return {bytes.size(), hash.low64, hash.high64};
}

void DocumentSession::MarkSaved()
{
    m_savedGeneration = m_generation;
    m_savedPrint.reset();
}

DocumentSession::Snapshot DocumentSession::Current(const std::string& label) const
{
    return Snapshot{label, m_bytes, editing, std::nullopt};
}

void DocumentSession::Commit(std::vector<std::uint8_t> bytes, const std::string& label,
                             bool takeEditingCopy, bool replacesFile)
{
    std::optional<std::string> fileBefore;
    // The save name is captured only for changes that replace the file, so undoing one restores
    // the previous name.
    if (replacesFile)
        fileBefore = saveFileName;
    const bool wasLoaded = m_loaded;
    // The editing copy is taken before Adopt replaces it.
    EditingCopy editingBefore = editing;
    SharedBytes previous =
        Adopt(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), takeEditingCopy);
    m_loaded = true;
    // The first load records no step, so there is never an undo back to the empty session.
    if (wasLoaded)
        Record(
            Snapshot{label, std::move(previous), std::move(editingBefore), std::move(fileBefore)});
}

void DocumentSession::Record(Snapshot before)
{
    // Any recorded step ends a run of coalesced property edits, and a new step discards the redo
    // branch.
    m_lastPropertyEdit.clear();
    m_undo.push_back(std::move(before));
    m_redo.clear();
    // For example, a 101st step drops the oldest; a large cursor can also drop several steps at
    // once to get back under the byte limit.
    while (!m_undo.empty() && (m_undo.size() > kMaxUndoSteps || UndoBytes() > kMaxUndoBytes))
        m_undo.erase(m_undo.begin());
}

void DocumentSession::Restore(const Snapshot& snapshot)
{
    // The editing copy comes from the snapshot, not from the restored document's fields, so
    // unsaved property edits come back with it.
    Adopt(snapshot.bytes, false);
    editing = snapshot.editing;
    if (snapshot.fileName)
        saveFileName = *snapshot.fileName;
    Notify(true);
}

void DocumentSession::Step(std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    m_lastPropertyEdit.clear();
    if (from.empty())
        return;
    Snapshot next = std::move(from.back());
    from.pop_back();
    // The state being left is saved under the popped step's label, so an undone step redoes under
    // the same name. The save name is saved only if the step carried one.
    Snapshot current = Current(next.label);
    if (next.fileName)
        current.fileName = saveFileName;
    to.push_back(std::move(current));
    Restore(next);
}

void DocumentSession::Undo()
{
    Step(m_undo, m_redo);
}

void DocumentSession::Redo()
{
    Step(m_redo, m_undo);
}

void DocumentSession::EditProperties(const EditingCopy& next)
{
    if (next == editing)
        return;
    // Title is checked first, then author; any other difference is a hotspot move.
    const char* field = next.title != editing.title     ? "Edit title"
                        : next.author != editing.author ? "Edit author"
                                                        : "Move hotspot";
    // Consecutive edits of one field share one undo step. Typing "abc" into the title records a
    // snapshot before the "a" only, while a later author edit records a new one. No bytes change,
    // so the snapshots share the current buffer.
    const bool continuing = m_lastPropertyEdit == field && !m_undo.empty();
    if (m_loaded && !continuing)
        Record(Current(field));
    editing = next;
    m_lastPropertyEdit = field;
    Notify(false);
}

std::size_t DocumentSession::UndoBytes() const
{
    // Steps that share their bytes (a run of property edits) hold them once, and the current
    // document's bytes are held anyway.
    std::size_t bytes = 0;
    // Seeding with the current buffer means snapshots that share it, such as property edits, add
    // nothing to the total.
    std::unordered_set<const std::vector<std::uint8_t>*> seen{m_bytes.get()};
    for (const Snapshot& snapshot : m_undo)
        if (seen.insert(snapshot.bytes.get()).second)
            bytes += snapshot.bytes->size();
    return bytes;
}

bool DocumentSession::Modified() const
{
    // Not loaded gives false, and a differing editing copy gives true.
    if (!m_loaded || editing != m_savedEditing)
        return m_loaded;
    if (m_generation == m_savedGeneration)
        return false;
    // There is no fingerprint of the saved bytes to compare with, so a changed generation counts
    // as modified.
    if (!m_savedPrint)
        return true;
    // The fingerprint of the current bytes is cached and reset by Adopt, so repeated checks hash
    // at most once per change.
    if (!m_streamPrint)
        m_streamPrint = FingerprintOf(*m_bytes);
    return *m_streamPrint != *m_savedPrint;
}

bool DocumentSession::OpenNamedFile(const std::string& path)
{
    std::error_code ec;
    // A filesystem error reported through ec counts as a missing file: nothing opens and false is
    // returned.
    if (!std::filesystem::exists(path, ec))
        return false;
    openFileName = path;
    return Open(OpenSender::Named);
}

bool DocumentSession::ReopenDocument()
{
    // The pattern makes Open read ".ani", and the Self sender skips detection, so the current
    // bytes are re-adopted.
    openFileName = texts::kOpenPattern;
    return Open(OpenSender::Self);
}

bool DocumentSession::Open(OpenSender sender)
{
    if (openFileName == texts::kOpenPattern)
        openFileName = ".ani";
    const std::string path = openFileName;

    const FileKind kind =
        sender == OpenSender::Self ? FileKind::AnimatedCursor : DetectFileKind(path);
    std::unique_ptr<TKAniCur> converted;
    if (kind == FileKind::AnimatedCursor) {
        try {
            // On this path openFileName returns to the pattern whether the open succeeds or
            // throws.
            OpenAnimatedCursor(sender, path);
        }
        catch (...) {
            openFileName = texts::kOpenPattern;
            throw;
        }
        openFileName = texts::kOpenPattern;
        return true;
    }
    if (kind == FileKind::BitmapStrip)
        converted = ConvertBitmapStrip(path, Callbacks());
    else if (kind == FileKind::AnimatedGif)
        converted = ConvertAnimatedGif(path, Callbacks());
    else if (kind == FileKind::AviClip)
        converted = ConvertAviClip(path, Callbacks());
    else if (kind == FileKind::Disassembly)
        converted = ImportDisassembly(path);
    else if (kind == FileKind::Xcursor)
        converted = ReadXcursorDocument(path);
    else if (kind == FileKind::IconFile)
        converted = ConvertIconFile(path);
    else {
        openFileName = texts::kOpenPattern;
        return false;
    }
    // Progress is reset to zero of zero once the conversion returns, whether or not it produced a
    // document.
    m_prompts.Progress(0, 0);
    if (!converted)
        return false; // cancelled: nothing changes
    // The converted document is stored and read back, which forgets what reading the source
    // left out: it is told from the conversion's own report.
    std::vector<std::string> warnings = LoadWarnings(*converted);
    ReplaceDocument(*converted, "Open " + FileNameOf(path));
    // ReplaceDocument clears m_openWarnings, so the list is stored only after it returns.
    m_openWarnings = std::move(warnings);
    for (const std::string& warning : m_openWarnings)
        m_prompts.ShowStatus(warning, true);
    return true;
}

void DocumentSession::OpenAnimatedCursor(OpenSender sender, const std::string& path)
{
    const bool reopen = sender == OpenSender::Self;
    // A reopen parses the current bytes again with a fresh editing copy. It records no undo step
    // and leaves the saved state alone.
    if (reopen)
        Adopt(m_bytes, true);
    else
        Commit(ReadWholeFile(path), "Open " + FileNameOf(path), true, true);
    m_loaded = true;
    m_openWarnings = LoadWarnings(*m_document);
    if (!reopen) {
        chosenSize.reset();
        // A file just opened is unmodified; a reopened conversion is not saved anywhere yet.
        MarkSaved();
        m_savedEditing = editing;
    }
    saveFileName = path;
    Notify(true);
    for (const std::string& warning : m_openWarnings)
        m_prompts.ShowStatus(warning, true);
}

// The result is undoable but counts as unsaved: a save name of ".ani" makes HasFile false, and the
// next open shows the pattern.
void DocumentSession::ReplaceDocument(const TKAniCur& document, const std::string& label)
{
    Commit(Encode(document), label, true, true);
    chosenSize.reset();
    m_openWarnings.clear();
    saveFileName = ".ani";
    openFileName = texts::kOpenPattern;
    Notify(true);
}

void DocumentSession::ChangeDocument(const TKAniCur& document, const std::string& label)
{
    // The editing copy is taken from the new document, and the save name stays as it was.
    Commit(Encode(document), label, true);
    Notify(true);
}

void DocumentSession::CommitDocument(std::vector<std::unique_ptr<TKExIcon>> frames,
                                     const std::string& label)
{
    TKAniCur document;
    document.Title = editing.title;
    document.Author = editing.author;
    for (auto& frame : frames)
        document.AddFrame(std::move(frame));
    // Pack gets whatever ChangedHotspot yields for the rounded typed hotspot against the current
    // document. Title and author come from the editing copy, which Commit therefore leaves alone.
    const std::optional<Hotspot> typed = ChangedHotspot(
        *m_document, {RoundHotspot(editing.hotspotX), RoundHotspot(editing.hotspotY)});
    document.Pack(typed);
    Commit(Encode(document), label, false);
    // Frames keep their own hotspots; the Properties page shows the new first frame's.
    if (!typed) {
        // When no hotspot was passed to Pack, the editing copy is refreshed from the new document.
        editing.hotspotX = m_document->HotspotX();
        editing.hotspotY = m_document->HotspotY();
    }
    Notify(true);
}

void DocumentSession::CommitDocument(std::vector<std::unique_ptr<TKExIcon>> frames,
                                     const std::string& label, double hotspotX, double hotspotY)
{
    TKAniCur document;
    document.Title = editing.title;
    document.Author = editing.author;
    for (auto& frame : frames)
        document.AddFrame(std::move(frame));
    document.Pack(RoundHotspot(hotspotX), RoundHotspot(hotspotY));
    // The step records the editing copy as it was; only then does it take the new hotspot.
    Commit(Encode(document), label, false);
    // The editing copy keeps the unrounded values while the document stores rounded ones: 10.6 is
    // packed as 11 but still shown as 10.6.
    editing.hotspotX = hotspotX;
    editing.hotspotY = hotspotY;
    Notify(true);
}

void DocumentSession::CommitDocument(std::vector<std::unique_ptr<TKExIcon>> frames,
                                     const std::string& label, Hotspot hotspot, ImageSize reference)
{
    TKAniCur document;
    document.Title = editing.title;
    document.Author = editing.author;
    for (auto& frame : frames) {
        // Each frame's hotspots are set from the one hotspot given relative to the reference size.
        // Pack(std::nullopt) then leaves them, and the editing copy reads back the first frame's.
        frame->SetEveryHotspot(hotspot, reference);
        document.AddFrame(std::move(frame));
    }
    document.Pack(std::nullopt);
    Commit(Encode(document), label, false);
    editing.hotspotX = m_document->HotspotX();
    editing.hotspotY = m_document->HotspotY();
    Notify(true);
}

std::vector<std::unique_ptr<TKExIcon>> DocumentSession::StepFrames() const
{
    return StepFrameCopies(*m_document);
}

ImageSize DocumentSession::ChosenSize() const
{
    if (chosenSize)
        return *chosenSize;
    // An empty document falls back to 32x32; otherwise the first frame's first image is used.
    if (m_document->FrameCount() == 0)
        return {32, 32};
    return m_document->Frames[0]->SizeOf(0);
}

int DocumentSession::ChosenImage(const TKExIconCursor& frame) const
{
    // Without a chosen size, every frame shows its image 0.
    return chosenSize ? frame.NearestImage(*chosenSize) : 0;
}

void DocumentSession::SetChosenSize(std::optional<ImageSize> size)
{
    chosenSize = size;
    Notify(true);
}

std::unique_ptr<TKExIcon> DocumentSession::ChosenFrame(int step) const
{
    auto frame = CopyFrame(m_document->StepFrame(step));
    // The copy carries the chosen image index, so the step's frame in the document is left
    // unchanged.
    frame->SetImageIndex(ChosenImage(*frame));
    return frame;
}

int DocumentSession::PreviewImage(const TKExIconCursor& frame) const
{
    return ImageForDesktop(frame, chosenSize, desktopCursorSize);
}

bool DocumentSession::PreviewShowsChosenImages() const
{
    // Returns true only if every frame's preview image is its chosen image, which holds trivially
    // with no frames.
    for (const auto& frame : m_document->Frames)
        if (PreviewImage(*frame) != ChosenImage(*frame))
            return false;
    return true;
}

void DocumentSession::GiveTypedHotspot(TKExIcon& frame) const
{
    const Hotspot typed{RoundHotspot(editing.hotspotX), RoundHotspot(editing.hotspotY)};
    // The reference size is the document's first image, or the frame's own when the document is
    // empty.
    frame.SetEveryHotspot(typed, m_document->FrameCount() > 0 ? m_document->Frames[0]->SizeOf(0)
                                                              : frame.SizeOf(0));
}

void DocumentSession::NewCursor()
{
    TKAniCur document;
    document.Title = "New animated cursor";
    document.Author = "Generated with Quillaby";
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(pf24bit);
    Bitmap magenta(32, 32, pf24bit);
    // The bitmap is filled with the color it declares transparent, so the new 32x32 24-bit frame
    // is entirely transparent, with rate 10 and hotspot 0,0.
    magenta.Fill(clFuchsia);
    magenta.SetTransparentColor(clFuchsia);
    frame->TransparentColor = clFuchsia;
    frame->FromGraphic(magenta);
    frame->CursorMode = true;
    frame->Rate = 10;
    document.AddFrame(std::move(frame));
    document.Pack(0, 0);
    ReplaceDocument(document, "New cursor");
}

bool DocumentSession::HasFile() const
{
    // A save name of exactly ".ani", as ReplaceDocument and Open leave it, counts as no file.
    return m_loaded && !saveFileName.empty() && saveFileName != ".ani";
}

void DocumentSession::WriteCopy(const std::string& path) const
{
    const DocumentProperties properties = editing.Properties();
    const auto saved =
        BuildSavedDocument(*m_document, properties.title, properties.author,
                           ChangedHotspot(*m_document, {properties.hotspotX, properties.hotspotY}),
                           [this](int done, int total) { m_prompts.Progress(done, total + 1); });
    saved->SaveToFile(path);
}

void DocumentSession::SaveAnimatedCursor(const std::string& path)
{
    // If writing throws, nothing below runs, and the session stays unsaved under its old name.
    WriteCopy(path);
    m_prompts.Progress(0, 0);
    MarkSaved();
    m_savedEditing = editing;
    // The next save proposes, and the window names, the file just written.
    saveFileName = path;
    std::error_code ec;
    // The status message appears only if the path exists after writing.
    if (std::filesystem::exists(path, ec))
        m_prompts.ShowStatus(texts::kSavedAs + path);
    Notify(false, path);
}

} // namespace quillaby
