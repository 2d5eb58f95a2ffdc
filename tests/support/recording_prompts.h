#pragma once
// One double for every test that talks to the application model as a person would: it answers
// with what the test scripted and records what it was told.

#include "app/prompts.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillaby::test {

class RecordingPrompts : public DefaultPrompts
{
public:
    // Answers.
    std::optional<std::string> fileToOpen;
    std::vector<std::string> files;        // what the open dialog chooses
    std::optional<std::string> fileToSave; // what the save dialog chooses
    std::deque<bool> importAnswers;        // one per import dialog, then acceptImport
    bool acceptImport = true;
    std::function<void(ImportModel&)> onImportDialog; // what the user changes on the page
    std::optional<ResizeAnswer> resizeAnswer = ResizeAnswer{ResizeOption::Stretch, false};
    bool confirmAnswer = true;
    std::optional<std::string> inputAnswer;
    std::optional<AddFramesChoice> addChoice;
    std::deque<EditFrameResult> editResults; // one per Edit Frame tab; Cancel once they run out
    std::optional<Bitmap32> clipboard;
    // Plays the person at the pixel editor; Cancel without it.
    std::function<EditFrameResult(DrawFrameRequest&)> drawFrame;
    std::optional<Bitmap32> clipboardFlat; // what programs without alpha get
    // A started program runs here, and the next question waits for it to end, as a person
    // closes the editor before answering; otherwise it is started as the desktop would.
    bool waitForPrograms = false;

    // What the model said and asked.
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, bool>> statuses; // text, warning
    std::string lastWarning;
    std::string lastMessage;
    std::string lastQuestion;
    std::vector<std::array<int, 4>> resizeQuestions; // picture and frame width and height
    std::vector<EditFrameView> editViews;
    std::vector<std::string> started; // the last program started
    bool saveDialogShown = false;

    std::optional<std::string> ChooseFileToOpen(const std::string&) override { return fileToOpen; }
    bool RunImportDialog(ImportModel& model) override
    {
        if (onImportDialog)
            onImportDialog(model);
        if (importAnswers.empty())
            return acceptImport;
        const bool answer = importAnswers.front();
        importAnswers.pop_front();
        return answer;
    }
    std::optional<ResizeAnswer> AskResizeMethod(int pw, int ph, int fw, int fh) override
    {
        resizeQuestions.push_back({pw, ph, fw, fh});
        return resizeAnswer;
    }
    void ShowError(const std::string& message) override
    {
        errors.push_back(message);
        DefaultPrompts::ShowError(message);
    }
    void ShowStatus(const std::string& text, bool warning) override
    {
        statuses.emplace_back(text, warning);
        if (warning)
            lastWarning = text;
        DefaultPrompts::ShowStatus(text, warning);
    }
    bool Confirm(const std::string& text, ConfirmButtons) override
    {
        lastQuestion = text;
        if (m_child > 0) {
            waitpid(m_child, nullptr, 0);
            m_child = 0;
        }
        return confirmAnswer;
    }
    void ShowMessage(const std::string& text, MessageKind) override { lastMessage = text; }
    std::vector<std::string> ChooseFiles(const FileDialogRequest&) override { return files; }
    std::optional<std::string> ChooseFileToSave(const FileDialogRequest&) override
    {
        saveDialogShown = true;
        return fileToSave;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override
    {
        return inputAnswer;
    }
    std::optional<AddFramesChoice> AskAddFrames(int) override { return addChoice; }
    EditFrameResult RunEditFrame(FrameEditor&, const EditFrameView& view) override
    {
        editViews.push_back(view);
        if (editResults.empty())
            return EditFrameResult::Cancel;
        const EditFrameResult result = editResults.front();
        editResults.pop_front();
        return result;
    }
    EditFrameResult RunDrawFrame(DrawFrameRequest& request) override
    {
        return drawFrame ? drawFrame(request) : EditFrameResult::Cancel;
    }
    std::optional<Bitmap32> ClipboardPicture() override { return clipboard; }
    void SetClipboardPicture(const Bitmap32& picture, const Bitmap32& flat) override
    {
        clipboard = picture;
        clipboardFlat = flat;
    }
    void StartProgram(const std::vector<std::string>& arguments) override
    {
        started = arguments;
        if (!waitForPrograms || arguments.empty())
            return Prompts::StartProgram(arguments);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&m_child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            m_child = 0;
            Prompts::StartProgram(arguments); // raises the error a user would see
        }
    }
    ~RecordingPrompts() override
    {
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
    }

private:
    pid_t m_child = 0;
};

} // namespace quillaby::test
