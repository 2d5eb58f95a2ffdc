#pragma once

#include "app/prompts.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace quillaby {
class Preferences;
struct ProgramOptions;
struct ResizeSetting;
} // namespace quillaby

namespace quillaby::ui {

class FrameToolDialog;

// "Text|*.a;*.b|Other|*.c" as Qt's file dialog filter "Text (*.a *.b);;Other (*.c)".
QString QtFilter(const std::string& filter);

// The model's questions answered with Qt's dialogs, parented to the main window. Status texts and
// progress go to the callbacks the window sets.
class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    ~QtPrompts() override;

    // The window the dialogs belong to; the main window sets itself, and lets go when it goes.
    void SetParent(QWidget* parent) { m_parent = parent; }
    void Detach();

    // Where the frame tool dialog keeps its placement (may be null). Set once by the window.
    void Attach(Preferences* preferences);
    // The frame tool dialog the add-frames command keeps for the whole run.
    FrameToolDialog& SharedToolDialog();

    std::function<void(const std::string& text, bool warning)> onStatus;
    std::function<void(int done, int total)> onProgress;

    std::optional<std::string> ChooseFileToOpen(const std::string& initialName) override;
    bool RunImportDialog(ImportModel& model) override;
    std::optional<ResizeAnswer> AskResizeMethod(int pictureWidth, int pictureHeight, int frameWidth,
                                                int frameHeight) override;
    void ShowError(const std::string& message) override;
    void ShowStatus(const std::string& text, bool warning) override;
    void Progress(int done, int total) override;

    bool Confirm(const std::string& text, ConfirmButtons buttons) override;
    SaveChangesAnswer AskSaveChanges(const std::string& question) override;
    void OpenAddress(const std::string& address) override;
    void ShowMessage(const std::string& text, MessageKind kind) override;
    std::optional<Bitmap32> ClipboardPicture() override;
    void SetClipboardPicture(const Bitmap32& picture, const Bitmap32& flat) override;
    void OpenWithDefaultApplication(const std::string& path) override;
    std::vector<std::string> ChooseFiles(const FileDialogRequest& request) override;
    std::optional<std::string> ChooseFileToSave(const FileDialogRequest& request) override;
    std::optional<std::string> InputBox(const std::string& title, const std::string& prompt,
                                        const std::string& text) override;
    std::optional<AddFramesChoice> AskAddFrames(int stepCount) override;
    EditFrameResult RunEditFrame(FrameEditor& editor, const EditFrameView& view) override;
    EditFrameResult RunDrawFrame(DrawFrameRequest& request) override;

private:
    QWidget* m_parent;
    Preferences* m_preferences = nullptr;
    QPointer<FrameToolDialog> m_shared; // a child of m_parent
};

namespace texts {
inline constexpr const char* kOpenDialogTitle = "Open existing animation";
inline constexpr const char* kOpenFilter =
    "All supported files (*.ani;*.avi;*.gif;*.qbd;*.bmp;*.cur;*.ico)|*.ani;*.avi;*.gif;*.qbd;*.bmp;"
    "*.cur;*.ico|Animated cursors (*.ani)|*.ani|Video for Windows (*.avi)|*.avi|Animated GIF "
    "(*.gif)|*.gif|Quillaby Disassembly (*.qbd)|*.qbd|Bitmap Strip (*.bmp)|*.bmp|Cursors and "
    "icons (*.cur;*.ico)|*.cur;*.ico|X cursors, which have no extension (*)|*|All files (*.*)|*.*";
} // namespace texts

} // namespace quillaby::ui
