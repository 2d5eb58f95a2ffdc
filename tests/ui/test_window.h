#pragma once

#include "app/application.h"
#include "ui/main/main_window.h"
#include "ui/qt_prompts.h"

#include <optional>
#include <string>
#include <vector>

namespace quillaby::ui {

// The window's own questions, with scripted answers where a test must not wait for a person.
class ScriptedQtPrompts : public QtPrompts
{
public:
    SaveChangesAnswer saveChangesAnswer = SaveChangesAnswer::Cancel;
    std::vector<std::string> openedAddresses;
    std::optional<std::vector<std::string>> chosenFiles; // what the open dialogs choose, if set

    SaveChangesAnswer AskSaveChanges(const std::string&) override { return saveChangesAnswer; }
    void OpenAddress(const std::string& address) override { openedAddresses.push_back(address); }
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
