#pragma once

#include "app/prompts.h"
#include "platform/errors.h"

#include <string>

namespace quillaby {

// A command that the person's choice cannot go on with ("Please first select the frame to
// edit."): not a fault of the program. The window shows it the way the command asks (a status
// warning with its beep, or a message box); the command line fails with it.
class Refusal : public Error
{
public:
    enum class Shown
    {
        StatusWarning,
        MessageBox
    };
    explicit Refusal(const std::string& text, Shown shown = Shown::StatusWarning,
                     MessageKind kind = MessageKind::Warning)
        : Error(text), m_shown(shown), m_kind(kind)
    {
    }
    Shown shown() const { return m_shown; }
    MessageKind kind() const { return m_kind; }

private:
    Shown m_shown;
    MessageKind m_kind;
};

// The one place where the window's commands meet their errors: a refusal is shown as it asks, a
// cancel is dropped, any other error ends the progress and is shown by ShowError. Returns
// whether the command ran to its end.
template <typename Command> bool RunCommand(Prompts& prompts, Command&& command)
{
    try {
        command();
        return true;
    }
    catch (const Cancelled&) {
        prompts.Progress(0, 0);
    }
    catch (const Refusal& refusal) {
        prompts.Progress(0, 0);
        if (refusal.shown() == Refusal::Shown::StatusWarning)
            prompts.ShowStatus(refusal.what(), true);
        else
            prompts.ShowMessage(refusal.what(), refusal.kind());
    }
    catch (const std::exception& error) {
        prompts.Progress(0, 0);
        prompts.ShowError(error.what());
    }
    return false;
}

} // namespace quillaby
