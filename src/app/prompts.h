#pragma once

#include "import/import_callbacks.h"
#include "platform/bitmap32.h"

#include <optional>
#include <string>
#include <vector>

namespace quillaby {

class ImportModel;
class FrameEditor;
struct DrawFrameRequest;

enum class ConfirmButtons
{
    OkCancel,
    YesNo
};

enum class MessageKind
{
    Error,
    Warning,
    Information
};

// The answer to the question before unsaved changes would be lost.
enum class SaveChangesAnswer
{
    Save,
    Discard,
    Cancel
};

// What an open dialog shows: its title, its filter ("Text|*.ext|..."), and whether several files
// may be chosen.
struct FileDialogRequest
{
    std::string title;
    std::string filter;
    bool multiple = false;
    // The name a save dialog proposes.
    std::string initialName;
    // What a save dialog adds to a name typed without an extension, before it asks about
    // replacing an existing file.
    std::string defaultSuffix;
};

// The Add Frames tab's choices.
struct AddFramesChoice
{
    enum class Kind
    {
        Blank,    // "Add " n "blank frame(s)"
        Copy,     // "Use the following frame and copy it " n "time(s)"
        Clipboard // "Add from the clipboard"
    };
    Kind kind = Kind::Blank;
    int blankCount = 1;
    int copyStep = 0; // the step chosen in the tab's frame list
    int copyCount = 1;
    bool pasteAlpha = true; // "Include alpha channel when pasting (32-bit cursor format only)"
};

// How the Edit Frame tab closed.
enum class EditFrameResult
{
    Ok,
    Cancel,
    Next,
    Previous
};

// What the Edit Frame tab shows around the frame.
struct EditFrameView
{
    std::string caption; // "Editing frame 3 of 5"
    bool nextEnabled = false;
    bool previousEnabled = false;
};

// Everything the application model asks of the person using it. The desktop answers with
// dialogs; the command line and the tests answer with scripted choices.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // The open dialog, starting at `initialName`; nothing when cancelled.
    virtual std::optional<std::string> ChooseFileToOpen(const std::string& initialName) = 0;
    // The Import Picture tab over a prepared model; false when cancelled.
    virtual bool RunImportDialog(ImportModel& model) = 0;
    // The resize dialog itself, shown every time; whether it is asked at all is decided by
    // AskResizeQuestion (app/picture_import.h). Nothing when cancelled.
    virtual std::optional<ResizeAnswer> AskResizeMethod(int pictureWidth, int pictureHeight,
                                                        int frameWidth, int frameHeight) = 0;
    // An error message box.
    virtual void ShowError(const std::string& message) = 0;
    // A notice in the status bar; a warning also beeps.
    virtual void ShowStatus(const std::string& text, bool warning = false) = 0;
    // Progress of long work; (0, 0) when it ends.
    virtual void Progress(int done, int total) = 0;

    // A question with OK and Cancel (or Yes and No); true for OK or Yes. Without anyone to ask:
    // yes.
    virtual bool Confirm(const std::string&, ConfirmButtons = ConfirmButtons::OkCancel)
    {
        return true;
    }
    // Save, Discard or Cancel before the changes to the document would be lost. Without anyone
    // to ask: cancel, so nothing is lost.
    virtual SaveChangesAnswer AskSaveChanges(const std::string& /*question*/)
    {
        return SaveChangesAnswer::Cancel;
    }
    // Hands a web address to the desktop's browser without waiting for it.
    virtual void OpenAddress(const std::string& /*address*/) {}
    // A message box of the kind; errors also come through ShowError.
    virtual void ShowMessage(const std::string& text, MessageKind kind)
    {
        if (kind == MessageKind::Error)
            ShowError(text);
        else
            ShowStatus(text, kind == MessageKind::Warning);
    }
    // An open dialog; the chosen files in the dialog's order, none when cancelled.
    virtual std::vector<std::string> ChooseFiles(const FileDialogRequest&) { return {}; }
    // A save dialog that asks before overwriting; nothing when cancelled.
    virtual std::optional<std::string> ChooseFileToSave(const FileDialogRequest&)
    {
        return std::nullopt;
    }
    // A folder dialog with its title; nothing when cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& /*title*/)
    {
        return std::nullopt;
    }
    // The input box with its title, prompt and proposed text; nothing when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& /*title*/,
                                                const std::string& /*prompt*/,
                                                const std::string& /*text*/)
    {
        return std::nullopt;
    }
    // The frame tool dialog's Add Frames tab; nothing when cancelled.
    virtual std::optional<AddFramesChoice> AskAddFrames(int /*stepCount*/) { return std::nullopt; }
    // The frame tool dialog's Edit Frame tab on the editor's working frame.
    virtual EditFrameResult RunEditFrame(FrameEditor&, const EditFrameView&)
    {
        return EditFrameResult::Cancel;
    }
    // The pixel editor on the request's frame; it closes as the Edit Frame tab does.
    virtual EditFrameResult RunDrawFrame(DrawFrameRequest&) { return EditFrameResult::Cancel; }
    // The clipboard's picture, when it holds one.
    virtual std::optional<Bitmap32> ClipboardPicture() { return std::nullopt; }
    // `picture` with its alpha, and `flat`, the same opaque over a background, for programs that
    // read no alpha.
    virtual void SetClipboardPicture(const Bitmap32& /*picture*/, const Bitmap32& /*flat*/) {}
    // Starts a program with its arguments, directly (never through a shell), without waiting
    // for it; raises an error naming the program when it cannot be started.
    virtual void StartProgram(const std::vector<std::string>& arguments);
    // Opens the file with the program the desktop associates with its type.
    virtual void OpenWithDefaultApplication(const std::string& path);
};

// Answers every question with the dialogs' defaults: the prepared selection, the resize option
// given, no file to open. Errors and notices are kept for the caller to read.
class DefaultPrompts : public Prompts
{
public:
    ResizeOption resizeOption = ResizeOption::Stretch;
    std::string lastError;
    std::string lastStatus;

    std::optional<std::string> ChooseFileToOpen(const std::string&) override
    {
        return std::nullopt;
    }
    bool RunImportDialog(ImportModel&) override { return true; }
    std::optional<ResizeAnswer> AskResizeMethod(int, int, int, int) override
    {
        return ResizeAnswer{resizeOption, false};
    }
    void ShowError(const std::string& message) override { lastError = message; }
    void ShowStatus(const std::string& text, bool) override { lastStatus = text; }
    void Progress(int, int) override {}
};

} // namespace quillaby
