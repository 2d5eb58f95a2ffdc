#pragma once

#include "app/image_editor.h"
#include "app/prompts.h"
#include "document/ani_cursor.h"
#include "imaging/document_rebuild.h"
#include "import/file_kind.h"
#include "import/import_callbacks.h"
#include "platform/stream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

// The Properties page's title, author and hotspot: what every commit and save writes.
struct EditingCopy
{
    std::string title;
    std::string author;
    double hotspotX = 0;
    double hotspotY = 0;

    // What a save or a whole-document change writes: the texts and the rounded hotspot.
    DocumentProperties Properties() const;

    friend bool operator==(const EditingCopy&, const EditingCopy&) = default;
};

namespace texts {
inline constexpr const char* kOpenPattern = "*.ani;*.avi;*.gif;*.qbd;*.bmp;*.cur;*.ico";
inline constexpr const char* kSavedAs = "Successfully saved animated cursor as ";
} // namespace texts

// What a file holds, told by its first bytes when they say it, else by its extension.
FileKind DetectFileKind(const std::string& path);

// Where an open command got its file name.
enum class OpenSender
{
    Named, // a file chosen or given by name
    Self   // ReopenDocument: the bytes are already in DocumentBytes
};

// What changed, sent once after every change of the document, its history or its saved state.
struct ChangeNotice
{
    // The document was replaced (opened, converted, changed, undone): the pages rebuild and the
    // Properties page takes the editing copy again. Otherwise only the editing copy as typed,
    // the history or the saved state changed.
    bool document = false;
    // The file a save has just written; empty for every other change.
    std::string savedTo;
};

class ChangeListener
{
public:
    virtual ~ChangeListener() = default;
    virtual void DocumentChanged(const ChangeNotice& notice) = 0;
};

// The one current document and its encoded stream. Nothing edits the document in place: every
// change builds a new one, writes it into the stream and reads it back, so what is shown is
// always what a saved file would hold. A command that fails leaves document, stream, editing
// copy and history exactly as they were.
class DocumentSession
{
public:
    explicit DocumentSession(Prompts& prompts);

    const TKAniCur& Document() const { return *m_document; }
    // The document's .ani bytes; its frames point into them.
    const std::vector<std::uint8_t>& DocumentBytes() const { return *m_bytes; }
    // A document has been opened, created or converted.
    bool Loaded() const { return m_loaded; }
    // What the last opened file lost on reading (extra image sizes, unreadable frames), one
    // text per problem; empty when it was read whole. Shown as a status warning on open.
    const std::vector<std::string>& OpenWarnings() const { return m_openWarnings; }

    EditingCopy editing;
    ResizeSetting resize;
    // The Program Options the resize question follows; null asks every time.
    ProgramOptions* programOptions = nullptr;
    // The open dialog's file name and the name the save dialog proposes.
    std::string openFileName = texts::kOpenPattern;
    std::string saveFileName;
    // The size the window shows and edits, and that a resize takes to the asked size; unset,
    // each frame's first image. A frame without it shows its nearest image. Opening another
    // document unsets it.
    std::optional<ImageSize> chosenSize;
    // The chosen size, else the document's first.
    ImageSize ChosenSize() const;
    // The image of the frame that stands for the chosen size.
    int ChosenImage(const TKExIconCursor& frame) const;
    // A new chosen size (unset: each frame's first image); the windows show it at once.
    void SetChosenSize(std::optional<ImageSize> size);
    // The step's frame as the windows show and edit it: a copy sharing its pictures, whose
    // current image is the chosen one.
    std::unique_ptr<TKExIcon> ChosenFrame(int step) const;
    // The pointer size the desktop draws, in pixels (DesktopCursorSize); 0 when not known,
    // as on the command line.
    int desktopCursorSize = 0;
    // The image the preview and the cursor test show: the chosen size's, else the one nearest
    // the desktop's pointer size.
    int PreviewImage(const TKExIconCursor& frame) const;
    // Every frame's preview image is its chosen one (always so for a cursor of one size).
    bool PreviewShowsChosenImages() const;

    // The one listener told of every change (the application object).
    void SetListener(ChangeListener* listener) { m_listener = listener; }

    // --- commands: each raises its errors and leaves everything as it was when it fails ---
    // Opens `openFileName` (or reopens DocumentBytes); false when nothing was opened: the
    // import dialog was cancelled or the file is of no kind the program reads.
    bool Open(OpenSender sender);
    // Opens the file when it exists; false when it does not.
    bool OpenNamedFile(const std::string& path);
    bool ReopenDocument();
    void NewCursor();
    // Saves through a temporary file; the file becomes the document's saved file.
    void SaveAnimatedCursor(const std::string& path);
    // The document has a file of its own that a plain save writes back to: it was opened from
    // an animated cursor file or saved. A new cursor and a conversion (GIF, AVI, strip, X
    // cursor, disassembly) have none until they are saved.
    bool HasFile() const;
    // Writes what a save would write, with the editing copy, without making it the saved file
    // (the cursor test); raises the save's errors.
    void WriteCopy(const std::string& path) const;

