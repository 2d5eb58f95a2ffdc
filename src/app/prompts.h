#pragma once

#include "import/import_callbacks.h"
#include "platform/bitmap32.h"

#include <optional>
#include <string>
#include <vector>

namespace quillaby {

class ImportModel;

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
    // The resize dialog; nothing when cancelled.
    virtual std::optional<ResizeAnswer> AskResizeMethod(int pictureWidth, int pictureHeight,
                                                        int frameWidth, int frameHeight) = 0;
    // An error message box.
    virtual void ShowError(const std::string& message) = 0;
    // A notice in the status bar; a warning also beeps.
    virtual void ShowStatus(const std::string& text, bool warning = false) = 0;
    // Progress of long work; (0, 0) when it ends.
    virtual void Progress(int done, int total) = 0;

    // A question answered with OK or Cancel; true for OK. Without anyone to ask: OK.
    virtual bool Confirm(const std::string&) { return true; }
    // The clipboard's picture, when it holds one.
    virtual std::optional<Bitmap32> ClipboardPicture() { return std::nullopt; }
    virtual void SetClipboardPicture(const Bitmap32&) {}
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

    std::optional<std::string> ChooseFileToOpen(const std::string&) override { return std::nullopt; }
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
