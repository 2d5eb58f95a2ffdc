#pragma once

#include "app/application.h"
#include "app/frame_drawing.h"
#include "ui/main/main_window.h"
#include "ui/qt_prompts.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillaby::ui {

// The window's own questions, with scripted answers where a test must not wait for a person.
class ScriptedQtPrompts : public QtPrompts
{
public:
    SaveChangesAnswer saveChangesAnswer = SaveChangesAnswer::Cancel;
    std::vector<std::string> saveChangesQuestions;
    std::vector<std::string> openedAddresses;
    // Plays the pixel editor; without it the editor is closed with Cancel unseen, since its
    // window would wait for a person.
    std::function<EditFrameResult(DrawFrameRequest&)> drawFrame;
    int drawFrameShowings = 0;
    // The save dialog: how often it was shown, and what it chooses (nothing: cancelled).
    int saveDialogs = 0;
    std::optional<std::string> fileToSave;
    std::optional<std::vector<std::string>> chosenFiles; // what the open dialogs choose, if set
    std::deque<std::string> chosenFolders; // one per folder dialog; cancelled once they run out
    // The answer to every yes/no question, if set (else the message box asks); what was asked.
    std::optional<bool> confirmAnswer;
    std::vector<std::string> questions;

    SaveChangesAnswer AskSaveChanges(const std::string& question) override
    {
        saveChangesQuestions.push_back(question);
        return saveChangesAnswer;
    }
    std::optional<std::string> ChooseFileToSave(const FileDialogRequest&) override
    {
        ++saveDialogs;
        return fileToSave;
    }
    void OpenAddress(const std::string& address) override { openedAddresses.push_back(address); }
    EditFrameResult RunDrawFrame(DrawFrameRequest& request) override
    {
        ++drawFrameShowings;
        return drawFrame ? drawFrame(request) : EditFrameResult::Cancel;
    }
    bool Confirm(const std::string& text, ConfirmButtons buttons) override
    {
        if (!confirmAnswer)
            return QtPrompts::Confirm(text, buttons);
        questions.push_back(text);
        return *confirmAnswer;
    }
    std::optional<std::string> ChooseFolder(const std::string&) override
    {
        if (chosenFolders.empty())
            return std::nullopt;
        std::string folder = chosenFolders.front();
        chosenFolders.pop_front();
        return folder;
    }
    std::vector<std::string> ChooseFiles(const FileDialogRequest& request) override
    {
        return chosenFiles ? *chosenFiles : QtPrompts::ChooseFiles(request);
    }
};

// The program's parts as main() builds them, over scripted questions.
struct TestWindow
{
    explicit TestWindow(Preferences* preferences = nullptr)
        : app(prompts, preferences), window(app, prompts)
    {
    }
    ScriptedQtPrompts prompts;
    Application app;
    MainWindow window;
};

} // namespace quillaby::ui