    // --- operations for commands that build frames; they raise their errors ---
    // The program's one way of changing the document: the frames (each with its length in
    // Rate) become a new packed document with the editing copy's texts and hotspot.
    void CommitDocument(std::vector<std::unique_ptr<TKExIcon>> frames, const std::string& label);
    // The same with the hotspot moved in the same undo step (the pixel editor's hotspot tool).
    void CommitDocument(std::vector<std::unique_ptr<TKExIcon>> frames, const std::string& label,
                        double hotspotX, double hotspotY);
    // The same with the hotspot moved on an image of `reference` size (the pixel editor on a
    // chosen size): every image of that size takes it as it is, the others scaled from it.
    void CommitDocument(std::vector<std::unique_ptr<TKExIcon>> frames, const std::string& label,
                        Hotspot hotspot, ImageSize reference);
    // Replaces the document by a new one that is not saved anywhere yet (conversions, a new
    // cursor): the save dialog proposes a new name.
    void ReplaceDocument(const TKAniCur& document, const std::string& label);
    // Replaces the document by a changed copy of itself (colour depth, size, frame operations);
    // its file name stays.
    void ChangeDocument(const TKAniCur& document, const std::string& label);
    // Copies of every step's frame with its length and hotspots, the usual start of a frame
    // command.
    std::vector<std::unique_ptr<TKExIcon>> StepFrames() const;
    // A frame made from a picture takes the Properties page's hotspot, as given for the
    // document's first image, scaled to each of its sizes.
    void GiveTypedHotspot(TKExIcon& frame) const;

    ImportCallbacks Callbacks();

    // --- history ---
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    std::string UndoLabel() const { return m_undo.empty() ? std::string() : m_undo.back().label; }
    std::string RedoLabel() const { return m_redo.empty() ? std::string() : m_redo.back().label; }
    void Undo();
    void Redo();
    // The title, author and hotspot as typed on the Properties page. Each change is an undo
    // step, and a run of changes to one field is one step, so a typed title is undone at once.
    void EditProperties(const EditingCopy& next);
    // What the history holds, for the benchmark and the memory cap.
    std::size_t UndoCount() const { return m_undo.size(); }
    std::size_t UndoBytes() const;
    // Changes since the last save or open.
    bool Modified() const;

private:
    struct Snapshot
    {
        std::string label;
        SharedBytes bytes; // shared with the document or other steps while they are the same
        EditingCopy editing;
        // The file name the step replaced, for steps that put another file's document in place
        // (opening, converting): undoing them gives the earlier document its own name back,
        // so a plain save never writes one file's work over another.
        std::optional<std::string> fileName;
    };

    void OpenAnimatedCursor(OpenSender sender, const std::string& path);
    // Reads the bytes; only when they hold a document with frames do they become current.
    // Returns the bytes they replaced, so the history can keep them.
    SharedBytes Adopt(SharedBytes bytes, bool takeEditingCopy);
    // The one way a command changes the document: the bytes are adopted, and only then is the
    // state before recorded under the label, so a failed command keeps the history whole.
    void Commit(std::vector<std::uint8_t> bytes, const std::string& label, bool takeEditingCopy,
                bool replacesFile = false);
    void Record(Snapshot before);
    void Notify(bool document, const std::string& savedTo = {});
    Snapshot Current(const std::string& label) const;
    void Restore(const Snapshot& snapshot);
    // Undo and redo alike: `from` becomes current, and what was current goes onto `to`.
    void Step(std::vector<Snapshot>& from, std::vector<Snapshot>& to);

    Prompts& m_prompts;
    ChangeListener* m_listener = nullptr;
    std::unique_ptr<TKAniCur> m_document;
    SharedBytes m_bytes = std::make_shared<const std::vector<std::uint8_t>>();
    bool m_loaded = false;
    std::vector<std::string> m_openWarnings;
    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
    // The field the last EditProperties changed, while nothing else happened since.
    std::string m_lastPropertyEdit;
    // Whether the stream still holds what was last saved: the same generation of it for sure,
    // otherwise the same length and 128-bit hash (undoing back to the saved state). The saved
    // bytes are hashed only when a change replaces them, so opening and saving hash nothing.
    struct Fingerprint
    {
        std::uint64_t size = 0;
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    static Fingerprint FingerprintOf(const std::vector<std::uint8_t>& bytes);
    void MarkSaved();
    std::uint64_t m_generation = 0;
    std::uint64_t m_savedGeneration = ~std::uint64_t{0};
    mutable std::optional<Fingerprint> m_streamPrint;
    std::optional<Fingerprint> m_savedPrint;
    EditingCopy m_savedEditing;
};

std::uint16_t RoundHotspot(double value);

} // namespace quillaby
